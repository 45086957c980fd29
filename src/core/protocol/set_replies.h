// The end of a set request (configuration or password): the device's reply confirms it, its
// error reply refuses it, or it does not answer within kReplyWaitMilliseconds. Each end is a
// result for whoever sent the set; the window turns it into its box.
#pragma once

#include "codec/device_record.h"
#include "codec/pending_set.h"
#include "core/ports/timers.h"
#include "core/support/operation_result.h"

#include <QObject>
#include <QString>
#include <memory>
#include <optional>

namespace fenwick {

class SetReplies final : public QObject {
    Q_OBJECT

public:
    static constexpr int kReplyWaitMilliseconds = 5000;

    // Who sends requests that carry the set sequence number: sets, the upgrade window's trigger
    // and a rollout's triggers.
    enum class Sender { Set, Single, Rollout };

    SetReplies(PendingSet& pending, Timers& timers, QObject* parent = nullptr);
    ~SetReplies() override;

    // A set request for the device `macText` has gone out (PendingSet names it).
    void Expect(const QString& macText);
    // How long the next requests wait for their answer (kReplyWaitMilliseconds unless a
    // program says otherwise).
    void SetReplyWait(int milliseconds);
    int ReplyWait() const { return replyWait_; }
    // A stored reply: when it answers the pending set, the set is confirmed and no longer
    // pending.
    void Confirm(const DeviceRecord& record);
    // An error reply with `errorCode` to command `command`: true when it answers the pending
    // set, which then ends with the device's error (it stays pending: the device may still
    // confirm it). A refused upgrade trigger is reported by triggerRefused and still said
    // unasked.
    [[nodiscard]] bool Refuse(const DeviceRecord& record, int command, int errorCode);
    // Any reply without an error that passed the header checks, before it is stored: for an
    // operation that waits for a device to answer at all (an upgraded device come back, a
    // trigger taken).
    void Heard(const DeviceRecord& record, int command);

    // The turn to have a request out awaiting its answer. Every set and trigger carries the one
    // sequence number, which the first answer moves on: a second request sent before the first
    // is answered would be answered with a number no longer awaited, and its device counted as
    // silent. False while another sender has it. A set has it until it ends.
    [[nodiscard]] bool TakeTurn(Sender sender);
    // Ends `sender`'s turn, if it has it, and tells the others.
    void GiveTurn(Sender sender);

signals:
    // Once per set request when it is answered or its wait ends; a confirmation that comes
    // after the wait still follows as Success, as the window shows it whenever it comes.
    void setFinished(const QString& macText, const fenwick::OperationResult& result);
    // The device `macText` refused an upgrade trigger with its error (ReplyErrorReason).
    void triggerRefused(const QString& macText, const QString& deviceText);
    // The device `macText` sent a reply with `command` and no error.
    void answerHeard(const QString& macText, int command);
    // `from` has given up the turn: a request held back may go now.
    void turnGiven(fenwick::SetReplies::Sender from);

private:
    [[nodiscard]] bool Answers(const DeviceRecord& record) const;
    void Finish(QString macText, const OperationResult& result);

    PendingSet& pending_;
    std::unique_ptr<Timer> wait_;
    QString expected_; // the device of the set whose wait runs
    std::optional<Sender> turn_;
    int replyWait_ = kReplyWaitMilliseconds;
};

} // namespace fenwick
