// An upgrade from "Start" to its result: the password and image checks, the trigger to the
// device, the two seconds in which its acknowledgement may come, then the transfer and the
// confirmation, which end it in one result. The wait is a timer, so the main window goes on
// receiving replies (the acknowledgement among them) meanwhile; the upgrade window ignores
// input until it ends.
#pragma once

#include "core/firmware/firmware_image.h"
#include "core/firmware/upgrade_claims.h"
#include "core/ports/timers.h"
#include "core/ports/user_prompts.h"
#include "core/state/program_state.h"
#include "core/support/operation_result.h"

#include <QObject>
#include <QString>
#include <cstdint>
#include <memory>
#include <optional>
#include <string_view>

namespace fenwick {

class ProtocolSockets;
class SetReplies;
class TftpTransfer;
class UpgradeConfirmation;

// An upgrade's start: the result when it ended at once (a check failed, the trigger could not
// be sent), nothing when it is under way and UpgradeStart::upgradeFinished will tell its end.
using UpgradeBegin = std::optional<OperationResult>;

// Why an image that opened as `opening` cannot be sent, in the firmware file's own texts; empty
// when it opened.
QString ImageOpeningProblem(ImageOpening opening);

// Sends the upgrade trigger with `password` to the device `mac`: by unicast to `ip` for a
// Monitor List device, by broadcast for a Discovery List device. Success, or why it could not.
[[nodiscard]] OperationResult SendUpgradeTrigger(ProtocolSockets& sockets,
                                                 const ProgramState& state, std::string_view mac,
                                                 std::uint32_t ip, bool unicast,
                                                 std::string_view password);

class UpgradeStart final : public QObject {
    Q_OBJECT

public:
    static constexpr int kAcknowledgementWaitMilliseconds = 2000;
    // FirmwarePath's field holds this many bytes of a path.
    static constexpr qsizetype kMaxPathBytes = sizeof(UpgradeValues::FirmwarePath) - 1;

    // `windowPrompts` are the upgrade window's boxes. The upgrade claims its device in `claims`
    // from its trigger to its end.
    UpgradeStart(ProgramState& state, UserPrompts& windowPrompts, ProtocolSockets& sockets,
                 Timers& timers, TftpTransfer& transfer, UpgradeConfirmation& confirmation,
                 SetReplies& replies, UpgradeClaims& claims, QObject* parent = nullptr);
    ~UpgradeStart() override;

    // The window's "Start": begins the upgrade of the target device with `password` and the
    // image at `firmwarePath`, telling the operator when it ends at once. Does nothing while the
    // wait runs or a transfer is under way: there is one transfer port and one set of upgrade
    // values. The image is opened here, and that open file is what the transfer sends.
    void BeginUpgrade(const QString& password, const QString& firmwarePath);
    // The operation: the same with an image opened already (one file for every device of a
    // rollout), refused when it has changed since it was opened; nothing is told.
    [[nodiscard]] UpgradeBegin BeginUpgrade(const QString& password, FirmwareImage image);
    // Stops the upgrade where it stands: the wait ends without a transfer, or the transfer is
    // cancelled (not in the pause after its final block, nor during the confirmation: the
    // device is writing the image).
    void Stop();
    // Asks the operator for an image (the window's "Browse"); the chosen path, or the empty text
    // when the operator cancels, becomes FirmwarePath and is returned for the Firmware Path
    // field. While the wait
    // or a transfer runs it asks nothing and returns the path in use.
    QString ChooseImage();

    // FirmwarePath as the Firmware Path field shows it.
    QString PathInUse() const;
    // The device the upgrade is for, as the window shows it.
    QString TargetIpText() const;
    QString TargetMacText() const;
    // The transfer that follows the wait, which the window follows and cancels.
    TftpTransfer& Transfer() { return transfer_; }

    bool Waiting() const { return waiting_; }
    // The wait or a transfer runs: the image and the path are fixed.
    bool Busy() const;

    // The checks of "Start" that any upgrade makes: the trigger's password, and the image's
    // path, which the write request names in full.
    [[nodiscard]] static OperationResult CheckPassword(const QString& password);
    [[nodiscard]] static OperationResult CheckPathLength(qsizetype bytes);
    // Those checks on an image opened already, and that it has not changed since: what any
    // upgrade checks of what it is given before it sends anything.
    [[nodiscard]] static OperationResult CheckInputs(const QString& password, FirmwareImage& image);

signals:
    // The text for the Upgrade State field.
    void upgradeStateChanged(const QString& text);
    // The acknowledgement wait begins (true) or ends (false).
    void waitingChanged(bool waiting);
    // Once for every upgrade whose trigger went out: Success when the device answered after
    // its restart, otherwise what ended it (its box, if it has one, is the upgrade window's
    // and has been shown).
    void upgradeFinished(const QString& macText, const fenwick::OperationResult& result);

private:
    void OnWaitEnded();
    [[nodiscard]] UpgradeBegin BeginWithPath(const QString& password, const QString& firmwarePath);
    // The trigger with `image` checked and ready, then the wait.
    [[nodiscard]] UpgradeBegin SendTriggerAndWait(const QString& password, FirmwareImage image);
    [[nodiscard]] OperationResult SendTrigger(const QByteArray& password);
    // The trigger with the password given at "Start", and the wait for its answer.
    [[nodiscard]] OperationResult SendTriggerNow();
    // A set or the rollout's trigger has had its answer or its wait: a trigger held back goes
    // out now.
    void OnTurnGiven();
    // The wait is over, whatever ended it; sets and the rollout's triggers may go again.
    void EndWait();
    // The end of the upgrade under way, reported once.
    void Finish(const OperationResult& result);

    ProgramState& state_;
    UserPrompts& prompts_;
    ProtocolSockets& sockets_;
    TftpTransfer& transfer_;
    SetReplies& replies_;
    UpgradeClaims& claims_;
    std::unique_ptr<Timer> wait_;
    FirmwareImage image_; // opened at "Start", handed to the transfer after the wait
    QByteArray password_; // the trigger's, kept while another request holds the turn
    bool waiting_ = false;
    QString running_;     // the MAC text of the upgrade whose result is still to come
    QString refusedText_; // the device's error answer to its trigger, if it gave one
};

} // namespace fenwick
