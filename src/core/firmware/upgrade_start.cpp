#include "upgrade_start.h"

#include "codec/text_forms.h"
#include "codec/upgrade_trigger.h"
#include "core/config/config_texts.h"
#include "core/firmware/firmware_texts.h"
#include "core/firmware/image_results.h"
#include "core/firmware/tftp_transfer.h"
#include "core/firmware/upgrade_confirmation.h"
#include "core/protocol/set_replies.h"
#include "core/support/latin1.h"
#include "core/support/protocol_sockets.h"
#include "core/support/support_texts.h"

#include <QByteArray>
#include <QFile>
#include <utility>

namespace fenwick {
namespace {

OperationResult CheckFailure(FailedCheck check, const QString& text) {
    return OperationResult::Failure(ResultKind::CheckFailed, text, texts::kCaptionError, check);
}

OperationResult ImageFailure(const QString& text) {
    return CheckFailure(FailedCheck::ImageUnusable, text);
}

} // namespace

UpgradeStart::UpgradeStart(ProgramState& state, UserPrompts& windowPrompts,
                           ProtocolSockets& sockets, Timers& timers, TftpTransfer& transfer,
                           UpgradeConfirmation& confirmation, SetReplies& replies,
                           UpgradeClaims& claims, QObject* parent)
    : QObject(parent), state_(state), prompts_(windowPrompts), sockets_(sockets),
      transfer_(transfer), replies_(replies), claims_(claims),
      wait_(timers.Create(Timers::Kind::SingleShot, [this] { OnWaitEnded(); })) {
    connect(&transfer_, &TftpTransfer::transferFinished, this,
            [this](const OperationResult& result) {
                if (!result.Succeeded()) {
                    Finish(result); // a completed transfer hands over to the confirmation
                }
            });
    connect(&confirmation, &UpgradeConfirmation::confirmationEnded, this, &UpgradeStart::Finish);
    connect(&replies, &SetReplies::turnGiven, this, [this](SetReplies::Sender from) {
        if (from != SetReplies::Sender::Single) {
            OnTurnGiven();
        }
    });
    connect(&replies, &SetReplies::triggerRefused, this,
            [this](const QString& macText, const QString& deviceText) {
                if (waiting_ && macText == running_) {
                    refusedText_ = deviceText;
                }
            });
}

UpgradeStart::~UpgradeStart() = default;

QString ImageOpeningProblem(ImageOpening opening) {
    switch (opening) {
    case ImageOpening::Opened:
        return {};
    case ImageOpening::NotFound:
        return texts::kFirmwareFileNotFound;
    case ImageOpening::NotRegularFile:
        return texts::kFirmwareNotRegularFile;
    case ImageOpening::Empty:
        return texts::kFirmwareFileEmpty;
    case ImageOpening::TooLarge:
        return QString(texts::kFirmwareFileTooLarge).arg(FirmwareImage::kMaxSize);
    }
    return texts::kFirmwareFileNotFound;
}

void UpgradeStart::BeginUpgrade(const QString& password, const QString& firmwarePath) {
    if (const UpgradeBegin ended = BeginWithPath(password, firmwarePath)) {
        Tell(prompts_, *ended);
    }
}

UpgradeBegin UpgradeStart::BeginWithPath(const QString& password, const QString& firmwarePath) {
    if (Busy()) {
        return std::nullopt; // the upgrade under way goes on
    }
    if (OperationResult checked = CheckPassword(password); !checked.Succeeded()) {
        return checked;
    }
    const QByteArray path = QFile::encodeName(firmwarePath);
    if (OperationResult checked = CheckPathLength(path.size()); !checked.Succeeded()) {
        return checked;
    }
    FirmwareImage image;
    if (const QString problem = ImageOpeningProblem(image.Open(TextView(path)));
        !problem.isEmpty()) {
        return ImageFailure(problem);
    }
    return SendTriggerAndWait(password, std::move(image));
}

UpgradeBegin UpgradeStart::BeginUpgrade(const QString& password, FirmwareImage image) {
    if (Busy()) {
        return CheckFailure(FailedCheck::UpgradeUnderWay, {});
    }
    if (OperationResult checked = CheckInputs(password, image); !checked.Succeeded()) {
        return checked;
    }
    return SendTriggerAndWait(password, std::move(image));
}

OperationResult UpgradeStart::CheckInputs(const QString& password, FirmwareImage& image) {
    if (OperationResult checked = CheckPassword(password); !checked.Succeeded()) {
        return checked;
    }
    if (!image.IsOpen()) {
        return ImageFailure(texts::kFirmwareFileNotFound);
    }
    if (OperationResult checked = CheckPathLength(static_cast<qsizetype>(image.Path().size()));
        !checked.Succeeded()) {
        return checked;
    }
    if (const BlockReading reading = image.Check(); reading != BlockReading::Read) {
        return UnreadableImage(reading, ResultKind::CheckFailed);
    }
    return OperationResult::Success();
}

UpgradeBegin UpgradeStart::SendTriggerAndWait(const QString& password, FirmwareImage image) {
    // Another image may be on its way to the device in a rollout.
    if (!claims_.Claim(TargetMacText(), UpgradeClaims::Holder::Single)) {
        return CheckFailure(FailedCheck::UpgradeUnderWay, texts::kDeviceInRollout);
    }
    SetFieldText(state_.Upgrade.FirmwarePath, image.Path());
    password_ = password.toLatin1();
    // A set or a rollout's trigger awaiting its answer holds the turn for at most its wait: this
    // one goes out when it is given (OnTurnGiven), and its own wait begins then.
    if (replies_.TakeTurn(SetReplies::Sender::Single)) {
        if (OperationResult sent = SendTriggerNow(); !sent.Succeeded()) {
            replies_.GiveTurn(SetReplies::Sender::Single);
            claims_.Release(TargetMacText(), UpgradeClaims::Holder::Single);
            return sent;
        }
    }
    image_ = std::move(image);
    running_ = TargetMacText();
    refusedText_.clear();
    waiting_ = true;
    emit upgradeStateChanged(texts::kWait);
    emit waitingChanged(true);
    return std::nullopt;
}

OperationResult UpgradeStart::SendTriggerNow() {
    // Only an acknowledgement of this trigger lets the transfer begin; one left from an earlier
    // attempt (refused for its password, say) must not.
    state_.Reply.TriggerAcknowledged = 0;
    OperationResult sent = SendTrigger(std::exchange(password_, QByteArray()));
    if (sent.Succeeded()) {
        wait_->Start(kAcknowledgementWaitMilliseconds);
    }
    return sent;
}

void UpgradeStart::OnTurnGiven() {
    if (!waiting_ || wait_->IsActive() || !replies_.TakeTurn(SetReplies::Sender::Single)) {
        return;
    }
    if (OperationResult sent = SendTriggerNow(); !sent.Succeeded()) {
        image_.Close();
        EndWait();
        emit upgradeStateChanged(texts::kTriggerFail);
        Finish(sent);
    }
}

void UpgradeStart::EndWait() {
    wait_->Stop();
    waiting_ = false;
    emit waitingChanged(false);
    replies_.GiveTurn(SetReplies::Sender::Single);
}

void UpgradeStart::Stop() {
    if (!waiting_) {
        transfer_.Cancel(); // its end is this upgrade's
        return;
    }
    image_.Close();
    EndWait();
    Finish(OperationResult::Failure(ResultKind::LocalFailure, {}, {}));
}

OperationResult UpgradeStart::CheckPassword(const QString& password) {
    if (password.isEmpty() || password.size() > qsizetype{kMaxTriggerPasswordLength}) {
        return CheckFailure(FailedCheck::PasswordLength, texts::kPasswordLengths);
    }
    return OperationResult::Success();
}

OperationResult UpgradeStart::CheckPathLength(qsizetype bytes) {
    // A cut path would name another file, or none: the image sent must be the one chosen.
    if (bytes > kMaxPathBytes) {
        return CheckFailure(FailedCheck::PathTooLong,
                            QString(texts::kFirmwarePathTooLong).arg(kMaxPathBytes));
    }
    return OperationResult::Success();
}

bool UpgradeStart::Busy() const {
    return waiting_ || transfer_.State() != TftpState::Idle;
}

QString UpgradeStart::ChooseImage() {
    if (Busy()) {
        return PathInUse();
    }
    const QString chosen = prompts_.OpenFileName(texts::kHexFileFilter, texts::kHexFileName);
    if (Busy()) {
        return PathInUse(); // an upgrade began while the dialog was open: its image stays
    }
    const QByteArray path = QFile::encodeName(chosen);
    // A path too long for the field is refused by "Start" with its reason.
    SetFieldText(state_.Upgrade.FirmwarePath, path.size() <= kMaxPathBytes ? TextView(path) : "");
    return chosen;
}

QString UpgradeStart::PathInUse() const {
    const std::string_view path = FieldText(state_.Upgrade.FirmwarePath);
    return QFile::decodeName(QByteArray(path.data(), static_cast<qsizetype>(path.size())));
}

QString UpgradeStart::TargetIpText() const {
    return Latin1(AddressText(state_.Upgrade.UpgradeTargetIp));
}

QString UpgradeStart::TargetMacText() const {
    return Latin1(FieldText(state_.Reply.UpgradeTargetMac));
}

void UpgradeStart::OnWaitEnded() {
    const bool acknowledged = state_.Reply.TriggerAcknowledged == 1;
    EndWait();
    if (!acknowledged) {
        image_.Close();
        emit upgradeStateChanged(texts::kTriggerFail);
        // A refusal has been said unasked, as every error reply is: the result names no box.
        OperationResult unanswered = OperationResult::Failure(
            refusedText_.isEmpty() ? ResultKind::NoReply : ResultKind::DeviceError, {}, {});
        unanswered.deviceText = refusedText_;
        Finish(unanswered);
        return;
    }
    // A transfer that could not start has told the operator and reported its end; the next
    // "Start" sends a new trigger.
    if (transfer_.StartTftpTransfer(std::move(image_))) {
        state_.Reply.TriggerAcknowledged = 0;
    }
}

void UpgradeStart::Finish(const OperationResult& result) {
    if (running_.isEmpty()) {
        return; // reported already, or the transfer was not this operation's
    }
    claims_.Release(running_, UpgradeClaims::Holder::Single);
    emit upgradeFinished(std::exchange(running_, QString()), result);
}

OperationResult UpgradeStart::SendTrigger(const QByteArray& password) {
    // The device the window shows, whatever has been chosen or discovered since it opened.
    return SendUpgradeTrigger(sockets_, state_, FieldText(state_.Reply.UpgradeTargetMac),
                              state_.Upgrade.UpgradeTargetIp, state_.Upgrade.UpgradeTargetInMonitor,
                              TextView(password));
}

OperationResult SendUpgradeTrigger(ProtocolSockets& sockets, const ProgramState& state,
                                   std::string_view mac, std::uint32_t ip, bool unicast,
                                   std::string_view password) {
    TriggerBuffer buffer;
    const std::span<const std::uint8_t> trigger = BuildUpgradeTrigger(
        buffer, state.Protocol.AgentKey, mac, state.Reply.SetSequence, password);
    if (trigger.empty()) {
        return OperationResult::Failure(ResultKind::LocalFailure,
                                        QString(texts::kMacNotValid).arg(Latin1(mac)),
                                        texts::kCaptionError);
    }
    // A Discovery List device may not be reachable at its address; it knows itself by the MAC
    // address in the header.
    DatagramSocket* socket = unicast ? sockets.UnicastSocket() : sockets.BroadcastSocket();
    if (socket == nullptr ||
        socket->SendTo(trigger, unicast ? ip : kLimitedBroadcast, state.Protocol.AgentPort) != 0) {
        return OperationResult::Failure(ResultKind::LocalFailure, texts::kUpgradeTriggerSendError,
                                        texts::kCaptionError);
    }
    return OperationResult::Success();
}

} // namespace fenwick
