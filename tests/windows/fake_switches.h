// Switches on the window rig's in-memory network that answer as agents do: a discovery or a
// poll with their information (or in loader mode), an upgrade trigger with its
// acknowledgement, and the image's transfer block by block. The tests run the manual clock
// through them, so that an upgrade goes from "Start" to its result without real time.
#pragma once

#include "codec/record_builders.h"
#include "codec/text_forms.h"
#include "core/support/latin1.h"
#include "support/manual_clock.h"
#include "support/memory_network.h"
#include "window_rig.h"

#include <QString>
#include <array>
#include <optional>
#include <string>
#include <vector>

namespace fenwick::testing {

struct FakeSwitch {
    std::array<std::uint8_t, 6> mac{};
    std::uint32_t ip = 0;
    std::string systemName;
    std::uint16_t protocolVersion = kProtocolVersion;
    std::uint16_t interfaceVersion = 1;
    bool loader = false;
    bool answersTrigger = true;
    std::string tftpError;           // not empty: the write request is refused with this text
    std::vector<std::uint8_t> image; // what the transfer wrote, each block once

    // The n-th switch of the rig's subnet, 10.77.1.n, with the MAC address 000a5b0100nn.
    static FakeSwitch Numbered(int n) {
        FakeSwitch device;
        device.mac = {0x00, 0x0a, 0x5b, 0x01, 0x00, static_cast<std::uint8_t>(n)};
        device.ip = 0x0A4D0100u + static_cast<std::uint32_t>(n);
        device.systemName = "switch-" + std::to_string(n);
        return device;
    }

    QString MacText() const { return Latin1(fenwick::MacText(mac)); }
    QString IpText() const { return Latin1(AddressText(ip)); }

    // Its answer to a request with `code`, carrying `sequence`.
    Bytes Answer(std::uint16_t code, std::uint16_t sequence = 0) const {
        PacketHeader header;
        header.ProtocolVersion = protocolVersion;
        header.Direction = kDirectionReply;
        header.Mac = mac;
        header.InterfaceVersion = interfaceVersion;
        header.CommandCode = code;
        header.AgentKey = kRigAgentKey;
        header.Sequence = sequence;
        Bytes body;
        AppendText(body, 1, "ES-8");
        AppendText(body, 2, systemName);
        AppendText(body, 3, "rack");
        AppendAddress(body, 5, 0xFFFF0000);
        AppendAddress(body, 6, 0x0A4D00FE);
        AppendAddress(body, 7, 0x0A4D00FE);
        return Datagram(header, body);
    }
};

class FakeSwitches {
public:
    FakeSwitches(MemoryNetwork& network, ManualClock& clock) : network_(network), clock_(clock) {}

    std::vector<FakeSwitch> switches;

    // Each switch answers a discovery as if one had just been sent.
    void AnswerDiscovery() {
        for (const FakeSwitch& device : switches) {
            network_.Deliver(kRigBasePort,
                             device.Answer(device.loader ? kCommandLoaderMode : kCommandDeviceInfo),
                             device.ip);
        }
    }

    // Runs the manual clock `milliseconds` on, the switches answering whatever is sent meanwhile.
    void Run(std::int64_t milliseconds) {
        const std::int64_t until = clock_.Now() + milliseconds;
        Answer();
        while (clock_.FireNext(until)) {
            Answer();
        }
    }

    // The switches answer every datagram sent since they last looked, and what follows.
    void Answer() {
        while (seen_ < network_.sent.size()) {
            AnswerUpTo(network_.sent.size());
        }
    }

    // The switches answer what was sent before they looked, and no more: what the manager sends
    // meanwhile waits for the next round, as a datagram waits for the event loop's next turn.
    void AnswerRound() { AnswerUpTo(network_.sent.size()); }

private:
    void AnswerUpTo(std::size_t end) {
        while (seen_ < end) {
            const MemoryNetwork::Sent sent = network_.sent[seen_++];
            if (sent.port == kRigBasePort + 2) {
                AnswerRequest(sent);
            } else {
                for (FakeSwitch& device : switches) {
                    if (device.ip == sent.address) {
                        AnswerTftp(device, sent);
                    }
                }
            }
        }
    }

    void AnswerRequest(const MemoryNetwork::Sent& sent) {
        const PacketHeader header = DecodeHeader(sent.bytes);
        if (header.CommandCode == kCommandDiscovery) {
            AnswerDiscovery();
            return;
        }
        for (const FakeSwitch& device : switches) {
            // A poll is answered to the port it came from, as the agents answer it.
            if (header.CommandCode == kCommandPoll && sent.address == device.ip) {
                network_.Deliver(sent.fromPort, device.Answer(kCommandDeviceInfo, header.Sequence),
                                 device.ip);
            }
            if (header.CommandCode == kCommandUpgradeTrigger && header.Mac == device.mac &&
                device.answersTrigger) {
                network_.Deliver(kRigBasePort,
                                 device.Answer(kCommandUpgradeTriggerReply, header.Sequence),
                                 device.ip);
            }
        }
    }

    // The switch's side of a transfer: it acknowledges the write request and every block, from
    // a port of its own, to the port they came from.
    void AnswerTftp(FakeSwitch& device, const MemoryNetwork::Sent& sent) {
        if (sent.bytes.size() < 4) {
            return;
        }
        const int opcode = sent.bytes[1];
        std::uint16_t block = 0;
        if (opcode == 2 && !device.tftpError.empty()) {
            Bytes error{0, 5, 0, 3};
            error.insert(error.end(), device.tftpError.begin(), device.tftpError.end());
            error.push_back(0);
            network_.Deliver(sent.fromPort, error, device.ip, kDeviceTftpPort);
            return;
        }
        if (opcode == 3) {
            block = static_cast<std::uint16_t>(sent.bytes[2] << 8 | sent.bytes[3]);
            // A block sent again is acknowledged again but written once.
            if (device.image.size() == std::size_t{block - 1u} * 512) {
                device.image.insert(device.image.end(), sent.bytes.begin() + 4, sent.bytes.end());
            }
        } else if (opcode == 2) {
            device.image.clear(); // a new transfer
        } else {
            return;
        }
        network_.Deliver(
            sent.fromPort,
            {0, 4, static_cast<std::uint8_t>(block >> 8), static_cast<std::uint8_t>(block)},
            device.ip, kDeviceTftpPort);
    }

    static constexpr std::uint16_t kDeviceTftpPort = 50069;

    MemoryNetwork& network_;
    ManualClock& clock_;
    std::size_t seen_ = 0;
};

} // namespace fenwick::testing
