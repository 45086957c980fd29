/*
 * Creates and binds the broadcast and unicast sockets through the factory, and shows a box for
 * each failure. Each bound socket's readiness is routed to one handler, which is given the socket
 * itself. Close parks the socket objects in closed_ instead of destroying them.
 */
#include "protocol_sockets.h"

#include "support_texts.h"

namespace fenwick {

ProtocolSockets::ProtocolSockets(DatagramSocketFactory& factory, UserPrompts& prompts)
    : factory_(factory), prompts_(prompts) {}

bool ProtocolSockets::Open(std::uint16_t basePort, std::uint16_t unicastPort,
                           const ReadyHandler& ready) {
    bool broadcastBound = false;
    bool unicastBound = false;
    // Both sockets are attempted even when the first fails, so each failure gets its own box.
    broadcast_ = OpenOne(basePort, ready, broadcastBound);
    unicast_ = OpenOne(unicastPort, ready, unicastBound);
    return broadcastBound && unicastBound;
}

std::unique_ptr<DatagramSocket> ProtocolSockets::OpenOne(std::uint16_t port,
                                                         const ReadyHandler& ready, bool& bound) {
    std::unique_ptr<DatagramSocket> socket = factory_.Create();
    if (!socket) {
        prompts_.MessageBox(texts::kCreatSocketError, texts::kCaptionError,
                            UserPrompts::Icon::Error);
        return nullptr;
    }
    if (socket->Bind(port) != 0) {
        prompts_.MessageBox(texts::kBindSocketError, texts::kCaptionError,
                            UserPrompts::Icon::Error);
        // Returned unbound so that it can still send; bound stays false and no ready callback is
        // set.
        return socket;
    }
    DatagramSocket* watched = socket.get();
    // Captured by raw pointer: Close moves the object into closed_ instead of freeing it, so the
    // pointer outlives the closing.
    socket->SetReadyCallback([ready, watched] { ready(*watched); });
    bound = true;
    return socket;
}

void ProtocolSockets::Close() {
    for (std::unique_ptr<DatagramSocket>* socket : {&broadcast_, &unicast_}) {
        if (*socket) {
            (*socket)->Close();
            closed_.push_back(std::move(*socket));
        }
    }
}

} // namespace fenwick
