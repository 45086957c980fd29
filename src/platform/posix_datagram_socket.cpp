/*
 * Implements DatagramSocket on a POSIX IPv4 UDP socket. The factory opens a close-on-exec socket
 * and sizes its receive buffer, and the socket object owns the descriptor from then on. A send to
 * the limited broadcast address goes out of each broadcast interface in turn through IP_PKTINFO;
 * any other send goes out once, by the routing table. Receives never block. A QSocketNotifier
 * exists only while the socket is both bound and has a ready callback, so Bind and
 * SetReadyCallback may come in either order. Close drops the notifier before closing the
 * descriptor.
 */
#include "posix_datagram_socket.h"

#include "broadcast_interfaces.h"

#include <arpa/inet.h>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace fenwick {
namespace {

// Takes the address and port in host order and stores them in network order.
sockaddr_in MakeAddress(std::uint32_t address, std::uint16_t port) {
    sockaddr_in socketAddress{};
    socketAddress.sin_family = AF_INET;
    socketAddress.sin_addr.s_addr = htonl(address);
    socketAddress.sin_port = htons(port);
    return socketAddress;
}

// Asks for a receive buffer that holds a whole discovery burst. The kernel caps an ordinary
// request at net.core.rmem_max (and doubles it); a privileged process may go beyond.
void SizeReceiveBuffer(int descriptor, int wanted) {
    // With the defaults, 256 × 1280 asks for 327680 bytes. The kernel's own reading of the granted
    // size is compared with that figure. If an ordinary request falls short, SO_RCVBUFFORCE is
    // tried, which works only for a process with the privilege for it. Anything still short gives
    // a warning, and the socket is used anyway.
    setsockopt(descriptor, SOL_SOCKET, SO_RCVBUF, &wanted, sizeof wanted);
    int granted = 0;
    socklen_t length = sizeof granted;
    getsockopt(descriptor, SOL_SOCKET, SO_RCVBUF, &granted, &length);
    if (granted < wanted) {
        setsockopt(descriptor, SOL_SOCKET, SO_RCVBUFFORCE, &wanted, sizeof wanted);
        getsockopt(descriptor, SOL_SOCKET, SO_RCVBUF, &granted, &length);
    }
    if (granted < wanted) {
        std::fprintf(stderr,
                     "fenwick: the kernel granted a receive buffer of %d bytes, less than the %d "
                     "a burst of answers needs; raise net.core.rmem_max\n",
                     granted, wanted);
    }
}

} // namespace

PosixDatagramSocket::PosixDatagramSocket(int descriptor, const LocalAddresses& addresses)
    : descriptor_(descriptor), addresses_(addresses) {}

PosixDatagramSocket::~PosixDatagramSocket() {
    Close();
}

void PosixDatagramSocket::Close() {
    notifier_.reset(); // stop watching before the descriptor goes
    if (descriptor_ >= 0) {
        ::close(descriptor_);
        descriptor_ = -1;
    }
    // Cleared so that a later SetReadyCallback does not watch a closed descriptor.
    bound_ = false;
}

// Binds on every local address. Returns -1 for a closed socket or a failed bind, leaving errno as
// bind set it.
int PosixDatagramSocket::Bind(std::uint16_t port) {
    if (descriptor_ < 0) {
        return -1;
    }
    const sockaddr_in address = MakeAddress(INADDR_ANY, port);
    if (::bind(descriptor_, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
        return -1;
    }
    bound_ = true;
    // A callback set before binding gets its notifier now.
    if (ready_) {
        SetReadyCallback(ready_);
    }
    return 0;
}

int PosixDatagramSocket::SetBroadcast(bool enabled) {
    const int value = enabled ? 1 : 0;
    // On a closed socket, the descriptor -1 makes setsockopt fail, so the call returns -1.
    return setsockopt(descriptor_, SOL_SOCKET, SO_BROADCAST, &value, sizeof value) == 0 ? 0 : -1;
}

// Unlike Bind and Receive, this returns an errno value: 0 on success and EBADF for a closed
// socket.
int PosixDatagramSocket::SendTo(std::span<const std::uint8_t> datagram, std::uint32_t address,
                                std::uint16_t port) {
    if (descriptor_ < 0) {
        return EBADF;
    }
    const sockaddr_in destination = MakeAddress(address, port);
    // Compared in host order, as the caller gives the address.
    if (address == kLimitedBroadcast) {
        return SendOnEveryInterface(datagram, destination);
    }
    return SendThrough(datagram, destination, 0);
}

// Linux routes 255.255.255.255 by the routing table: out of the default route's interface only,
// and nowhere ("Network is unreachable") without a default route. The switches may sit behind
// any interface, so the datagram goes out of each one, named in IP_PKTINFO (no privilege
// needed), which leaves the routing table out of it.
int PosixDatagramSocket::SendOnEveryInterface(std::span<const std::uint8_t> datagram,
                                              const sockaddr_in& destination) {
    const std::vector<InterfaceAddress> interfaces = BroadcastInterfaces(addresses_.List());
    if (interfaces.empty()) {
        return ENETUNREACH;
    }
    // Example: with three interfaces where the second fails, the result is 0 and one line goes to
    // stderr. If all three fail, the result is the third one's error.
    bool taken = false;
    int lastError = 0;
    for (const InterfaceAddress& interface : interfaces) {
        const int error = SendThrough(datagram, destination, interface.index);
        if (error == 0) {
            taken = true;
            continue;
        }
        lastError = error;
        std::fprintf(stderr, "fenwick: a broadcast could not leave by %s: %s\n",
                     interface.name.c_str(), std::strerror(error));
    }
    return taken ? 0 : lastError;
}

int PosixDatagramSocket::SendThrough(std::span<const std::uint8_t> datagram,
                                     sockaddr_in destination, unsigned interfaceIndex) {
    // sendmsg only reads the payload, whatever the constness of iovec says.
    iovec payload{const_cast<std::uint8_t*>(datagram.data()), datagram.size()};
    // The destination comes by value so that msg_name can point at a modifiable copy.
    msghdr message{};
    message.msg_name = &destination;
    message.msg_namelen = sizeof destination;
    message.msg_iov = &payload;
    message.msg_iovlen = 1;
    // Sized for exactly one in_pktinfo and aligned for the CMSG macros.
    alignas(cmsghdr) unsigned char control[CMSG_SPACE(sizeof(in_pktinfo))] = {};
    // Index 0 leaves msg_control null, so the kernel routes the datagram itself.
    if (interfaceIndex != 0) {
        // The interface only; its own address becomes the source.
        message.msg_control = control;
        message.msg_controllen = sizeof control;
        cmsghdr* header = CMSG_FIRSTHDR(&message);
        header->cmsg_level = IPPROTO_IP;
        header->cmsg_type = IP_PKTINFO;
        header->cmsg_len = CMSG_LEN(sizeof(in_pktinfo));
        in_pktinfo chosen{};
        chosen.ipi_ifindex = static_cast<int>(interfaceIndex);
        std::memcpy(CMSG_DATA(header), &chosen, sizeof chosen);
    }
    if (::sendmsg(descriptor_, &message, 0) < 0) {
        // Falls back to EIO so that a failure never reads as 0, which means success.
        return errno != 0 ? errno : EIO;
    }
    return 0;
}

// MSG_DONTWAIT makes an empty queue return -1 at once. A datagram longer than the buffer is cut to
// the buffer's size. The source is filled in host order.
int PosixDatagramSocket::Receive(std::span<std::uint8_t> buffer, DatagramSource& source) {
    if (descriptor_ < 0) {
        return -1;
    }
    sockaddr_in from{};
    socklen_t length = sizeof from;
    const ssize_t received = ::recvfrom(descriptor_, buffer.data(), buffer.size(), MSG_DONTWAIT,
                                        reinterpret_cast<sockaddr*>(&from), &length);
    if (received < 0) {
        return -1;
    }
    source.address = ntohl(from.sin_addr.s_addr);
    source.port = ntohs(from.sin_port);
    return static_cast<int>(received);
}

void PosixDatagramSocket::SetReadyCallback(std::function<void()> ready) {
    ready_ = std::move(ready);
    // The callback is kept even while unbound, so that Bind can start watching later.
    if (!bound_ || !ready_) {
        return; // an unbound socket is never watched
    }
    // Assigning a new notifier destroys any earlier one, and its connection with it.
    notifier_ = std::make_unique<QSocketNotifier>(descriptor_, QSocketNotifier::Read);
    QObject::connect(notifier_.get(), &QSocketNotifier::activated, [this] { ready_(); });
}

int PosixDatagramSocket::ReceiveBufferSize() const {
    int size = 0;
    socklen_t length = sizeof size;
    // Returns 0 when getsockopt fails, since size starts at 0.
    getsockopt(descriptor_, SOL_SOCKET, SO_RCVBUF, &size, &length);
    return size;
}

std::unique_ptr<DatagramSocket> PosixDatagramSocketFactory::Create() {
    // SOCK_CLOEXEC keeps the descriptor out of any program this process executes.
    const int descriptor = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (descriptor < 0) {
        return nullptr;
    }
    // A receiveBuffer_ of 0 or below leaves the system's default size.
    if (receiveBuffer_ > 0) {
        SizeReceiveBuffer(descriptor, receiveBuffer_);
    }
    return std::make_unique<PosixDatagramSocket>(descriptor, addresses_);
}

} // namespace fenwick
