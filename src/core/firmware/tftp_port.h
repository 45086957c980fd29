// The local TFTP port every firmware transfer sends from and receives on. Devices answer a
// transfer on the port it came from, and they expect the same fixed port from every manager,
// so transfers to several devices at once share one socket: each datagram goes to the
// transfer of the device whose address sent it. The socket is opened for the first transfer
// and closed after the last.
#pragma once

#include "core/ports/datagram_socket.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <span>
#include <vector>

namespace fenwick {

class TftpPort {
public:
    static constexpr std::uint16_t kLocalPort = 64517;

    // A datagram for one transfer: the bytes read (at most a data block's worth) and where
    // they came from.
    using Receiver = std::function<void(std::span<const std::uint8_t>, DatagramSource)>;

    enum class Attaching {
        Attached,
        NotCreated,  // the system gave no socket
        NotBound,    // the port is held, by another program or another copy of this one
        DeviceTaken, // a transfer to this device runs already: its datagrams could not be told
                     // apart
    };

    explicit TftpPort(DatagramSocketFactory& sockets);
    ~TftpPort();
    TftpPort(const TftpPort&) = delete;
    TftpPort& operator=(const TftpPort&) = delete;

    // Routes the datagrams from `device` to `receiver` until Detach; opens the socket when
    // no transfer had it.
    [[nodiscard]] Attaching Attach(std::uint32_t device, Receiver receiver);
    // Stops routing `device`'s datagrams; the last transfer to go closes the socket.
    void Detach(std::uint32_t device);
    // 0, or the system's error number; EBADF when no transfer holds the port.
    int SendTo(std::span<const std::uint8_t> datagram, std::uint32_t address, std::uint16_t port);

private:
    void OnReady();

    DatagramSocketFactory& sockets_;
    std::unique_ptr<DatagramSocket> socket_;
    // Closed sockets live until no dispatch is under way: a receiver may end the last transfer
    // (and so close the socket) from inside the socket's own callback.
    std::vector<std::unique_ptr<DatagramSocket>> closed_;
    std::map<std::uint32_t, Receiver> receivers_;
    int dispatching_ = 0;
};

} // namespace fenwick
