/*
 * Runs one device's upgrade from a script and reports it as a flag and a sentence. UpgradeDevice
 * listens to the core's TftpTransfer and UpgradeStart through a local watcher object, which
 * records how far the upgrade got and keeps the final OperationResult. It then either takes a
 * result the core returned at once or runs the session's event loop until upgradeFinished calls
 * session.Finish(). Reason maps the result kind, read against the stage reached, to fenwickctl's
 * text.
 */
#include "upgrade_run.h"

#include "core/firmware/tftp_transfer.h"
#include "core/firmware/upgrade_start.h"
#include "ctl/ctl_session.h"
#include "ctl/ctl_texts.h"
#include "ctl/result_sentences.h"
#include "ctl/upgrade_progress.h"

#include <QObject>
#include <optional>

namespace fenwick::ctl {
namespace {

// Where an upgrade stood when it ended: the same result kind means another thing in each.
enum class Stage { Trigger, Transfer, Confirmation };

// Holds the last figures the transfer reported. Both stay 0 until a progressChanged arrives, so a
// transfer that never sent anything reads as not started.
struct Progress {
    std::uint32_t sent = 0;
    std::uint32_t size = 0;
};

// Example: DeviceError at Trigger gives kTriggerRefused with the device's words, and at Transfer
// or Confirmation it gives kTransferRefused. LocalFailure with a check set gives that check's
// sentence, whatever the stage.
QString Reason(const OperationResult& result, Stage stage, Progress progress,
               const QString& device) {
    switch (result.kind) {
    case ResultKind::Success:
        return {};
    case ResultKind::CheckFailed:
    case ResultKind::RefusedSilently:
        return CheckSentence(result.check, device);
    case ResultKind::DeviceError:
        return QString(stage == Stage::Trigger ? texts::kTriggerRefused : texts::kTransferRefused)
            .arg(result.deviceText);
    case ResultKind::NoReply:
        switch (stage) {
        case Stage::Trigger:
            return texts::kUpgradeTriggerFailed;
        case Stage::Transfer:
            return progress.sent == 0
                       ? QString(texts::kTransferNotStarted)
                       : QString(texts::kTransferUnanswered).arg(progress.sent).arg(progress.size);
        case Stage::Confirmation:
            return texts::kUpgradeNotConfirmed;
        }
        break;
    case ResultKind::LocalFailure:
        if (result.check != FailedCheck::None) {
            return CheckSentence(result.check, device); // the image, read partway
        }
        if (stage == Stage::Confirmation) {
            return texts::kConfirmationNotSent;
        }
        return stage == Stage::Transfer
                   ? QString(texts::kTransferNotRun).arg(TftpTransfer::kLocalPort)
                   : QString(texts::kUpgradeEndedShort);
    }
    return texts::kUpgradeEndedShort;
}

} // namespace

UpgradeResult UpgradeDevice(CtlSession& session, const DeviceKey& device, const QString& password,
                            FirmwareImage image, const QString& shownName) {
    ManagerCore& core = session.Core();
    UpgradeStart& start = core.Upgrade();
    TftpTransfer& transfer = core.Tftp();
    UpgradeProgress bar(shownName);
    // Moves only forward, through the lambdas below: runningChanged(true) sets Transfer and
    // transferEnded(true) sets Confirmation. A false from either signal leaves the stage as it
    // was.
    Stage stage = Stage::Trigger;
    Progress progress;
    // Stays empty if the session was finished before upgradeFinished came.
    std::optional<OperationResult> result;

    // Every connection below ends with this object, before the next device's run.
    QObject watcher;
    // The lambdas capture locals by reference. The watcher is declared after those locals, so it
    // is destroyed first, and its connections end before the locals go.
    QObject::connect(&transfer, &TftpTransfer::runningChanged, &watcher, [&stage](bool running) {
        if (running) {
            stage = Stage::Transfer;
        }
    });
    QObject::connect(&transfer, &TftpTransfer::transferEnded, &watcher, [&stage](bool completed) {
        if (completed) {
            stage = Stage::Confirmation;
        }
    });
    QObject::connect(&transfer, &TftpTransfer::progressChanged, &watcher,
                     [&](quint32 sent, quint32 size) {
                         progress = {sent, size};
                         bar.Show(sent, size);
                     });
    QObject::connect(&start, &UpgradeStart::upgradeFinished, &watcher,
                     [&](const QString&, const OperationResult& finished) {
                         result = finished;
                         // Ends the RunUntilFinished below, once the result is stored.
                         session.Finish();
                     });

    // When the core's call already holds a result, the upgrade ended without starting and no
    // finishing signal is awaited.
    if (UpgradeBegin ended = core.UpgradeDevice(device, password, std::move(image))) {
        result = std::move(*ended);
    } else {
        session.RunUntilFinished(-1);
    }
    if (!result) {
        return {false, QString(texts::kInterrupted)}; // finished from outside
    }
    // The sentence uses the stage and progress as they last stood when the run ended.
    return {result->Succeeded(), Reason(*result, stage, progress, shownName)};
}

} // namespace fenwick::ctl
