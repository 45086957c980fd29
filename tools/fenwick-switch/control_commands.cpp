/*
 * Runs one line of the simulator's control protocol. The first word picks an entry in a table
 * built once, and that entry gets the rest of the line, the switch set and the trap traffic.
 * Setting commands resolve their target, either one address or "all", through ForEachAgent and
 * change settings only after both the value and the target are accepted. Query commands return
 * text. Trap commands put finished datagrams into the result for the caller to send. Every outcome
 * is a ControlResult: ok with text, or failed with a reason.
 */
#include "control_commands.h"

#include "codec/text_forms.h"
#include "fnv1a.h"
#include "settings_file.h"
#include "trap_traffic.h"
#include "value_text.h"

#include <chrono>
#include <fstream>
#include <functional>
#include <optional>

namespace fenwick::sim {
namespace {

// Brace order is ok flag, text, datagrams; a failure carries its reason as the text and sends
// nothing.
ControlResult Fail(std::string reason) {
    return {false, std::move(reason), {}};
}

ControlResult Done(std::string text = {}) {
    return {true, std::move(text), {}};
}

// The switches a command names: one address, or "all".
std::vector<Agent*> Select(std::string_view target, SwitchSet& switches, std::string& error) {
    // On error the list comes back empty, but "all" over a set with no switches is empty too, so
    // callers must test `error`, not emptiness.
    std::vector<Agent*> selected;
    if (target == "all") {
        for (Agent& agent : switches.Agents()) {
            selected.push_back(&agent);
        }
        return selected;
    }
    // Any target other than "all" must parse as an address; a well-formed address with no switch
    // behind it gets its own message.
    const auto ip = ParseAddress(target);
    if (!ip) {
        error = "expected a switch address or all, not \"" + std::string(target) + "\"";
        return selected;
    }
    Agent* agent = switches.FindByAddress(*ip);
    if (agent == nullptr) {
        error = "no switch at " + AddressText(*ip);
        return selected;
    }
    selected.push_back(agent);
    return selected;
}

// "IP|all VALUE": parses VALUE with `parse` and hands it to `apply` for each switch named.
template <typename T>
ControlResult ForEachAgent(std::string_view arguments, SwitchSet& switches,
                           const std::function<std::optional<T>(std::string_view)>& parse,
                           const std::string& expected,
                           const std::function<void(Agent&, T)>& apply) {
    std::string_view valueText;
    const std::string_view target = FirstWord(arguments, valueText);
    // The value is parsed before the target is resolved, so a bad value fails even when the
    // address matches no switch.
    const std::optional<T> value = parse(valueText);
    if (target.empty() || !value) {
        return Fail("expected IP|all " + expected);
    }
    std::string error;
    const std::vector<Agent*> selected = Select(target, switches, error);
    if (!error.empty()) {
        return Fail(error);
    }
    // Nothing is applied until both value and target are accepted, so a failed command leaves
    // every switch unchanged.
    for (Agent* agent : selected) {
        apply(*agent, *value);
    }
    return Done();
}

// The same for commands that change settings alone.
template <typename T>
ControlResult ForEachSelected(std::string_view arguments, SwitchSet& switches,
                              const std::function<std::optional<T>(std::string_view)>& parse,
                              const std::string& expected,
                              const std::function<void(SwitchSettings&, T)>& apply) {
    // Wraps `apply` so that it sees only the settings of each selected agent.
    return ForEachAgent<T>(arguments, switches, parse, expected,
                           [&apply](Agent& agent, T value) { apply(agent.Settings(), value); });
}

struct LossRequest {
    std::uint32_t percent = 0;
    std::uint32_t seed = 1;
};

// "PERCENT [SEED]".
std::optional<LossRequest> ParseLoss(std::string_view text) {
    std::string_view seedText;
    // "30" gives percent 30 and seed 1; "30 7" gives seed 7; a percent over kMaxLossPercent fails
    // the whole request.
    const auto percent = ParseNumber(FirstWord(text, seedText), kMaxLossPercent);
    const auto seed =
        seedText.empty() ? std::optional<std::uint32_t>(1) : ParseNumber(seedText, 0xFFFFFFFF);
    if (!percent || !seed) {
        return std::nullopt;
    }
    return LossRequest{*percent, *seed};
}

// Loss starts afresh from its seed, so that a test that sends the same packets loses the same.
ControlResult Loss(std::string_view arguments, SwitchSet& switches) {
    return ForEachAgent<LossRequest>(arguments, switches, ParseLoss, "PERCENT [SEED]",
                                     [](Agent& agent, LossRequest loss) {
                                         // The seed is stored in the settings as well as given to
                                         // the TFTP server, which the Agent constructor seeds from
                                         // settings.lossSeed, so the two agree.
                                         agent.Settings().lossPercent = loss.percent;
                                         agent.Settings().lossSeed = loss.seed;
                                         agent.Tftp().SeedLoss(loss.seed);
                                     });
}

// "IP [PATH]": what the switch's TFTP server holds, and the image's bytes written to PATH.
ControlResult Image(std::string_view arguments, SwitchSet& switches) {
    std::string_view path;
    const auto ip = ParseAddress(FirstWord(arguments, path));
    if (!ip) {
        return Fail("expected image IP [PATH]");
    }
    const Agent* agent = switches.FindByAddress(*ip);
    if (agent == nullptr) {
        return Fail("no switch at " + AddressText(*ip));
    }
    const TftpServer& server = agent->Tftp();
    const auto& image = server.Image();
    // The file is written only when a PATH follows; asking for one from a switch without an image
    // fails instead of writing an empty file.
    if (!path.empty()) {
        if (!image) {
            return Fail("switch " + AddressText(*ip) + " has received no image");
        }
        // Truncation keeps a shorter image from leaving the tail of an earlier, longer file.
        std::ofstream file(std::string(path), std::ios::binary | std::ios::trunc);
        file.write(reinterpret_cast<const char*>(image->bytes.data()),
                   static_cast<std::streamsize>(image->bytes.size()));
        // A stream that failed to open also fails the write and the flush, so this one check
        // covers both.
        if (!file.flush()) {
            return Fail("cannot write " + std::string(path));
        }
    }
    std::string text;
    // One field per line; the elapsed time is converted to whole microseconds.
    if (image) {
        text = "image " + std::to_string(image->bytes.size()) + " bytes fnv1a-64 " +
               Fnv1a64Text(image->bytes) + "\nname " + Printable(image->fileName) + "\nclient " +
               AddressText(image->client) + ":" + std::to_string(image->clientPort) + "\ntrigger " +
               (image->afterTrigger ? "yes" : "no") + "\nelapsed-us " +
               std::to_string(
                   std::chrono::duration_cast<std::chrono::microseconds>(image->elapsed).count());
    } else {
        text = "image none";
    }
    const TftpCounts& counts = server.Counts();
    // While the settings mark the switch as restarting, that replaces the server's own state text.
    text += "\nstate " +
            (agent->Settings().restarting ? std::string("restarting") : server.StateText()) +
            "\nreceived " + std::to_string(counts.received) + " lost " +
            std::to_string(counts.receivedDropped) + "\nsent " + std::to_string(counts.sent) +
            " lost " + std::to_string(counts.sentDropped) + "\nduplicates " +
            std::to_string(counts.duplicates);
    return Done(text);
}

// "IP": how many of the switch's replies the answer delay still holds back.
ControlResult LateAnswers(std::string_view arguments, SwitchSet& switches) {
    std::string_view rest;
    const auto ip = ParseAddress(FirstWord(arguments, rest));
    // Unlike Image, extra words after the address are rejected.
    if (!ip || !rest.empty()) {
        return Fail("expected late-answers IP");
    }
    const Agent* agent = switches.FindByAddress(*ip);
    if (agent == nullptr) {
        return Fail("no switch at " + AddressText(*ip));
    }
    return Done("late-answers " + std::to_string(agent->HeldAnswers()));
}

// The text is everything after the address and may be empty; the datagram is built here but sent
// by the caller, aimed with the set's base port.
ControlResult Trap(std::string_view arguments, SwitchSet& switches) {
    std::string_view text;
    const std::string_view target = FirstWord(arguments, text);
    const auto ip = ParseAddress(target);
    if (!ip) {
        return Fail("expected trap IP TEXT");
    }
    const Agent* agent = switches.FindByAddress(*ip);
    if (agent == nullptr) {
        return Fail("no switch at " + AddressText(*ip));
    }
    // A non-empty refusal means this switch's settings forbid the trap, and the command fails with
    // that reason.
    if (const std::string refusal = TrapRefusal(agent->Settings()); !refusal.empty()) {
        return Fail(refusal);
    }
    ControlResult result = Done("1 trap");
    result.datagrams.push_back(TrapDatagram(*agent, text, switches.BasePort()));
    return result;
}

// The whole argument is the trap text, as there is no target word.
ControlResult TrapAll(std::string_view text, SwitchSet& switches) {
    ControlResult result = Done();
    for (const Agent& agent : switches.Agents()) {
        // Refusing switches are skipped without failing; with three switches and one refusing, the
        // reply reads "2 traps".
        if (TrapRefusal(agent.Settings()).empty()) {
            result.datagrams.push_back(TrapDatagram(agent, text, switches.BasePort()));
        }
    }
    result.text = std::to_string(result.datagrams.size()) + " traps";
    return result;
}

// "RATE SECONDS [TEXT]": RATE traps a second in all, for SECONDS; TEXT defaults to "storm".
ControlResult TrapRate(std::string_view arguments, SwitchSet& switches, TrapTraffic& traffic) {
    std::string_view rest;
    const auto rate = ParseNumber(FirstWord(arguments, rest), kMaxTrapRate);
    std::string_view text;
    const auto seconds = ParseNumber(FirstWord(rest, text), kMaxStormSeconds);
    // Zero is rejected separately from the parse bounds: "trap-rate 50 10 hello" gives rate 50, 10
    // seconds and text "hello".
    if (!rate || !seconds || *rate == 0 || *seconds == 0) {
        return Fail("expected trap-rate RATE SECONDS [TEXT], RATE 1.." +
                    std::to_string(kMaxTrapRate) + " traps a second, SECONDS 1.." +
                    std::to_string(kMaxStormSeconds));
    }
    // Long text is refused before the storm starts, so a rejected request changes no traffic.
    if (text.size() > kMaxStormText) {
        return Fail("the text may have at most " + std::to_string(kMaxStormText) + " characters");
    }
    const StormPlan plan{*rate, *seconds, text.empty() ? std::string("storm") : std::string(text)};
    if (const std::string refusal = traffic.StartStorm(plan, switches); !refusal.empty()) {
        return Fail(refusal);
    }
    // The product is widened to 64 bits so that a large rate times many seconds cannot wrap in
    // 32-bit arithmetic; 50 times 10 prints "storm of 500 traps".
    return Done("storm of " + std::to_string(std::uint64_t{*rate} * *seconds) + " traps at " +
                std::to_string(*rate) + "/s for " + std::to_string(*seconds) + " s");
}

// Shares the storm's text limit; an empty text becomes "burst", and the count counts only what
// Burst returned.
ControlResult TrapBurst(std::string_view text, SwitchSet& switches) {
    if (text.size() > kMaxStormText) {
        return Fail("the text may have at most " + std::to_string(kMaxStormText) + " characters");
    }
    ControlResult result = Done();
    result.datagrams = TrapTraffic::Burst(switches, text.empty() ? "burst" : text);
    result.text = std::to_string(result.datagrams.size()) + " traps";
    return result;
}

// Blocks are joined with a newline between them.
ControlResult List(SwitchSet& switches) {
    std::string text;
    for (const Agent& agent : switches.Agents()) {
        if (!text.empty()) {
            text += '\n';
        }
        text += FormatSwitchBlock(agent.Settings());
    }
    // Only one trailing newline is dropped, the one the last block may end with.
    if (text.ends_with('\n')) {
        text.pop_back();
    }
    return Done(text);
}

// `run` takes the arguments after the command word; the name must match that word exactly.
struct Command {
    std::string_view name;
    std::function<ControlResult(std::string_view arguments, SwitchSet& switches,
                                TrapTraffic& traffic)>
        run;
};

// Most commands concern the switches alone.
template <typename F> auto OnSwitches(F f) {
    // Adapts a two-argument handler to the table's signature by ignoring the trap traffic.
    return [f](std::string_view arguments, SwitchSet& switches, TrapTraffic&) {
        return f(arguments, switches);
    };
}

const std::vector<Command>& Commands() {
    // Built on the first call as a function-local static; the order is the order help lists, and
    // lookup takes the first entry with a matching name.
    static const std::vector<Command> commands = {
        {"ping", OnSwitches([](std::string_view, SwitchSet&) { return Done(); })},
        {"list", OnSwitches([](std::string_view, SwitchSet& s) { return List(s); })},
        {"trap", OnSwitches(Trap)},
        {"trap-all", OnSwitches(TrapAll)},
        {"trap-rate", TrapRate},
        {"trap-stop",
         [](std::string_view, SwitchSet&, TrapTraffic& t) {
             // StopStorm reports whether a storm was running, which decides between success and
             // failure.
             return t.StopStorm() ? Done("storm stopped") : Fail("no storm is running");
         }},
        {"trap-burst", OnSwitches(TrapBurst)},
        {"stats", [](std::string_view, SwitchSet&, TrapTraffic& t) { return Done(t.StatsText()); }},
        {"silent", OnSwitches([](std::string_view a, SwitchSet& s) {
             // "silent on" keeps the agent from answering anything; "silent-set" below sets a
             // separate flag, silentToSets.
             return ForEachSelected<bool>(a, s, ParseSwitch, "on|off",
                                          [](SwitchSettings& sw, bool on) { sw.silent = on; });
         })},
        {"silent-set", OnSwitches([](std::string_view a, SwitchSet& s) {
             return ForEachSelected<bool>(
                 a, s, ParseSwitch, "on|off",
                 [](SwitchSettings& sw, bool on) { sw.silentToSets = on; });
         })},
        {"loader", OnSwitches([](std::string_view a, SwitchSet& s) {
             return ForEachSelected<bool>(a, s, ParseSwitch, "on|off",
                                          [](SwitchSettings& sw, bool on) { sw.loader = on; });
         })},
        {"error", OnSwitches([](std::string_view a, SwitchSet& s) {
             return ForEachSelected<std::uint32_t>(
                 a, s, [](std::string_view v) { return ParseNumber(v, kMaxErrorCode); }, "0..15",
                 [](SwitchSettings& sw, std::uint32_t n) {
                     // ParseNumber already bounded the value to kMaxErrorCode, so narrowing to a
                     // byte keeps it unchanged.
                     sw.errorCode = static_cast<std::uint8_t>(n);
                 });
         })},
        {"tftp", OnSwitches([](std::string_view a, SwitchSet& s) {
             return ForEachSelected<bool>(a, s, ParseSwitch, "on|off",
                                          [](SwitchSettings& sw, bool on) { sw.tftp = on; });
         })},
        {"tftp-port", OnSwitches([](std::string_view a, SwitchSet& s) {
             // ParseTftpPort's result is stored as given; "69|other" is the accepted form.
             return ForEachSelected<TftpAnswerPort>(
                 a, s, ParseTftpPort, "69|other",
                 [](SwitchSettings& sw, TftpAnswerPort port) { sw.tftpPort = port; });
         })},
        {"tftp-error", OnSwitches([](std::string_view a, SwitchSet& s) {
             // The value type is itself optional: an empty outer optional means bad input, and an
             // empty inner one means "off", which clears the error answer.
             return ForEachSelected<std::optional<TftpErrorAnswer>>(
                 a, s, ParseTftpError,
                 "off|CODE [TEXT], CODE 0..65535, TEXT up to " + std::to_string(kMaxTftpErrorText) +
                     " characters",
                 [](SwitchSettings& sw, std::optional<TftpErrorAnswer> error) {
                     sw.tftpError = std::move(error);
                 });
         })},
        {"tftp-forge", OnSwitches([](std::string_view a, SwitchSet& s) {
             return ForEachSelected<bool>(a, s, ParseSwitch, "on|off",
                                          [](SwitchSettings& sw, bool on) { sw.tftpForged = on; });
         })},
        {"loss", OnSwitches(Loss)},
        {"restart-delay", OnSwitches([](std::string_view a, SwitchSet& s) {
             // The bounds come from kMaxRestartSeconds and kMaxAnswerDelayMs; the usage text names
             // them in numbers.
             return ForEachSelected<std::uint32_t>(
                 a, s, [](std::string_view v) { return ParseNumber(v, kMaxRestartSeconds); },
                 "SECONDS, 0..3600",
                 [](SwitchSettings& sw, std::uint32_t seconds) { sw.restartSeconds = seconds; });
         })},
        {"answer-delay", OnSwitches([](std::string_view a, SwitchSet& s) {
             return ForEachSelected<std::uint32_t>(
                 a, s, [](std::string_view v) { return ParseNumber(v, kMaxAnswerDelayMs); },
                 "MILLISECONDS, 0..60000",
                 [](SwitchSettings& sw, std::uint32_t ms) { sw.answerDelayMs = ms; });
         })},
        {"late-answers", OnSwitches(LateAnswers)},
        {"image", OnSwitches(Image)},
        {"version", OnSwitches([](std::string_view a, SwitchSet& s) {
             return ForEachSelected<std::uint32_t>(
                 a, s, [](std::string_view v) { return ParseNumber(v, 0xFFFF); }, "0..65535",
                 [](SwitchSettings& sw, std::uint32_t n) {
                     // The parse bound of 0xFFFF keeps the narrowing to 16 bits lossless.
                     sw.protocolVersion = static_cast<std::uint16_t>(n);
                 });
         })},
    };
    return commands;
}

std::string CommandNames() {
    // "help" is listed first although it has no table entry, as RunControlCommand answers it
    // before the lookup.
    std::string names = "help";
    for (const Command& command : Commands()) {
        names += ' ';
        names += command.name;
    }
    return names;
}

} // namespace

ControlResult RunControlCommand(std::string_view line, SwitchSet& switches, TrapTraffic& traffic) {
    std::string_view arguments;
    const std::string_view name = FirstWord(line, arguments);
    // Help ignores any arguments.
    if (name == "help") {
        return Done(CommandNames());
    }
    for (const Command& command : Commands()) {
        // Matching is exact and case-sensitive; an empty line gives an empty name, which matches
        // nothing and gets the unknown-command reply.
        if (command.name == name) {
            return command.run(arguments, switches, traffic);
        }
    }
    // The failure lists every known name, help included, so a caller can see what is accepted.
    return Fail("unknown command \"" + std::string(name) + "\"; known: " + CommandNames());
}

} // namespace fenwick::sim
