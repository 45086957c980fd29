/*
 * Runs every simulated switch on one thread. ppoll waits on the signal descriptor, the agent
 * socket, the two TFTP sockets, and the control listener with its clients, and the loop then
 * serves whatever became readable. Requests go to the agents that SwitchSet routes them to. Their
 * replies leave at once or, when the switch has an answer delay, wait in lateAnswers_ keyed by
 * their due time. Control lines run as commands against the same switches and TrapTraffic. After
 * every wake the loop ends finished restarts and sends due storm traps and late answers. The poll
 * timeout is the earliest of those wake times.
 */
#include "switch_runner.h"

#include "codec/packet_header.h"
#include "codec/text_forms.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <poll.h>
#include <vector>

namespace fenwick::sim {
namespace {

// Storm traps handed to the socket per round; the loop looks at requests between rounds.
inline constexpr std::size_t kStormRound = 256;

// How long poll may wait: until `wake`, or without limit when there is none.
const timespec* PollTimeout(std::optional<SteadyTime> wake, timespec& room) {
    // With nothing scheduled, the null timeout makes ppoll wait until a descriptor is ready.
    if (!wake) {
        return nullptr;
    }
    // A wake time already past is clamped to zero, so ppoll returns at once instead of getting a
    // negative time.
    const auto left = std::max(std::chrono::nanoseconds(*wake - std::chrono::steady_clock::now()),
                               std::chrono::nanoseconds(0));
    // For example, 1.5 s left gives tv_sec 1 and tv_nsec 500000000.
    room.tv_sec = static_cast<time_t>(left.count() / 1'000'000'000);
    room.tv_nsec = static_cast<long>(left.count() % 1'000'000'000);
    return &room;
}

// Reads every datagram waiting on `socket` and hands each to `serve`.
template <typename Serve> void Drain(AgentSocket& socket, const char* what, Serve serve) {
    ReceivedDatagram datagram;
    for (;;) {
        // A result of 0 means nothing more is waiting. A negative result is logged and ends this
        // drain until the next poll.
        const int got = socket.Receive(datagram);
        if (got == 0) {
            return;
        }
        if (got < 0) {
            std::fprintf(stderr, "fenwick-switch: %s: %s\n", what, std::strerror(errno));
            return;
        }
        serve(datagram);
    }
}

} // namespace

// Returns 0 when the signal descriptor fires and 1 when ppoll fails. An EINTR just starts the
// round again.
int SwitchRunner::Run() {
    for (;;) {
        // Rebuilt every round because clients come and go. Entries 0 to 3 are fixed, the listener
        // is at 4 when there is one, and the clients follow in list order.
        std::vector<pollfd> watched;
        watched.push_back({signals_.Get(), POLLIN, 0});
        watched.push_back({socket_.Fd(), POLLIN, 0});
        watched.push_back({tftp_.server.Fd(), POLLIN, 0});
        watched.push_back({tftp_.transfer.Fd(), POLLIN, 0});
        if (control_) {
            watched.push_back({control_->Fd(), POLLIN, 0});
        }
        for (const ControlConnection& client : clients_) {
            watched.push_back({client.Fd(), POLLIN, 0});
        }
        timespec room{};
        if (ppoll(watched.data(), watched.size(), PollTimeout(NextWake(), room), nullptr) < 0) {
            if (errno == EINTR) {
                continue;
            }
            std::fprintf(stderr, "fenwick-switch: poll: %s\n", std::strerror(errno));
            return 1;
        }
        // A signal ends the loop before anything else from this round is served.
        if (watched[0].revents != 0) {
            return 0;
        }
        if (watched[1].revents != 0) {
            ServeRequests();
        }
        if (watched[2].revents != 0) {
            ServeTftp(tftp_.server, TftpPort::Server);
        }
        if (watched[3].revents != 0) {
            ServeTftp(tftp_.transfer, TftpPort::Transfer);
        }
        const std::size_t controlIndex = 4;
        // Clients first, then new ones: `watched` lists the clients that existed before.
        std::size_t index = control_ ? controlIndex + 1 : controlIndex;
        for (auto client = clients_.begin(); client != clients_.end(); ++index) {
            // The iterator moves on before a possible erase, so the loop never touches the erased
            // element.
            const auto current = client++;
            if (watched[index].revents != 0) {
                ServeClient(*current);
                // A client whose descriptor is negative after being served has closed and is
                // dropped.
                if (current->Fd() < 0) {
                    clients_.erase(current);
                }
            }
        }
        // New clients are accepted only after the loop above, because `watched` holds no entries
        // for them.
        if (control_ && watched[controlIndex].revents != 0) {
            AcceptClients();
        }
        // These three run on every wake, including a timeout with no ready descriptor.
        FinishRestarts();
        SendDueTraps();
        SendDueAnswers();
    }
}

// The earliest of the storm's next trap, the first late answer (lateAnswers_ keeps its earliest
// entry at begin), and any switch's restart end.
std::optional<SteadyTime> SwitchRunner::NextWake() const {
    std::optional<SteadyTime> wake = traffic_.NextWake();
    if (!lateAnswers_.empty() && (!wake || lateAnswers_.begin()->first < *wake)) {
        wake = lateAnswers_.begin()->first;
    }
    for (const Agent& agent : switches_.Agents()) {
        if (const auto end = agent.RestartEnds(); end && (!wake || *end < *wake)) {
            wake = end;
        }
    }
    return wake;
}

void SwitchRunner::FinishRestarts() {
    const SteadyTime now = std::chrono::steady_clock::now();
    for (Agent& agent : switches_.Agents()) {
        if (agent.FinishRestart(now)) {
            std::fprintf(stderr, "fenwick-switch: switch %s is back after its restart\n",
                         AddressText(agent.Settings().ip).c_str());
        }
    }
}

void SwitchRunner::ServeTftp(AgentSocket& socket, TftpPort arrivedOn) {
    Drain(socket, "tftp receive",
          [this, arrivedOn](const ReceivedDatagram& datagram) { ServeTftp(datagram, arrivedOn); });
}

void SwitchRunner::ServeTftp(const ReceivedDatagram& datagram, TftpPort arrivedOn) {
    // A TFTP transfer is between two addresses: a broadcast reaches no switch.
    Agent* agent = switches_.FindByAddress(datagram.destination);
    // A datagram sent to an address no switch holds is dropped without a log line.
    if (agent == nullptr) {
        return;
    }
    // The address is taken before HandleTftp runs, so any notes and packets are tagged with the
    // address the datagram reached.
    const std::uint32_t ip = agent->Settings().ip;
    const TftpResult result =
        agent->HandleTftp({datagram.bytes, datagram.source, datagram.sourcePort, arrivedOn},
                          std::chrono::steady_clock::now());
    for (const std::string& note : result.notes) {
        std::fprintf(stderr, "fenwick-switch: tftp %s: %s\n", AddressText(ip).c_str(),
                     note.c_str());
    }
    for (const TftpOutgoing& packet : result.packets) {
        // Each packet leaves from the socket it names. Its source address is the switch's address,
        // which the switch uses on both TFTP ports.
        AgentSocket& from = packet.from == TftpPort::Server ? tftp_.server : tftp_.transfer;
        const OutgoingDatagram out{ip, packet.destination, packet.port, packet.bytes};
        std::string error;
        // With a single datagram, any nonzero failure count means this packet was not sent.
        if (from.SendAll(std::span(&out, 1), error) != 0) {
            std::fprintf(stderr, "fenwick-switch: tftp %s: %s\n", AddressText(ip).c_str(),
                         error.c_str());
        }
    }
}

// At most kStormRound traps go out per call, so a big storm returns to ppoll between rounds and
// requests still get served.
void SwitchRunner::SendDueTraps() {
    const std::vector<OutgoingDatagram> traps = traffic_.TakeDueTraps(switches_, kStormRound);
    if (traps.empty()) {
        return;
    }
    std::string error;
    const std::size_t failed = socket_.SendAll(traps, error);
    // These counts are kept apart from the traps that commands send, which Send counts.
    traffic_.CountStormTraps(traps.size(), failed);
    // One line per storm is enough; stats has the count.
    if (failed > 0 && !stormFailureTold_) {
        std::fprintf(stderr, "fenwick-switch: storm: %s\n", error.c_str());
        stormFailureTold_ = true;
    }
}

// Everything due by `now` goes out in one SendAll. Equal due times leave in the order the map
// keeps them.
void SwitchRunner::SendDueAnswers() {
    const SteadyTime now = std::chrono::steady_clock::now();
    std::vector<OutgoingDatagram> due;
    std::vector<std::size_t> senders;
    while (!lateAnswers_.empty() && lateAnswers_.begin()->first <= now) {
        due.push_back(std::move(lateAnswers_.begin()->second.reply));
        senders.push_back(lateAnswers_.begin()->second.agent);
        lateAnswers_.erase(lateAnswers_.begin());
    }
    std::string error;
    if (!due.empty() && !Send(due, error)) {
        std::fprintf(stderr, "fenwick-switch: %s\n", error.c_str());
    }
    // Only once they are out, so that a count of 0 means none can still arrive.
    for (const std::size_t sender : senders) {
        // Switches are found by index, so this relies on Agents() keeping its order while answers
        // are held.
        switches_.Agents()[sender].AnswerLeft();
    }
}

void SwitchRunner::ServeRequests() {
    Drain(socket_, "receive", [this](const ReceivedDatagram& request) { Serve(request); });
}

// A request may reach several agents, for example a broadcast. Each agent handles it in turn, and
// the replies are then sent together.
void SwitchRunner::Serve(const ReceivedDatagram& request) {
    const Delivery delivery = switches_.Route(request.destination);
    // Events are kept here and handled only after the replies are sent, because an address change
    // may remove the address a reply leaves from.
    struct Answered {
        std::size_t agent;
        AgentEvent event;
        std::uint32_t previousIp;
    };
    std::vector<OutgoingDatagram> replies;
    std::vector<Answered> answered;
    for (const std::size_t index : delivery.agents) {
        Agent& agent = switches_.Agents()[index];
        // The answer leaves from the address the request found the switch at, even when the
        // request gave it a new one.
        const std::uint32_t previousIp = agent.Settings().ip;
        AgentAnswer answer = agent.Handle(request.bytes, delivery.reception);
        // An agent that gives no reply still records its event.
        if (!answer.reply.empty()) {
            OutgoingDatagram reply{previousIp, request.source, request.sourcePort,
                                   std::move(answer.reply)};
            if (const std::uint32_t delay = agent.Settings().answerDelayMs; delay != 0) {
                // Each HoldAnswer is matched by one AnswerLeft in SendDueAnswers. A delay of 250
                // ms puts the reply at now plus 250 ms.
                agent.HoldAnswer();
                lateAnswers_.emplace(std::chrono::steady_clock::now() +
                                         std::chrono::milliseconds(delay),
                                     LateAnswer{index, std::move(reply)});
            } else {
                replies.push_back(std::move(reply));
            }
        }
        answered.push_back({index, answer.event, previousIp});
    }
    // The count printed covers only the replies sent now, not the ones held back.
    if (verbose_) {
        std::fprintf(stderr, "fenwick-switch: code %u from %s:%u to %s: %zu answers\n",
                     DecodeHeader(request.bytes).CommandCode, AddressText(request.source).c_str(),
                     request.sourcePort, AddressText(request.destination).c_str(), replies.size());
    }
    std::string error;
    if (!Send(replies, error)) {
        std::fprintf(stderr, "fenwick-switch: %s\n", error.c_str());
    }
    for (const Answered& a : answered) {
        AfterAnswer(switches_.Agents()[a.agent], a.event, a.previousIp);
    }
}

// Reacts to what a request changed. It logs the change and, for a new address, updates the
// interface addresses when addresses_ is set.
void SwitchRunner::AfterAnswer(const Agent& agent, AgentEvent event, std::uint32_t previousIp) {
    const std::string mac = MacText(agent.Settings().mac);
    switch (event) {
    case AgentEvent::None:
        return;
    case AgentEvent::AddressChanged: {
        const std::uint32_t ip = agent.Settings().ip;
        std::fprintf(stderr, "fenwick-switch: switch %s moves from %s to %s\n", mac.c_str(),
                     AddressText(previousIp).c_str(), AddressText(ip).c_str());
        if (!addresses_) {
            std::fprintf(stderr, "fenwick-switch: without --interface the address stays\n");
            return;
        }
        std::string error;
        // The new address is added before the old one is removed. A failed add is logged, and the
        // old address is then still removed when no switch uses it.
        if (addresses_->Add(ip, error) != 0) {
            std::fprintf(stderr, "fenwick-switch: %s\n", error.c_str());
        }
        // Another switch may have taken the old address meanwhile; it keeps it then.
        if (switches_.FindByAddress(previousIp) == nullptr &&
            addresses_->Remove(previousIp, error) != 0) {
            std::fprintf(stderr, "fenwick-switch: %s\n", error.c_str());
        }
        return;
    }
    case AgentEvent::UpgradeTriggered:
        // The agent has told its TFTP server, which notes it with the next write request.
        std::fprintf(stderr, "fenwick-switch: upgrade triggered on %s (%s)\n",
                     AddressText(agent.Settings().ip).c_str(), mac.c_str());
        return;
    }
}

// Accepts every waiting connection, until Accept gives an empty descriptor.
void SwitchRunner::AcceptClients() {
    for (;;) {
        UniqueFd fd = control_->Accept();
        if (!fd) {
            return;
        }
        clients_.emplace_back(std::move(fd));
    }
}

// Waiting means the line is not complete yet. Broken gets an error answer without running
// anything.
void SwitchRunner::ServeClient(ControlConnection& client) {
    switch (client.Read()) {
    case ControlConnection::State::Waiting:
        return;
    case ControlConnection::State::Broken:
        client.Answer(FormatControlAnswer(false, "unreadable command"));
        return;
    case ControlConnection::State::Complete:
        break;
    }
    // When this command starts a storm, the flag is cleared so that the new storm can log its own
    // first send failure.
    const bool stormBefore = traffic_.StormRunning();
    ControlResult result = RunControlCommand(client.Line(), switches_, traffic_);
    if (!stormBefore && traffic_.StormRunning()) {
        stormFailureTold_ = false;
    }
    std::string error;
    // Every datagram a command sends is a trap.
    if (!Send(result.datagrams, error, true)) {
        result.ok = false;
        result.text = error;
    }
    if (verbose_) {
        std::fprintf(stderr, "fenwick-switch: control \"%.*s\": %s\n",
                     static_cast<int>(client.Line().size()), client.Line().data(),
                     result.ok ? "ok" : result.text.c_str());
    }
    client.Answer(FormatControlAnswer(result.ok, result.text));
}

// Returns true only when every datagram was sent. `error` holds SendAll's text, and when 3 fail, "
// (and 2 more)" is added to it. The trap counts change only when `traps` is set.
bool SwitchRunner::Send(const std::vector<OutgoingDatagram>& datagrams, std::string& error,
                        bool traps) {
    if (datagrams.empty()) {
        return true;
    }
    const std::size_t failed = socket_.SendAll(datagrams, error);
    if (traps) {
        traffic_.CountTraps(datagrams.size(), failed);
    }
    if (failed > 1) {
        error += " (and " + std::to_string(failed - 1) + " more)";
    }
    return failed == 0;
}

} // namespace fenwick::sim
