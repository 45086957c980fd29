#include "tftp_transfer.h"

#include "codec/device_record.h"
#include "codec/tftp_packets.h"
#include "core/firmware/firmware_texts.h"
#include "core/firmware/image_results.h"
#include "core/firmware/upgrade_confirmation.h"
#include "core/support/latin1.h"

#include <QByteArray>
#include <array>
#include <utility>

namespace fenwick {
namespace {

OperationResult LocalFailure(const QString& text) {
    return OperationResult::Failure(ResultKind::LocalFailure, text, texts::kCaptionError);
}

} // namespace

TftpTransfer::TftpTransfer(UpgradeValues& upgrade, UnstackedBoxes& boxes, TftpPort& port,
                           Timers& timers, EventLog& log, UpgradeConfirmation* confirmation,
                           QObject* parent)
    : QObject(parent), upgrade_(upgrade), boxes_(boxes), port_(port), log_(log),
      confirmation_(confirmation),
      dataTimer_(timers.Create(Timers::Kind::Periodic, [this] { OnDataTick(); })),
      requestTimer_(timers.Create(Timers::Kind::Periodic, [this] { OnRequestTick(); })),
      pause_(timers.Create(Timers::Kind::SingleShot, [this] { FinishTransfer(); })) {}

TftpTransfer::~TftpTransfer() {
    if (attached_) {
        port_.Detach(device_);
    }
}

bool TftpTransfer::StartTftpTransfer(FirmwareImage image) {
    if (state_ != TftpState::Idle) {
        return false; // this one runs: it has one set of values
    }
    const std::uint32_t device = upgrade_.UpgradeTargetIp;
    switch (port_.Attach(device, [this](std::span<const std::uint8_t> datagram,
                                        DatagramSource source) { OnDatagram(datagram, source); })) {
    case TftpPort::Attaching::Attached:
        break;
    case TftpPort::Attaching::NotCreated:
        return RefuseStart(texts::kCreatTftpSocketError);
    case TftpPort::Attaching::NotBound:
        return RefuseStart(texts::kBindTftpsSocketError);
    case TftpPort::Attaching::DeviceTaken:
        return RefuseStart(texts::kDeviceTransferRunning);
    }
    attached_ = true;
    device_ = device;
    // From the clean state every end leaves; the write request's retry count is the run's.
    ResetTransferState();
    counters_.RequestRetries = 0;
    image_ = std::move(image);
    counters_.FirmwareFileSize = image_.Size();
    upgrade_.UpgradeBytesSent = 0;
    state_ = TftpState::Requesting;
    ++transferNumber_;
    emit runningChanged(true);
    requestTimer_->Start(kTickMilliseconds);
    const std::uint64_t transfer = transferNumber_;
    if (!SendWriteRequest()) {
        // The box ran the event loop: timer 2 may have resent the request meanwhile, and the
        // device may have answered it, so that blocks are flowing or the pause has begun. Only
        // a transfer still waiting for its first answer is ended, and the window stays idle for
        // another "Start".
        if (transferNumber_ == transfer && state_ == TftpState::Requesting) {
            EndTransfer();
            emit transferFinished(LocalFailure(texts::kWriteRequestSendError));
            return false;
        }
        return transferNumber_ == transfer;
    }
    return true;
}

bool TftpTransfer::RefuseStart(const QString& text) {
    const OperationResult refused = LocalFailure(text);
    boxes_.Tell(refused);
    emit transferFinished(refused);
    return false;
}

void TftpTransfer::ResetTransferState() {
    counters_.DataTickSeen = false;
    counters_.LastBlockSent = 0;
    counters_.BlocksSent = 0;
    counters_.FinalBlock.reset();
    counters_.DevicePort.reset();
    counters_.FirmwareFileSize = 0;
    counters_.DataRetries = 0;
}

void TftpTransfer::Cancel() {
    if (state_ == TftpState::Complete) {
        return;
    }
    if (EndTransfer()) {
        // Nothing to tell: the operator (or the program) cancelled.
        emit transferFinished(OperationResult::Failure(ResultKind::LocalFailure, {}, {}));
    }
}

bool TftpTransfer::EndTransfer() {
    dataTimer_->Stop();
    requestTimer_->Stop();
    pause_->Stop();
    DetachAndCloseImage();
    ResetTransferState();
    counters_.RequestRetries = 0; // RequestTickSeen is kept for the run, as the retry rule says
    upgrade_.UpgradeBytesSent = 0;
    const bool wasRunning = state_ != TftpState::Idle;
    state_ = TftpState::Idle;
    ++transferNumber_;
    if (wasRunning) {
        emit runningChanged(false);
    }
    return wasRunning;
}

void TftpTransfer::Tell(const QString& text, const QString& caption, UserPrompts::Icon icon) {
    boxes_.Show(text, caption, icon);
}

void TftpTransfer::OnDatagram(std::span<const std::uint8_t> datagram, DatagramSource source) {
    if (source.address != device_ ||
        (state_ != TftpState::Requesting && state_ != TftpState::Sending)) {
        return;
    }
    // Once the write request is answered, the port it was answered from is the device's end of
    // the transfer (RFC 1350's transfer identifier): another host sending as the device's
    // address from any other port can neither skip blocks nor end the transfer.
    if (counters_.DevicePort && source.port != *counters_.DevicePort) {
        return;
    }
    const TftpReply reply = ParseTftpReply(datagram);
    switch (reply.kind) {
    case TftpReply::Kind::Acknowledgement:
        if (reply.block == 0 && state_ == TftpState::Requesting) {
            counters_.DevicePort = source.port;
        }
        OnAcknowledgement(reply.block);
        break;
    case TftpReply::Kind::Error:
        OnDeviceError(reply.errorText);
        break;
    case TftpReply::Kind::Other:
        break;
    }
}

void TftpTransfer::OnAcknowledgement(std::uint16_t block) {
    counters_.DataRetries = 0;
    if (block == 0) { // the write request is answered
        requestTimer_->Stop();
        counters_.RequestRetries = 0;
        counters_.RequestTickSeen = false;
        if (state_ == TftpState::Requesting) {
            state_ = TftpState::Sending;
            SendNextBlock(0);
        }
        return; // once sending, a repeated answer to the request is stale
    }
    if (state_ != TftpState::Sending) {
        return; // a data block is acknowledged before the request was: nothing of ours
    }
    if (counters_.FinalBlock == block) {
        state_ = TftpState::Complete;
        dataTimer_->Stop();
        upgrade_.UpgradeBytesSent = 0;
        emit finalAcknowledged();
        pause_->Start(kCompletionPauseMilliseconds);
    } else if (block == counters_.LastBlockSent) {
        SendNextBlock(block);
    }
    // Anything else is a duplicate or stale acknowledgement: nothing is sent.
}

void TftpTransfer::OnDeviceError(std::string_view text) {
    const QString used = Latin1(text.substr(0, kErrorTextLimit));
    LogUpgradeEvent(used);
    OperationResult refused = OperationResult::Failure(
        ResultKind::DeviceError, used + texts::kRebootNotice, texts::kCaptionUpgradeFail);
    refused.deviceText = used;
    // Ended before the box opens, so that nothing arriving while it is open resumes the
    // transfer.
    EndTransfer();
    ShowUpgradeState(texts::kUpgradeStateCleared);
    const std::uint64_t transfer = transferNumber_;
    emit transferFinished(refused);
    boxes_.Tell(refused);
    if (transferNumber_ != transfer) {
        return; // another transfer began under the box: the window is its now
    }
    emit transferEnded(false);
}

void TftpTransfer::OnDataTick() {
    if (state_ != TftpState::Sending) {
        return;
    }
    if (!counters_.DataTickSeen) {
        counters_.DataTickSeen = true;
        return;
    }
    if (counters_.DataRetries >= kDataRetransmissions) {
        FailTransfer();
        return;
    }
    ++counters_.DataRetries;
    SendNextBlock(static_cast<std::uint16_t>(counters_.LastBlockSent - 1));
}

void TftpTransfer::OnRequestTick() {
    if (state_ != TftpState::Requesting) {
        return;
    }
    if (!counters_.RequestTickSeen) {
        counters_.RequestTickSeen = true;
        return;
    }
    ++counters_.RequestRetries;
    if (counters_.RequestRetries >= kRequestRetransmissions) {
        // The last resend goes out as the transfer gives up; RequestTickSeen stays set, so a
        // later try resends on its first tick. A box of that resend may have let the device
        // answer, or the operator cancel and start again, meanwhile.
        const std::uint64_t transfer = transferNumber_;
        SendWriteRequest();
        if (transferNumber_ == transfer && state_ == TftpState::Requesting) {
            EndTransfer();
            ShowUpgradeState(texts::kDeviceNotFound);
            emit transferFinished(
                OperationResult::Failure(ResultKind::NoReply, texts::kDeviceNotFound, {}));
        }
        return;
    }
    // A failed resend has told the operator; the next tick tries again.
    SendWriteRequest();
}

bool TftpTransfer::SendWriteRequest() {
    TftpWriteRequestBuffer buffer;
    const std::span<const std::uint8_t> request =
        BuildTftpWriteRequest(buffer, FieldText(upgrade_.FirmwarePath));
    counters_.DataTickSeen = false;
    if (port_.SendTo(request, device_, kDevicePort) != 0) {
        Tell(texts::kWriteRequestSendError, texts::kCaptionError, UserPrompts::Icon::Error);
        return false;
    }
    return true;
}

void TftpTransfer::SendNextBlock(std::uint16_t acknowledged) {
    std::array<std::uint8_t, kTftpBlockSize> data{};
    const FirmwareImage::Block read =
        image_.ReadBlock(std::int64_t{acknowledged} * std::int64_t{kTftpBlockSize}, data);
    if (read.result != BlockReading::Read) {
        // The device must not get the rest of another image. A block that cannot be read ends
        // the transfer too: resending the block before it would be acknowledged again and again,
        // each acknowledgement clearing the retries, and the transfer would never end.
        const OperationResult unread = UnreadableImage(read.result, ResultKind::LocalFailure);
        FailTransfer(unread);
        boxes_.Tell(unread);
        return;
    }
    if (acknowledged == 0) {
        dataTimer_->Start(kTickMilliseconds);
    }
    if (counters_.DataRetries == 0) { // a first send, not a resend
        upgrade_.UpgradeBytesSent += static_cast<std::uint32_t>(read.count);
        emit progressChanged(upgrade_.UpgradeBytesSent, counters_.FirmwareFileSize,
                             ++counters_.BlocksSent);
    }
    const auto block = static_cast<std::uint16_t>(acknowledged + 1);
    counters_.LastBlockSent = block;
    if (read.count < kTftpBlockSize) {
        counters_.FinalBlock = block;
        ShowUpgradeState(BytesText(texts::kUpgradeComplete));
    } else if (acknowledged != 0) {
        ShowUpgradeState(BytesText(texts::kUpgradeProgress));
    }
    // Last, as its box may open: everything of this block is settled before.
    SendDataPacket(std::span<const std::uint8_t>(data).first(read.count), block);
}

void TftpTransfer::SendDataPacket(std::span<const std::uint8_t> data, std::uint16_t block) {
    TftpDataBuffer buffer;
    const std::span<const std::uint8_t> packet = BuildTftpData(buffer, block, data);
    counters_.DataTickSeen = false;
    if (port_.SendTo(packet, device_, kDevicePort) != 0) {
        // Timer 1 resends in due course.
        Tell(texts::kUpgradeFailSend, texts::kCaptionError, UserPrompts::Icon::Error);
    }
}

void TftpTransfer::FinishTransfer() {
    if (state_ != TftpState::Complete) {
        return;
    }
    EndTransfer();
    if (confirmation_ != nullptr) {
        confirmation_->ConfirmUpgrade();
    }
    // The upgrade's result is the confirmation's: the transfer has handed over to it.
    emit transferFinished(OperationResult::Success());
    emit transferEnded(true);
}

void TftpTransfer::FailTransfer(std::optional<OperationResult> cause) {
    const QString text = BytesText(texts::kUpgradeFailTranslate);
    EndTransfer();
    ShowUpgradeState(text);
    LogUpgradeEvent(text);
    emit transferFinished(cause.value_or(OperationResult::Failure(ResultKind::NoReply, text, {})));
}

void TftpTransfer::LogUpgradeEvent(const QString& text) {
    const QByteArray bytes = text.toLatin1();
    // A log that cannot be written has told the operator.
    log_.AppendUpgradeFailure(device_, TextView(bytes));
}

void TftpTransfer::DetachAndCloseImage() {
    if (std::exchange(attached_, false)) {
        port_.Detach(device_);
    }
    image_.Close();
}

void TftpTransfer::ShowUpgradeState(const QString& text) {
    emit upgradeStateChanged(text);
}

QString TftpTransfer::BytesText(QLatin1String format) const {
    return QString(format).arg(upgrade_.UpgradeBytesSent).arg(counters_.FirmwareFileSize);
}

} // namespace fenwick
