/*
 * Sends one set request while keeping SetReplies' turn between a set and a trigger. Send takes the
 * turn, and SendRequest builds header and body into one buffer and sends it, by unicast to a
 * Monitor List device or by broadcast otherwise. The turn is given back only when the start ends
 * at once. OutcomeOf maps a start onto what the dialog does next.
 */
#include "set_request.h"

#include "codec/info_field.h"
#include "codec/packet_header.h"
#include "core/config/config_texts.h"
#include "core/lists/monitor_list_service.h"
#include "core/monitor/request_accounting.h"
#include "core/protocol/set_replies.h"
#include "core/support/latin1.h"
#include "core/support/protocol_sockets.h"

#include <array>
#include <span>

namespace fenwick {

namespace {

// A LocalFailure, which OutcomeOf turns into SendFailed.
OperationResult SendFailure(const QString& text) {
    return OperationResult::Failure(ResultKind::LocalFailure, text, texts::kCaptionError);
}

} // namespace

// An empty start is Sent; a CheckFailed result stays CheckFailed, and every other kind,
// LocalFailure included, becomes SendFailed.
SetOutcome OutcomeOf(const SetStart& start) {
    if (!start) {
        return SetOutcome::Sent;
    }
    return start->kind == ResultKind::CheckFailed ? SetOutcome::CheckFailed
                                                  : SetOutcome::SendFailed;
}

SetRequest::SetRequest(ProgramState& state, ProtocolSockets& sockets, MonitorListService& monitor,
                       SetReplies& replies)
    : state_(state), sockets_(sockets), monitor_(monitor), replies_(replies) {}

SetStart SetRequest::Send(const DeviceRecord& request, const QString& unicastFailText) {
    // A trigger's answer awaited for at most two seconds: the operator sets again after it.
    if (!replies_.TakeTurn(SetReplies::Sender::Set)) {
        return OperationResult::Failure(ResultKind::CheckFailed, texts::kTriggerAwaitsAnswer,
                                        texts::kCaptionError, FailedCheck::TriggerUnanswered);
    }
    SetStart sent = SendRequest(request, unicastFailText);
    // A returned result means nothing is in flight, so the turn goes back; an empty start keeps it
    // for the awaited answer.
    if (sent.has_value()) {
        replies_.GiveTurn(SetReplies::Sender::Set); // nothing awaits an answer
    }
    return sent;
}

SetStart SetRequest::SendRequest(const DeviceRecord& request, const QString& unicastFailText) {
    // Only a choice from the Monitor List is sent by unicast; a Discovery List device is reached
    // by broadcast.
    const bool unicast = state_.Selection.SelectedInMonitor == kChosenInMonitor;
    // One zero-filled buffer holding the header and then the body.
    std::array<std::uint8_t, kHeaderLength + kMaxSetBodyLength> datagram{};
    const std::string_view mac = FieldText(request.MacText);
    // The header fills the first kHeaderLength bytes; an empty span means the MAC text could not
    // make one, and the failure message names that text.
    if (BuildTargetedRequestHeader(unicast ? kCommandSetUnicast : kCommandSetBroadcast,
                                   state_.Protocol.AgentKey, mac, state_.Reply.SetSequence,
                                   std::span(datagram).first<kHeaderLength>())
            .empty()) {
        return SendFailure(QString(texts::kMacNotValid).arg(Latin1(mac)));
    }
    // Recorded only after the header succeeded, so an unusable MAC leaves no pending MAC behind.
    state_.Pending.WritePendingSetMac(mac);
    const std::span<const std::uint8_t> body =
        BuildSetBody(request, std::span(datagram).subspan(kHeaderLength), state_.Pending);
    // The buffer is sized for the longest body a record can make; a request without its body
    // would still be a set request, so none goes out.
    if (body.empty()) {
        return OperationResult::Failure(ResultKind::LocalFailure, {}, {});
    }
    // The header plus only as many body bytes as were built.
    const std::span<const std::uint8_t> bytes(datagram.data(), kHeaderLength + body.size());

    if (unicast) {
        const int index = state_.Selection.SelectedIndex;
        // Counted as sent before the send is tried.
        MarkRequestSent(state_.MonitorTable, index);
        const std::uint32_t address =
            state_.MonitorTable[static_cast<std::size_t>(index)].IpAddress;
        DatagramSocket* socket = sockets_.UnicastSocket();
        // A missing socket and a nonzero SendTo result both end in the caller's unicast failure
        // text.
        if (socket == nullptr || socket->SendTo(bytes, address, state_.Protocol.AgentPort) != 0) {
            return SendFailure(unicastFailText);
        }
        // The answer is awaited only after a successful send; the same holds on the broadcast
        // path.
        replies_.Expect(Latin1(mac));
        return std::nullopt;
    }
    // A broadcast reaches every monitored device, so all Count() entries are counted.
    MarkAllRequestsSent(state_.MonitorTable, monitor_.Count());
    DatagramSocket* socket = sockets_.BroadcastSocket();
    if (socket == nullptr ||
        socket->SendTo(bytes, kLimitedBroadcast, state_.Protocol.AgentPort) != 0) {
        // The broadcast path uses its own failure text; unicastFailText is not used here.
        return SendFailure(texts::kUdpSetSendError);
    }
    replies_.Expect(Latin1(mac));
    return std::nullopt;
}

} // namespace fenwick
