// password: the device's password changed, through the same checks and set request as the
// Password change dialog.
#include "core/config/password_change.h"
#include "core/protocol/set_replies.h"
#include "ctl/command_steps.h"
#include "ctl/ctl_commands.h"
#include "ctl/ctl_output.h"
#include "ctl/ctl_session.h"
#include "ctl/ctl_texts.h"
#include "ctl/exit_codes.h"
#include "ctl/secret_input.h"

namespace fenwick::ctl {

// Both passwords are settled before the session starts, so a missing or unreadable secret exits
// with kExitUsage before any port is opened or anything is sent; only then is the device looked
// for and the set request made.
int RunPassword(CtlSession& session, const CtlCommandLine& line) {
    const std::optional<std::vector<DeviceArgument>> devices = ReadDevices(line.devices);
    if (!devices) {
        return kExitUsage;
    }
    // Only the first DEVICE typed is used, both for the prompts and for the search.
    const QString& typed = line.devices.front();
    const std::optional<QString> original = CurrentPassword(line, typed);
    if (!original) {
        return kExitUsage;
    }
    // The final true is askTwice, so a terminal asks for the new password twice; a file or
    // FENWICK_NEW_PASSWORD gives it once, and confirmation then equals the value.
    const Secret fresh = ReadSecret({line.newPasswordFile, "FENWICK_NEW_PASSWORD",
                                     QString(texts::kNewPasswordPrompt).arg(typed), true},
                                    QString(texts::kNoNewPassword));
    // A warning about a password file others may read is said even when the secret is taken.
    if (!fresh.warning.isEmpty()) {
        Say(fresh.warning);
    }
    if (!fresh.value) {
        Say(fresh.problem);
        return kExitUsage;
    }

    const FoundDevice found =
        StartAndFindDevice(session, devices->front(), typed, line.waitSeconds * 1000);
    // The target is built before the search so NotFound can report with the DEVICE as typed and
    // the json choice; the record is filled in only once the device is found.
    SetTarget target{typed, nullptr, line.json};
    if (!found.row) {
        return NotFound(found, target);
    }
    target.record = session.DiscoveredRecord(*found.row);
    const DeviceKey device = session.DiscoveredKey(*found.row);
    // The reply wait is set before Change sends the request; for example, replySeconds 5 gives
    // 5000 milliseconds.
    session.Core().SetResults().SetReplyWait(line.replySeconds * 1000);
    return SetResult(
        session,
        session.Core().Password().Change(device, *original, *fresh.value, fresh.confirmation),
        target);
}

} // namespace fenwick::ctl
