#include "tftp_port.h"

#include "codec/tftp_packets.h"

#include <array>
#include <cerrno>
#include <utility>

namespace fenwick {
namespace {

// Datagrams read for one readiness report: the others wait for the next, so that one busy
// port cannot hold the event loop.
constexpr int kDatagramsPerReady = 64;

} // namespace

TftpPort::TftpPort(DatagramSocketFactory& sockets) : sockets_(sockets) {}

TftpPort::~TftpPort() {
    if (socket_) {
        socket_->Close();
    }
}

TftpPort::Attaching TftpPort::Attach(std::uint32_t device, Receiver receiver) {
    if (receivers_.contains(device)) {
        return Attaching::DeviceTaken;
    }
    if (!socket_) {
        if (dispatching_ == 0) {
            closed_.clear();
        }
        std::unique_ptr<DatagramSocket> socket = sockets_.Create();
        if (!socket) {
            return Attaching::NotCreated;
        }
        if (socket->Bind(kLocalPort) != 0) {
            socket->Close();
            closed_.push_back(std::move(socket));
            return Attaching::NotBound;
        }
        socket_ = std::move(socket);
        socket_->SetReadyCallback([this] { OnReady(); });
    }
    receivers_.emplace(device, std::move(receiver));
    return Attaching::Attached;
}

void TftpPort::Detach(std::uint32_t device) {
    receivers_.erase(device);
    if (receivers_.empty() && socket_) {
        socket_->Close();
        closed_.push_back(std::move(socket_));
    }
}

int TftpPort::SendTo(std::span<const std::uint8_t> datagram, std::uint32_t address,
                     std::uint16_t port) {
    return socket_ ? socket_->SendTo(datagram, address, port) : EBADF;
}

void TftpPort::OnReady() {
    DatagramSocket* const socket = socket_.get();
    ++dispatching_;
    for (int i = 0; i < kDatagramsPerReady && socket_.get() == socket; ++i) {
        std::array<std::uint8_t, kTftpBlockSize> buffer{};
        DatagramSource source;
        const int length = socket->Receive(buffer, source);
        if (length < 0) {
            break;
        }
        const auto receiver = receivers_.find(source.address);
        if (receiver == receivers_.end()) {
            continue; // no transfer to that address: a stranger, or an answer come too late
        }
        // A copy: the receiver may end its transfer, and so detach, while it runs.
        const Receiver receive = receiver->second;
        receive(std::span<const std::uint8_t>(buffer).first(static_cast<std::size_t>(length)),
                source);
    }
    --dispatching_;
}

} // namespace fenwick
