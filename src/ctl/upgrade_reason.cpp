/*
 * Turns how one device of a fleet rollout ended into the sentence fenwickctl prints for it.
 * EndReason sorts by the kind of end: an upgraded device gets empty text, and skipped and
 * interrupted devices get their own sentences. A failure goes to FailureReason, which reads the
 * result kind against the stage the device had reached. StageOf folds the FleetStep the end
 * carries into one of three stages.
 */
#include "upgrade_reason.h"

#include "core/firmware/tftp_transfer.h"
#include "ctl/ctl_texts.h"
#include "ctl/result_sentences.h"

namespace fenwick::ctl {
namespace {

// Where an upgrade stood when it ended, as far as its sentence goes.
enum class Stage { Trigger, Transfer, Confirmation };

// Waiting and Triggering count as the trigger, Sending and Restarting as the transfer, and
// Confirming and Done as the confirmation. The return after the switch covers a value outside the
// enumerators.
Stage StageOf(FleetStep step) {
    switch (step) {
    case FleetStep::Waiting:
    case FleetStep::Triggering:
        return Stage::Trigger;
    case FleetStep::Sending:
    case FleetStep::Restarting:
        return Stage::Transfer;
    case FleetStep::Confirming:
    case FleetStep::Done:
        return Stage::Confirmation;
    }
    return Stage::Trigger;
}

// Example: a NoReply that ends in Sending with sent 0 gives kTransferNotStarted. With sent 4096 of
// size 65536, it gives kTransferUnanswered filled with 4096 and 65536.
QString FailureReason(const FleetDeviceEnd& end, const QString& device) {
    const OperationResult& result = end.result;
    const Stage stage = StageOf(end.stage);
    switch (result.kind) {
    case ResultKind::Success:
        return {};
    case ResultKind::CheckFailed:
    case ResultKind::RefusedSilently:
        return CheckSentence(result.check, device);
    // The device's own error text is a refused trigger only at the trigger stage; at any later
    // stage it counts as a refused transfer.
    case ResultKind::DeviceError:
        return QString(stage == Stage::Trigger ? texts::kTriggerRefused : texts::kTransferRefused)
            .arg(result.deviceText);
    case ResultKind::NoReply:
        switch (stage) {
        case Stage::Trigger:
            return texts::kUpgradeTriggerFailed;
        case Stage::Transfer:
            return end.sent == 0 ? QString(texts::kTransferNotStarted)
                                 : QString(texts::kTransferUnanswered).arg(end.sent).arg(end.size);
        case Stage::Confirmation:
            return texts::kUpgradeNotConfirmed;
        }
        // Reached only for a stage outside the three, and it falls to the short sentence at the
        // end.
        break;
    case ResultKind::LocalFailure:
        if (result.check != FailedCheck::None) {
            return CheckSentence(result.check, device); // the image, read partway
        }
        // Without a failed check, a local failure depends on the stage: after the transfer, the
        // confirmation could not be sent; during it, the sentence names TftpTransfer::kLocalPort.
        if (stage == Stage::Confirmation) {
            return texts::kConfirmationNotSent;
        }
        return stage == Stage::Transfer
                   ? QString(texts::kTransferNotRun).arg(TftpTransfer::kLocalPort)
                   : QString(texts::kUpgradeEndedShort);
    }
    return texts::kUpgradeEndedShort;
}

// Where a stop found the device: after its whole image it cannot be held back, and may well
// come back upgraded.
QString InterruptedReason(const FleetDeviceEnd& end) {
    // Tested before the step, so a device that took its whole image gets the writing sentence even
    // if its step still says Sending.
    if (end.TookWholeImage()) {
        return texts::kInterruptedWriting;
    }
    if (end.stage == FleetStep::Sending) {
        return QString(texts::kInterruptedSending).arg(end.sent).arg(end.size);
    }
    return texts::kInterrupted;
}

} // namespace

// A Failed end breaks out of the switch so that FailureReason judges its result.
QString EndReason(const FleetDeviceEnd& end, const QString& device) {
    switch (end.end) {
    case FleetEnd::Upgraded:
        return {};
    case FleetEnd::Skipped:
        return texts::kStoppedAfterFailure;
    case FleetEnd::Interrupted:
        return InterruptedReason(end);
    case FleetEnd::Failed:
        break;
    }
    return FailureReason(end, device);
}

} // namespace fenwick::ctl
