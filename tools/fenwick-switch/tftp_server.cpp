/*
 * Receives one simulated switch's firmware image over TFTP write requests, and reports what it did
 * instead of touching sockets. Handle is the single entry point: it applies the switch's settings
 * and the deliberate packet loss, then hands the packet to Request, Data, ClientError or, while
 * the switch restarts, Repeat. These share transfer_ (the one upload in progress), dally_ (the
 * endpoint and final block of the last finished upload), counts_ and triggerSeen_. Every reply and
 * note goes into the TftpResult, and every reply passes through Send, where outgoing loss is
 * applied.
 */
#include "tftp_server.h"

#include "codec/text_forms.h"
#include "fnv1a.h"
#include "value_text.h"

#include <algorithm>
#include <cctype>

namespace fenwick::sim {
namespace {

std::string Endpoint(std::uint32_t ip, std::uint16_t port) {
    return AddressText(ip) + ":" + std::to_string(port);
}

// The four-iterator std::equal also compares lengths, so "OCTET" and "Octet" match but "octets"
// does not. Only the mode's characters are lowered, because kOctet is already lower case.
bool IsOctetMode(std::string_view mode) {
    static constexpr std::string_view kOctet = "octet";
    // RFC 1350: the mode may be in any mix of upper and lower case.
    return std::equal(mode.begin(), mode.end(), kOctet.begin(), kOctet.end(), [](char a, char b) {
        return std::tolower(static_cast<unsigned char>(a)) == b;
    });
}

TftpPort AnswerPort(const SwitchSettings& settings) {
    return settings.tftpPort == TftpAnswerPort::Other ? TftpPort::Transfer : TftpPort::Server;
}

} // namespace

// The order matters. A silent switch or one with TFTP off counts nothing. Every other packet is
// counted as received before the loss draw, so dropped packets still appear in the totals. During
// a restart, only a repeat of the final data block gets an answer.
TftpResult TftpServer::Handle(const TftpIncoming& in, const SwitchSettings& settings,
                              SteadyTime now) {
    TftpResult result;
    if (settings.silent || !settings.tftp) {
        return result;
    }
    ++counts_.received;
    if (loss_.Drop(settings.lossPercent)) {
        ++counts_.receivedDropped;
        return result;
    }
    if (settings.restarting) {
        Repeat(in, settings, result);
        return result;
    }
    // A packet too short to hold an opcode becomes 0 and falls to the default branch.
    switch (TftpOpcodeOf(in.bytes).value_or(0)) {
    case std::uint16_t(TftpOpcode::ReadRequest):
    case std::uint16_t(TftpOpcode::WriteRequest):
        // A request belongs on port 69; on a transfer port it is a stray.
        if (in.arrivedOn == TftpPort::Server) {
            Request(in, settings, now, result);
        }
        break;
    case std::uint16_t(TftpOpcode::Data):
        Data(in, settings, now, result);
        break;
    case std::uint16_t(TftpOpcode::Error):
        ClientError(in, result);
        break;
    default:
        // Acknowledgements and unknown opcodes mean nothing to a server that only receives.
        break;
    }
    return result;
}

// Malformed and read requests are refused from port 69. The duplicate check comes before the mode
// check, so a repeated request gets its block-0 acknowledgement again instead of starting a new
// transfer.
void TftpServer::Request(const TftpIncoming& in, const SwitchSettings& settings, SteadyTime now,
                         TftpResult& result) {
    const std::string client = Endpoint(in.source, in.sourcePort);
    const auto request = DecodeTftpRequest(in.bytes);
    if (!request) {
        Refuse(in, TftpPort::Server, kTftpErrorIllegalOperation, "Malformed request", settings,
               result);
        return;
    }
    if (request->opcode == TftpOpcode::ReadRequest) {
        Refuse(in, TftpPort::Server, kTftpErrorIllegalOperation, "Only write requests are served",
               settings, result);
        return;
    }
    // The client did not hear the acknowledgement of its request and asks again.
    if (transfer_ && transfer_->client == in.source && transfer_->clientPort == in.sourcePort &&
        transfer_->lastAcked == 0 && transfer_->fileName == request->fileName) {
        ++counts_.duplicates;
        Send(transfer_->answerFrom, in.source, in.sourcePort, EncodeTftpAck(0), settings, result);
        return;
    }
    if (!IsOctetMode(request->mode)) {
        Refuse(in, AnswerPort(settings), kTftpErrorIllegalOperation, "Only octet mode is served",
               settings, result);
        return;
    }
    const std::string name = Printable(request->fileName);
    // A configured error refuses the request, but any transfer already in progress is left as it
    // is.
    if (settings.tftpError) {
        result.notes.push_back("write request for \"" + name + "\" from " + client +
                               " answered with error " + std::to_string(settings.tftpError->code));
        Send(AnswerPort(settings), in.source, in.sourcePort,
             EncodeTftpError(settings.tftpError->code, settings.tftpError->text), settings, result);
        return;
    }
    // Any other valid write request replaces the current transfer, even one from a different
    // client.
    if (transfer_) {
        result.notes.push_back(
            "the transfer from " + Endpoint(transfer_->client, transfer_->clientPort) +
            " is abandoned after " + std::to_string(transfer_->bytes.size()) + " bytes");
    }
    // The counts start with this request, which was received and kept.
    counts_ = TftpCounts{1, 0, 0, 0, 0};
    // afterTrigger records whether an upgrade trigger was seen since the last accepted request;
    // clearing triggerSeen_ afterwards makes each trigger count for one request only. Resetting
    // dally_ stops the repeats for the previously finished image.
    transfer_ = Transfer{
        in.source, in.sourcePort, AnswerPort(settings), request->fileName, triggerSeen_, now, 0,
        {}};
    triggerSeen_ = false;
    dally_.reset();
    result.notes.push_back(
        "write request for \"" + name + "\" from " + client +
        (transfer_->afterTrigger ? " after an upgrade trigger" : " without an upgrade trigger"));
    Send(transfer_->answerFrom, in.source, in.sourcePort, EncodeTftpAck(0), settings, result);
}

void TftpServer::Data(const TftpIncoming& in, const SwitchSettings& settings, SteadyTime now,
                      TftpResult& result) {
    const auto data = DecodeTftpData(in.bytes);
    if (!transfer_ || !data) {
        return;
    }
    Transfer& t = *transfer_;
    // The stranger gets its error from the port its packet arrived on.
    if (in.source != t.client || in.sourcePort != t.clientPort) {
        // RFC 1350: tell the stranger, leave the transfer alone.
        Refuse(in, in.arrivedOn, kTftpErrorUnknownTransfer, "Unknown transfer ID", settings,
               result);
        return;
    }
    // An oversized block ends the transfer outright rather than being ignored.
    if (data->payload.size() > kTftpBlockSize) {
        result.notes.push_back("the transfer from " + Endpoint(t.client, t.clientPort) +
                               " ends: a block of " + std::to_string(data->payload.size()) +
                               " bytes");
        Refuse(in, t.answerFrom, kTftpErrorIllegalOperation, "Block longer than 512 bytes",
               settings, result);
        transfer_.reset();
        return;
    }
    // Every block number is acknowledged here without being checked or stored, so lastAcked and
    // the image never advance, and the transfer never completes.
    if (settings.tftpForged) {
        // The forger answers from whichever of the two ports the switch does not use; the
        // switch, whose link is gone, takes nothing.
        const TftpPort forgerPort =
            t.answerFrom == TftpPort::Server ? TftpPort::Transfer : TftpPort::Server;
        Send(forgerPort, t.client, t.clientPort, EncodeTftpAck(data->block), settings, result);
        return;
    }
    // A repeat of the last acknowledged block gets the same acknowledgement again. Right after the
    // request this is block 0.
    if (data->block == t.lastAcked) {
        ++counts_.duplicates;
        Send(t.answerFrom, t.client, t.clientPort, EncodeTftpAck(t.lastAcked), settings, result);
        return;
    }
    // Lock-step: anything but the next block or a repeat of the last is not ours to answer.
    // Block numbers wrap after 65535, as RFC 1350 clients that go on past it do.
    if (data->block != static_cast<std::uint16_t>(t.lastAcked + 1)) {
        return;
    }
    // The size is checked before appending, so the stored image never exceeds kMaxImageBytes.
    if (t.bytes.size() + data->payload.size() > kMaxImageBytes) {
        result.notes.push_back("the transfer from " + Endpoint(t.client, t.clientPort) +
                               " ends: the image passes " + std::to_string(kMaxImageBytes) +
                               " bytes");
        Refuse(in, t.answerFrom, kTftpErrorDiskFull, "Image too large", settings, result);
        transfer_.reset();
        return;
    }
    t.bytes.insert(t.bytes.end(), data->payload.begin(), data->payload.end());
    t.lastAcked = data->block;
    Send(t.answerFrom, t.client, t.clientPort, EncodeTftpAck(t.lastAcked), settings, result);
    // A block shorter than 512 bytes, including an empty one, ends the file, and its
    // acknowledgement is queued first. For example, a 1000-byte image arrives as block 1 (512
    // bytes) and block 2 (488 bytes), and the transfer completes after acknowledgement 2.
    if (data->payload.size() < kTftpBlockSize) {
        Complete(settings, now, result);
    }
}

// The note reads t.bytes and t.fileName before they are moved into image_, so that order must
// stay. dally_ keeps only the endpoint and final block that Repeat needs. The completed flag tells
// the caller to start the restart.
void TftpServer::Complete(const SwitchSettings& settings, SteadyTime now, TftpResult& result) {
    Transfer& t = *transfer_;
    const auto elapsed = now - t.started;
    result.notes.push_back(
        "received \"" + Printable(t.fileName) + "\" from " + Endpoint(t.client, t.clientPort) +
        ": " + std::to_string(t.bytes.size()) + " bytes, fnv1a-64 " + Fnv1a64Text(t.bytes) +
        ", in " +
        std::to_string(std::chrono::duration_cast<std::chrono::milliseconds>(elapsed).count()) +
        " ms; lost on purpose " + std::to_string(counts_.receivedDropped) + " received and " +
        std::to_string(counts_.sentDropped) + " sent; restarting for " +
        std::to_string(settings.restartSeconds) + " s");
    dally_ = Dally{t.client, t.clientPort, t.answerFrom, t.lastAcked};
    image_ = ReceivedImage{std::move(t.bytes), std::move(t.fileName), t.client,
                           t.clientPort,       t.afterTrigger,        elapsed};
    transfer_.reset();
    result.completed = true;
}

// Errors from anyone but the current client are ignored. An error packet that cannot be decoded is
// reported as code 0 with empty text.
void TftpServer::ClientError(const TftpIncoming& in, TftpResult& result) {
    if (!transfer_ || in.source != transfer_->client || in.sourcePort != transfer_->clientPort) {
        return;
    }
    const auto error = DecodeTftpError(in.bytes);
    result.notes.push_back("the client " + Endpoint(in.source, in.sourcePort) +
                           " ends its transfer: error " + std::to_string(error ? error->code : 0) +
                           " \"" + Printable(error ? error->text : std::string()) + "\"");
    transfer_.reset();
}

// During a restart, this re-acknowledges only the final block from the client that sent it.
// Everything else gets no answer.
void TftpServer::Repeat(const TftpIncoming& in, const SwitchSettings& settings,
                        TftpResult& result) {
    const auto data = DecodeTftpData(in.bytes);
    if (dally_ && data && data->block == dally_->block && in.source == dally_->client &&
        in.sourcePort == dally_->clientPort) {
        ++counts_.duplicates;
        Send(dally_->answerFrom, in.source, in.sourcePort, EncodeTftpAck(dally_->block), settings,
             result);
    }
}

// The note is recorded even when loss drops the error packet itself.
void TftpServer::Refuse(const TftpIncoming& in, TftpPort from, std::uint16_t code,
                        const std::string& text, const SwitchSettings& settings,
                        TftpResult& result) {
    result.notes.push_back("error " + std::to_string(code) + " \"" + text + "\" to " +
                           Endpoint(in.source, in.sourcePort));
    Send(from, in.source, in.sourcePort, EncodeTftpError(code, text), settings, result);
}

// Every reply is counted as sent before the loss draw, and dropped replies are also counted in
// sentDropped. A dropped reply simply never reaches result.packets.
void TftpServer::Send(TftpPort from, std::uint32_t destination, std::uint16_t port,
                      std::vector<std::uint8_t> bytes, const SwitchSettings& settings,
                      TftpResult& result) {
    ++counts_.sent;
    if (loss_.Drop(settings.lossPercent)) {
        ++counts_.sentDropped;
        return;
    }
    result.packets.push_back({from, destination, port, std::move(bytes)});
}

// An upload in progress takes precedence. dally_ stays set after a completed upload until the next
// accepted request, so the text stays "restarting" until then.
std::string TftpServer::StateText() const {
    if (transfer_) {
        return "receiving " + std::to_string(transfer_->bytes.size()) + " bytes from " +
               Endpoint(transfer_->client, transfer_->clientPort);
    }
    return dally_ ? "restarting" : "idle";
}

} // namespace fenwick::sim
