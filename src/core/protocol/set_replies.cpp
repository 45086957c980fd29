/*
 * Ends set requests and shares out the turn to send sequenced requests. Expect starts a
 * single-shot wait. Confirm, Refuse or the wait running out each call Finish, which stops the
 * wait, clears the expected device, emits setFinished and gives up the Set turn. Answers matches a
 * reply to the pending set by the MAC text or nonzero IP address that PendingSet holds. The turn
 * is one optional sender: TakeTurn claims it and GiveTurn releases it with turnGiven.
 */
#include "set_replies.h"

#include "codec/packet_header.h"
#include "codec/reply_checks.h"
#include "core/protocol/protocol_texts.h"
#include "core/support/latin1.h"
#include "core/support/support_texts.h"

#include <algorithm>

namespace fenwick {

SetReplies::SetReplies(PendingSet& pending, Timers& timers, QObject* parent)
    : QObject(parent), pending_(pending), wait_(timers.Create(Timers::Kind::SingleShot, [this] {
          // When the wait runs out, it reports NoReply for the device still held in expected_.
          Finish(expected_, OperationResult::Failure(ResultKind::NoReply, {}, {}));
      })) {}

SetReplies::~SetReplies() = default;

void SetReplies::Expect(const QString& macText) {
    expected_ = macText;
    // replyWait_ is read only here, so SetReplyWait changes only the waits started after it.
    wait_->Start(replyWait_);
}

void SetReplies::SetReplyWait(int milliseconds) {
    // Negative values are clamped, so -100 gives a wait of 0.
    replyWait_ = std::max(milliseconds, 0);
}

bool SetReplies::Answers(const DeviceRecord& record) const {
    const bool macMatches = pending_.ReadPendingSetMac() == FieldText(record.MacText);
    // 0 means no set is pending, never the address of a device.
    const bool ipMatches =
        pending_.ReadPendingSetIp() != 0 && pending_.ReadPendingSetIp() == record.IpAddress;
    return macMatches || ipMatches;
}

void SetReplies::Confirm(const DeviceRecord& record) {
    // Only set replies, broadcast or unicast, can confirm a set.
    if ((record.LastCommand != kCommandSetBroadcastReply &&
         record.LastCommand != kCommandSetUnicastReply) ||
        !Answers(record)) {
        return;
    }
    // PendingSet is cleared before Finish, so the set is no longer pending when setFinished is
    // emitted.
    pending_.WritePendingSetMac({});
    pending_.WritePendingSetIp(0);
    Finish(Latin1(FieldText(record.MacText)),
           OperationResult::Success(texts::kSetSuccessful, texts::kCaptionInformation));
}

bool SetReplies::Refuse(const DeviceRecord& record, int command, int errorCode) {
    const QString deviceText = Latin1(ReplyErrorReason(errorCode));
    // A refused trigger is reported and returns false, so the dispatcher still shows the device's
    // error box.
    if (command == kCommandUpgradeTriggerReply) {
        emit triggerRefused(Latin1(FieldText(record.MacText)), deviceText);
        return false;
    }
    if ((command != kCommandSetBroadcastReply && command != kCommandSetUnicastReply) ||
        !Answers(record)) {
        return false;
    }
    OperationResult refused = OperationResult::Failure(
        ResultKind::DeviceError, Latin1(ReplyErrorMessage(errorCode)), texts::kCaptionError);
    // The device's own reason travels next to the message shown to the operator.
    refused.deviceText = deviceText;
    Finish(Latin1(FieldText(record.MacText)), refused);
    return true;
}

void SetReplies::Heard(const DeviceRecord& record, int command) {
    emit answerHeard(Latin1(FieldText(record.MacText)), command);
}

bool SetReplies::TakeTurn(Sender sender) {
    // A holder may take its own turn again. For example, while Set holds it, Set gets true and
    // Rollout gets false.
    if (turn_.has_value() && *turn_ != sender) {
        return false;
    }
    turn_ = sender;
    return true;
}

void SetReplies::GiveTurn(Sender sender) {
    // A sender that does not hold the turn changes nothing and emits nothing.
    if (turn_ == sender) {
        turn_.reset();
        emit turnGiven(sender);
    }
}

// By value: the wait's end passes expected_, which is cleared here.
void SetReplies::Finish(QString macText, const OperationResult& result) {
    wait_->Stop();
    expected_.clear();
    emit setFinished(macText, result);
    // The turn is given last, so turnGiven follows setFinished. Nothing is given if another sender
    // holds the turn.
    GiveTurn(Sender::Set);
}

} // namespace fenwick
