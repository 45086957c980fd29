// The TFTP write of a firmware image to the device being upgraded (RFC 1350, "octet" mode, one
// 512-byte block outstanding at a time), as a state machine on the event loop: a datagram from
// its device (TftpPort hands it over), a tick of timer 1 (data) or timer 2 (write request), the
// end of the pause after the final acknowledgement, and the operator's cancel each have one
// handler. Several transfers may run at once, each to its own device on the one local port.
//
// Differences from RFC 1350 the devices rely on: every packet goes to port 69 of the device,
// never to the port it answers from; the local port is fixed; no error packet is ever sent; the
// file name is the local path of the image. Acknowledgements and errors are taken only from
// the device's address, and once the write request is answered only from the port that answered
// it (devices answer from a port other than 69): any other host on the segment could otherwise
// skip blocks of an image or abort an upgrade.
//
// The image is the file opened when "Start" was pressed (FirmwareImage), read from that open file
// for the whole transfer; FirmwarePath only names it in the write request.
//
// Every handler first checks that the transfer is in a state it may act in, and every way a
// transfer ends goes through EndTransfer, so that nothing of one transfer (a final block number,
// a timer, its hold on the port) is left for the next. A box runs a nested event loop in which the
// transfer can end or move on: a handler shows its box last, or checks again after it.
#pragma once

#include "core/firmware/firmware_image.h"
#include "core/firmware/tftp_port.h"
#include "core/monitor/event_log.h"
#include "core/ports/timers.h"
#include "core/state/upgrade_values.h"
#include "core/support/unstacked_boxes.h"

#include <QObject>
#include <QString>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string_view>

namespace fenwick {

class UpgradeConfirmation;

enum class TftpState {
    Idle,       // no socket, no timers
    Requesting, // the write request is out; timer 2 repeats it
    Sending,    // block LastBlockSent is out; timer 1 repeats it
    Complete,   // the final block is acknowledged; the pause before FinishTransfer runs
};

class TftpTransfer final : public QObject {
    Q_OBJECT

public:
    static constexpr std::uint16_t kLocalPort = TftpPort::kLocalPort;
    static constexpr std::uint16_t kDevicePort = 69;
    static constexpr int kTickMilliseconds = 1000; // timers 1 and 2
    // Retry policy: each timer lets one tick pass after a send and resends on the next. The
    // write request is resent 5 times, "Device not found" coming with the fifth; a data block
    // is resent 5 times, and the transfer fails on the second tick after the fifth.
    static constexpr int kRequestRetransmissions = 5;
    static constexpr int kDataRetransmissions = 5;
    // The device writes the image after the final acknowledgement; the window waits this long
    // before it closes and the confirmation begins.
    static constexpr int kCompletionPauseMilliseconds = 5000;
    // A device's error text is used up to this many characters (with the reboot notice it
    // fits the box's 100-character text).
    static constexpr std::size_t kErrorTextLimit = 45;

    // Reads UpgradeTargetIp and FirmwarePath from `upgrade` and keeps UpgradeBytesSent there; a
    // completed transfer hands over to `confirmation` (null: whoever follows transferFinished
    // confirms). Every transfer shares `port` with the others running.
    TftpTransfer(UpgradeValues& upgrade, UnstackedBoxes& boxes, TftpPort& port, Timers& timers,
                 EventLog& log, UpgradeConfirmation* confirmation, QObject* parent = nullptr);
    ~TftpTransfer() override;

    // Takes the image opened at "Start", takes UpgradeTargetIp's datagrams on kLocalPort, starts
    // timer 2 and sends the write request to UpgradeTargetIp. false after "Creat tftp socket
    // error", "Bind tftps socket error" (also while another program holds the port) or "Write
    // request send error", while a transfer to that device already runs, and while this one
    // runs; nothing then runs. A transfer that timer 2 took
    // on while the "Write request send error" box was open (the device answered the resent
    // request) goes on, and Start returns true.
    [[nodiscard]] bool StartTftpTransfer(FirmwareImage image);
    // The operator cancels or closes the window: socket closed, timers stopped, nothing more
    // sent, UpgradeBytesSent 0. Ignored during the pause after the final acknowledgement: the
    // device is writing the image and the confirmation must follow.
    void Cancel();

    TftpState State() const { return state_; }

signals:
    // The transfer has begun (true) or has ended, whichever way (false).
    void runningChanged(bool running);
    // The text for the Upgrade State field.
    void upgradeStateChanged(const QString& text);
    // A block has gone out for the first time: `sent` of the image's `size` bytes, in `blocks`
    // blocks counted from the first (the block number wraps; this count does not).
    void progressChanged(quint32 sent, quint32 size, quint32 blocks);
    // The final block is acknowledged: the window ignores input for the pause that follows.
    void finalAcknowledged();
    // The window is to close: after the pause (`completed`, the confirmation has begun) or
    // after a device's error packet (not completed, nothing follows).
    void transferEnded(bool completed);
    // Once for every transfer that ran or could not start, when it ends, with what was told of
    // it: Success when the final block was acknowledged and the confirmation has begun, a
    // DeviceError for the device's error packet, NoReply when the device stopped answering
    // ("Device not found", "Upgrade fail, translate ..."), a LocalFailure for a socket or an
    // image that failed here (empty when it was cancelled).
    void transferFinished(const fenwick::OperationResult& result);

private:
    // The transfer's counters, named as the behaviour describes them.
    struct Counters {
        std::uint32_t FirmwareFileSize = 0; // the image's size, fixed at "Start"
        std::uint16_t LastBlockSent = 0;
        std::uint32_t BlocksSent = 0;            // first sends only
        std::optional<std::uint16_t> FinalBlock; // once the short block has been sent
        std::optional<std::uint16_t> DevicePort; // the port that answered the write request
        int DataRetries = 0;       // data resends since the last acknowledgement of any block
        bool DataTickSeen = false; // timer 1 has ticked once since the last send
        int RequestRetries = 0;
        bool RequestTickSeen = false; // cleared only when the write request is acknowledged
    };

    // Clears the data side of the transfer (the write request's retry count is kept for the
    // run of the program): every start begins from it and every end leaves it.
    void ResetTransferState();
    void OnDatagram(std::span<const std::uint8_t> datagram, DatagramSource source);
    void OnDataTick();    // timer 1
    void OnRequestTick(); // timer 2
    void OnAcknowledgement(std::uint16_t block);
    void OnDeviceError(std::string_view text);
    // False when the request could not be sent (and the operator was told): a timer tries again.
    bool SendWriteRequest();
    // Reads and sends block `acknowledged` + 1.
    void SendNextBlock(std::uint16_t acknowledged);
    void SendDataPacket(std::span<const std::uint8_t> data, std::uint16_t block);
    void FinishTransfer();
    // The transfer given up partway: the Upgrade State and the log say how far it came.
    // `cause` is the result when something other than the device's silence ended it.
    void FailTransfer(std::optional<OperationResult> cause = std::nullopt);
    // Every end of a transfer: timers stopped, socket and image closed, the transfer's values
    // cleared, Idle. True when a transfer was running; each way of ending reports its result
    // once what it tells is settled.
    bool EndTransfer();
    // A start that could not open its socket: told, and reported as the transfer's result.
    bool RefuseStart(const QString& text);
    // Shows a box of the upgrade window. It runs the event loop: the transfer may end, or
    // another begin, before it returns.
    void Tell(const QString& text, const QString& caption, UserPrompts::Icon icon);
    void LogUpgradeEvent(const QString& text);
    void DetachAndCloseImage();
    void ShowUpgradeState(const QString& text);
    QString BytesText(QLatin1String format) const;

    UpgradeValues& upgrade_;
    UnstackedBoxes& boxes_;
    TftpPort& port_;
    EventLog& log_;
    UpgradeConfirmation* confirmation_;
    bool attached_ = false; // device_'s datagrams come here
    FirmwareImage image_;
    std::unique_ptr<Timer> dataTimer_;    // timer 1
    std::unique_ptr<Timer> requestTimer_; // timer 2
    std::unique_ptr<Timer> pause_;
    TftpState state_ = TftpState::Idle;
    std::uint64_t transferNumber_ = 0; // counts starts and ends, so that a box can tell
    std::uint32_t device_ = 0;         // UpgradeTargetIp as the transfer started
    Counters counters_;
};

} // namespace fenwick
