// How an operation on a device ended, as a value: programs act on the case and the check, and
// the windows show the box the operation names for the operator. Nothing here is shown by the
// core itself.
#pragma once

#include "core/ports/user_prompts.h"

#include <QString>
#include <utility>

namespace fenwick {

enum class ResultKind {
    Success,
    CheckFailed,     // refused before anything was sent; `check` says which
    DeviceError,     // the device answered with an error; `deviceText` is its own text
    NoReply,         // the device did not answer in time
    RefusedSilently, // refused without a word to the operator; `message` says why
    LocalFailure,    // this machine could not do its part (a socket, a file); `message` says why
};

// The checks an operation makes before it sends anything.
enum class FailedCheck {
    None,
    DeviceGone,            // the device is no longer in the list it was chosen from
    ProtocolNotSupported,  // another protocol version
    InterfaceNotSupported, // an interface version above 1
    InterfaceZero,         // interface version 0 takes no settings
    LoaderMode,            // a device in loader mode takes only an upgrade
    NotLatin1,             // a text the device cannot store
    SystemNameLength,
    LocationLength,
    PasswordLength,
    ConfirmPassword,
    IllegalIp,
    IpExists,
    SubnetMask,
    Gateway,
    DuplicateIp,       // another device of its list has the same address
    NotInSubnet,       // in none of this machine's subnets: TFTP would not reach it
    UpgradeUnderWay,   // one upgrade at a time: another is running or being confirmed
    ListFull,          // the monitor list holds as many devices as its table has slots
    TriggerUnanswered, // an upgrade's trigger awaits its answer, with the one sequence number
    PathTooLong,
    ImageUnusable,   // missing, not a regular file, empty, too large
    ImageResized,    // its size changed since it was opened
    ImageModified,   // rewritten since it was opened
    ImageUnreadable, // a read failed
};

struct OperationResult {
    ResultKind kind = ResultKind::Success;
    FailedCheck check = FailedCheck::None;
    QString deviceText; // DeviceError: the device's own words
    // The box the window shows for this result (empty: none), in the system's own texts.
    QString message;
    QString caption;
    UserPrompts::Icon icon = UserPrompts::Icon::Error;
    QString systemText; // LocalFailure: the system's own words for why (a file's error)

    bool Succeeded() const { return kind == ResultKind::Success; }

    static OperationResult Success(QString message = {}, QString caption = {}) {
        return {ResultKind::Success,
                FailedCheck::None,
                {},
                std::move(message),
                std::move(caption),
                UserPrompts::Icon::Information,
                {}};
    }
    static OperationResult Failure(ResultKind kind, QString message, QString caption,
                                   FailedCheck check = FailedCheck::None) {
        return {kind, check, {}, std::move(message), std::move(caption), UserPrompts::Icon::Error,
                {}};
    }
};

// Shows the box `result` names, if any, and returns once it is closed.
inline void Tell(UserPrompts& prompts, const OperationResult& result) {
    if (!result.message.isEmpty()) {
        prompts.MessageBox(result.message, result.caption, result.icon);
    }
}

} // namespace fenwick
