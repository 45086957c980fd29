/*
 * Confirms an upgrade with two single-shot timers run in turn. ConfirmUpgrade copies the target
 * MAC and starts the restart wait. When that wait ends, a broadcast discovery goes out and the
 * answer wait starts. When the answer wait ends, UpgradeConfirmed is read and the result is
 * reported through confirmationEnded and then a box. Pending is true while either timer runs.
 */
#include "upgrade_confirmation.h"

#include "core/firmware/firmware_texts.h"
#include "core/protocol/discovery_service.h"
#include "core/support/protocol_sockets.h"

namespace fenwick {

UpgradeConfirmation::UpgradeConfirmation(ReplyContext& reply, UnstackedBoxes& boxes, Timers& timers,
                                         DiscoveryService& discovery, ProtocolSockets& sockets,
                                         QObject* parent)
    : QObject(parent), reply_(reply), boxes_(boxes), discovery_(discovery), sockets_(sockets),
      restartWait_(timers.Create(Timers::Kind::SingleShot, [this] { SendDiscovery(); })),
      answerWait_(timers.Create(Timers::Kind::SingleShot, [this] { TellResult(); })) {}

UpgradeConfirmation::~UpgradeConfirmation() = default;

void UpgradeConfirmation::ConfirmUpgrade() {
    // The copy fixes which device is confirmed, even if UpgradeTargetMac changes during the waits.
    SetFieldText(reply_.ConfirmationTargetMac, FieldText(reply_.UpgradeTargetMac));
    // Stopping a running answer wait keeps an earlier confirmation from reporting after this one
    // has begun.
    answerWait_->Stop();
    restartWait_->Start(kRestartWaitMilliseconds);
}

bool UpgradeConfirmation::Pending() const {
    return restartWait_->IsActive() || answerWait_->IsActive();
}

void UpgradeConfirmation::SendDiscovery() {
    // Only an answer to this discovery confirms the upgrade.
    reply_.UpgradeConfirmed = 0;
    const OperationResult sent =
        discovery_.SendRequest(sockets_.BroadcastSocket(), DiscoveryService::Counting::NotCounted);
    // A send that fails ends the confirmation at once, with no answer wait, so Pending turns
    // false.
    if (sent.Succeeded()) {
        answerWait_->Start(kAnswerWaitMilliseconds);
        return;
    }
    boxes_.Tell(sent);
    emit confirmationEnded(sent);
}

void UpgradeConfirmation::TellResult() {
    OperationResult result =
        reply_.UpgradeConfirmed == 1
            ? OperationResult::Success(texts::kUpgradeSuccessful, texts::kCaptionUpgradeResult)
            : OperationResult::Failure(ResultKind::NoReply, texts::kUpgradeFail,
                                       texts::kCaptionUpgradeResult);
    if (!result.Succeeded()) {
        result.icon = UserPrompts::Icon::Warning;
    }
    // The result first: the box waits for the operator, a program need not.
    emit confirmationEnded(result);
    boxes_.Tell(result);
}

} // namespace fenwick
