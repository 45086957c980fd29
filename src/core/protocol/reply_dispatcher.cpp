/*
 * Reads the datagrams waiting on a protocol socket and routes each one by the verdict of
 * CheckReplyHeader. A datagram is either dropped or passed to SetReplies, DiscoveryService or
 * TrapReception. Error replies that answer no pending set become an error box.
 */
#include "reply_dispatcher.h"

#include "codec/packet_header.h"
#include "core/monitor/trap_reception.h"
#include "core/protocol/discovery_service.h"
#include "core/protocol/set_replies.h"
#include "core/support/latin1.h"
#include "core/support/support_texts.h"

#include <array>

namespace fenwick {

ReplyDispatcher::ReplyDispatcher(ReplyContext& reply, UnstackedBoxes& boxes,
                                 DiscoveryService& discovery, SetReplies& setReplies,
                                 TrapReception& traps)
    : reply_(reply), boxes_(boxes), discovery_(discovery), setReplies_(setReplies), traps_(traps) {}

void ReplyDispatcher::DrainSocket(DatagramSocket& socket) {
    // The loop stops at kMaxDatagramsPerEvent reads, or earlier when Receive returns -1 because
    // nothing is pending.
    for (int i = 0; i < kMaxDatagramsPerEvent; ++i) {
        // The buffer is zeroed on every read; Receive cuts a longer datagram to
        // kMaxDatagramLength.
        std::array<std::uint8_t, kMaxDatagramLength> buffer{};
        DatagramSource source;
        const int length = socket.Receive(buffer, source);
        if (length < 0) {
            return;
        }
        Dispatch(std::span<const std::uint8_t>(buffer.data(), static_cast<std::size_t>(length)),
                 source.address);
    }
}

void ReplyDispatcher::Dispatch(std::span<const std::uint8_t> datagram,
                               std::uint32_t sourceAddress) {
    // The record starts zeroed, and the header check fills in what the header carries.
    DeviceRecord record = ZeroRecord();
    const ReplyVerdict verdict = CheckReplyHeader(datagram, sourceAddress, reply_, record);
    switch (verdict.route) {
    case ReplyRoute::Drop:
        return;
    case ReplyRoute::TriggerAcknowledged:
        setReplies_.Heard(record, verdict.command);
        return;
    case ReplyRoute::VersionMismatch:
        discovery_.StoreMismatch(record, kReasonVersionMismatch);
        return;
    case ReplyRoute::LoaderMode:
        discovery_.StoreMismatch(record, kReasonLoaderMode);
        return;
    case ReplyRoute::ShowError: {
        // The answer to the operator's set is that set's result; any other is said unasked.
        if (!setReplies_.Refuse(record, verdict.command, verdict.errorCode)) {
            boxes_.Show(Latin1(ReplyErrorMessage(verdict.errorCode)), texts::kCaptionError,
                        UserPrompts::Icon::Error);
        }
        return;
    }
    case ReplyRoute::Trap:
        traps_.HandleTrap(verdict.body);
        return;
    case ReplyRoute::StoreReply:
        // answerHeard is emitted before the reply is filed, and so before any confirmation that
        // StoreReply leads to.
        setReplies_.Heard(record, verdict.command);
        discovery_.StoreReply(record, verdict.body);
        return;
    }
}

} // namespace fenwick
