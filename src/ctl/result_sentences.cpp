/*
 * Turns the core's OperationResult values into fenwickctl's sentences and exit statuses.
 * SetSentence chooses by the kind of result and hands any refused check to CheckSentence.
 * CheckSentence puts the DEVICE as typed into the sentences about the device, and gives fixed text
 * for a value that fails. ExitCodeOf relies on ChecksAValue to tell a bad value (kExitUsage) from
 * a device that cannot or will not take the command (kExitDeviceFailed).
 */
#include "result_sentences.h"

#include "codec/device_record.h"
#include "core/firmware/upgrade_start.h"
#include "ctl/ctl_output.h"
#include "ctl/ctl_texts.h"
#include "ctl/exit_codes.h"

namespace fenwick::ctl {
namespace {

// The checks of the values given, as opposed to those of the device they are for.
bool ChecksAValue(FailedCheck check) {
    // There is no default case, so a compiler's switch warning can flag a FailedCheck that gets
    // neither answer; the return after the switch covers a value outside the enumeration.
    switch (check) {
    case FailedCheck::NotLatin1:
    case FailedCheck::SystemNameLength:
    case FailedCheck::LocationLength:
    case FailedCheck::PasswordLength:
    case FailedCheck::ConfirmPassword:
    // IllegalIp and IpExists count as faults of the value given, while DuplicateIp and NotInSubnet
    // below are judged against the device or its network.
    case FailedCheck::IllegalIp:
    case FailedCheck::IpExists:
    case FailedCheck::SubnetMask:
    case FailedCheck::Gateway:
    case FailedCheck::PathTooLong:
    case FailedCheck::ImageUnusable:
    case FailedCheck::ImageResized:
    case FailedCheck::ImageModified:
    case FailedCheck::ImageUnreadable:
        return true;
    // None is never reached from ExitCodeOf, which returns before this for a success.
    case FailedCheck::None:
    case FailedCheck::DeviceGone:
    case FailedCheck::ProtocolNotSupported:
    case FailedCheck::InterfaceNotSupported:
    case FailedCheck::InterfaceZero:
    case FailedCheck::LoaderMode:
    case FailedCheck::DuplicateIp:
    case FailedCheck::NotInSubnet:
    case FailedCheck::UpgradeUnderWay:
    case FailedCheck::ListFull:
    case FailedCheck::TriggerUnanswered:
        return false;
    }
    return false;
}

} // namespace

QString CheckSentence(FailedCheck check, const QString& device) {
    switch (check) {
    case FailedCheck::None:
        // None shares the closing sentence with any value outside the enumeration.
        break;
    case FailedCheck::DeviceGone:
        return QString(texts::kDeviceGone).arg(device);
    case FailedCheck::ProtocolNotSupported:
        return QString(texts::kProtocolNotSupported).arg(device);
    case FailedCheck::InterfaceNotSupported:
        return QString(texts::kInterfaceNotSupported).arg(device);
    case FailedCheck::InterfaceZero:
        return QString(texts::kInterfaceZero).arg(device);
    case FailedCheck::LoaderMode:
        return QString(texts::kLoaderMode).arg(device);
    case FailedCheck::NotLatin1:
        return texts::kNotLatin1;
    case FailedCheck::SystemNameLength:
        return texts::kNameTooLong;
    case FailedCheck::LocationLength:
        return texts::kLocationTooLong;
    case FailedCheck::PasswordLength:
        return texts::kPasswordLength;
    case FailedCheck::ConfirmPassword:
        return texts::kPasswordsDiffer;
    case FailedCheck::IllegalIp:
        return texts::kZeroAddress;
    case FailedCheck::IpExists:
        return QString(texts::kAddressInUse).arg(device);
    case FailedCheck::SubnetMask:
        return texts::kMaskLeavesNoHost;
    case FailedCheck::Gateway:
        return texts::kGatewayElsewhere;
    case FailedCheck::DuplicateIp:
        return QString(texts::kDuplicateIp).arg(device);
    case FailedCheck::NotInSubnet:
        return QString(texts::kNotInSubnet).arg(device);
    case FailedCheck::UpgradeUnderWay:
        return QString(texts::kUpgradeUnderWay).arg(device);
    case FailedCheck::ListFull:
        // Chained arg calls fill the DEVICE first, then the number of table slots.
        return QString(texts::kMonitorListFull).arg(device).arg(kDeviceTableSlots);
    case FailedCheck::TriggerUnanswered:
        return QString(texts::kTriggerUnanswered).arg(device);
    case FailedCheck::PathTooLong:
        // The sentence states the byte limit on an upgrade path rather than naming the device.
        return QString(texts::kPathTooLong).arg(UpgradeStart::kMaxPathBytes);
    case FailedCheck::ImageUnusable:
        return texts::kImageUnusableNow;
    case FailedCheck::ImageResized:
        return texts::kImageResized;
    case FailedCheck::ImageModified:
        return texts::kImageModified;
    case FailedCheck::ImageUnreadable:
        return texts::kImageUnreadable;
    }
    return QString(texts::kSetNotSent).arg(device);
}

QString SetSentence(const OperationResult& result, const QString& device, int waitSeconds) {
    switch (result.kind) {
    case ResultKind::Success:
        return QString(texts::kSetDone).arg(device);
    case ResultKind::CheckFailed:
    // A refusal without a reply is worded as the check that caused it.
    case ResultKind::RefusedSilently:
        return CheckSentence(result.check, device);
    case ResultKind::DeviceError:
        // The two-argument arg fills the DEVICE and the device's own text in a single pass.
        return QString(texts::kDeviceRefused).arg(device, Shown(result.deviceText));
    case ResultKind::NoReply:
        // waitSeconds is the caller's figure; for example, 5 gives a sentence that no reply came
        // within 5 seconds.
        return QString(texts::kNoSetReply).arg(device).arg(waitSeconds);
    case ResultKind::LocalFailure:
        // A failure on this side falls through to the sentence that nothing was sent.
        break;
    }
    return QString(texts::kSetNotSent).arg(device);
}

// For example, CheckFailed with PasswordLength gives kExitUsage, CheckFailed with DuplicateIp
// gives kExitDeviceFailed, and NoReply gives kExitDeviceFailed.
int ExitCodeOf(const OperationResult& result) {
    if (result.Succeeded()) {
        return kExitDone;
    }
    // Only CheckFailed can yield kExitUsage; RefusedSilently with a value check still gives
    // kExitDeviceFailed.
    if (result.kind == ResultKind::CheckFailed && ChecksAValue(result.check)) {
        return kExitUsage;
    }
    return kExitDeviceFailed;
}

} // namespace fenwick::ctl
