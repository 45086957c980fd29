/*
 * Turns the settings text into NetworkSettings, and NetworkSettings back into that text.
 * ParseSettingsText reads one line at a time. Keys before the first [switch] go to
 * ApplyNetworkKey. Keys after it go to the latest switch block through ApplySwitchKey, which hands
 * keys it does not know to ApplyUpgradeKey. Each Set helper changes its field only when the value
 * parses, and otherwise writes a reason into `error`; the parser stops at the first line with a
 * reason. Once all lines are read, the network keys and the switches as a whole are checked.
 * FormatSwitchBlock writes every key ApplySwitchKey accepts in the same "key = value" form.
 */
#include "settings_file.h"

#include "codec/text_forms.h"
#include "packet_loss.h"
#include "value_text.h"

#include <set>

namespace fenwick::sim {
namespace {

// On failure the field keeps its old value. The limit counts the bytes of the view.
bool SetText(std::string& field, std::string_view value, std::size_t max, std::string& error) {
    if (value.size() > max) {
        error = "text longer than " + std::to_string(max) + " characters";
        return false;
    }
    field = std::string(value);
    return true;
}

// ParseNumber does the range check before this call, so an empty optional stands for both bad
// digits and values over the limit. The cast relies on that limit fitting in T.
template <typename T>
bool SetNumber(T& field, std::optional<std::uint32_t> value, const char* what, std::string& error) {
    if (!value) {
        error = std::string("expected ") + what;
        return false;
    }
    field = static_cast<T>(*value);
    return true;
}

bool SetAddress(std::uint32_t& field, std::string_view value, std::string& error) {
    const auto address = ParseAddress(value);
    if (!address) {
        error = "expected a dotted decimal address";
        return false;
    }
    field = *address;
    return true;
}

bool SetSwitchFlag(bool& field, std::string_view value, std::string& error) {
    const auto on = ParseSwitch(value);
    if (!on) {
        error = "expected on or off";
        return false;
    }
    field = *on;
    return true;
}

// The keys of the firmware upgrade's TFTP server and restart.
bool ApplyUpgradeKey(SwitchSettings& sw, std::string_view key, std::string_view value,
                     std::string& error) {
    // Reached only for keys that ApplySwitchKey does not handle itself, so a key matched nowhere
    // ends in the unknown-key error at the bottom.
    if (key == "tftp") {
        return SetSwitchFlag(sw.tftp, value, error);
    }
    if (key == "tftp-port") {
        const auto port = ParseTftpPort(value);
        if (!port) {
            error = "expected 69 or other";
            return false;
        }
        sw.tftpPort = *port;
        return true;
    }
    if (key == "tftp-error") {
        const auto answer = ParseTftpError(value);
        if (!answer) {
            // ParseTftpError gives one empty optional for every bad form, so this message lists
            // all of them: the word off, a code that is too large, or a text that is too long.
            error = "expected off, or a code to 65535 and a text of at most " +
                    std::to_string(kMaxTftpErrorText) + " characters";
            return false;
        }
        sw.tftpError = *answer;
        return true;
    }
    if (key == "loss") {
        return SetNumber(sw.lossPercent, ParseNumber(value, kMaxLossPercent), "a percentage",
                         error);
    }
    // The whole 32-bit range is allowed, including 0.
    if (key == "loss-seed") {
        return SetNumber(sw.lossSeed, ParseNumber(value, 0xFFFFFFFF), "a number", error);
    }
    if (key == "answer-delay") {
        return SetNumber(sw.answerDelayMs, ParseNumber(value, kMaxAnswerDelayMs),
                         "milliseconds to 60000", error);
    }
    if (key == "restart-delay") {
        return SetNumber(sw.restartSeconds, ParseNumber(value, kMaxRestartSeconds),
                         "seconds to 3600", error);
    }
    error = "unknown key \"" + std::string(key) + "\"";
    return false;
}

// Sets one key of the current [switch] block; the "name" key sets systemName.
bool ApplySwitchKey(SwitchSettings& sw, std::string_view key, std::string_view value,
                    std::string& error) {
    if (key == "ip") {
        return SetAddress(sw.ip, value, error);
    }
    if (key == "mac") {
        const auto mac = ParseMac(value);
        if (!mac) {
            error = "expected 12 hexadecimal digits";
            return false;
        }
        sw.mac = *mac;
        return true;
    }
    if (key == "product") {
        return SetText(sw.product, value, kMaxProductLength, error);
    }
    if (key == "name") {
        return SetText(sw.systemName, value, kMaxShortTextLength, error);
    }
    if (key == "location") {
        return SetText(sw.location, value, kMaxShortTextLength, error);
    }
    if (key == "password") {
        return SetText(sw.password, value, kMaxShortTextLength, error);
    }
    if (key == "mask") {
        return SetAddress(sw.subnetMask, value, error);
    }
    if (key == "gateway") {
        return SetAddress(sw.gateway, value, error);
    }
    if (key == "trap-receiver") {
        return SetAddress(sw.trapReceiver, value, error);
    }
    // Both version keys are limited to 16 bits, as is base-port.
    if (key == "protocol-version") {
        return SetNumber(sw.protocolVersion, ParseNumber(value, 0xFFFF), "a number to 65535",
                         error);
    }
    if (key == "interface-version") {
        return SetNumber(sw.interfaceVersion, ParseNumber(value, 0xFFFF), "a number to 65535",
                         error);
    }
    if (key == "silent") {
        return SetSwitchFlag(sw.silent, value, error);
    }
    if (key == "loader") {
        return SetSwitchFlag(sw.loader, value, error);
    }
    if (key == "error") {
        return SetNumber(sw.errorCode, ParseNumber(value, kMaxErrorCode), "a number to 15", error);
    }
    return ApplyUpgradeKey(sw, key, value, error);
}

bool ApplyNetworkKey(NetworkSettings& settings, std::string_view key, std::string_view value,
                     std::string& error) {
    if (key == "agent-key") {
        const auto agentKey = ParseAgentKey(value);
        if (!agentKey) {
            error = "expected 8 hexadecimal digits";
            return false;
        }
        settings.agentKey = *agentKey;
        return true;
    }
    if (key == "base-port") {
        return SetNumber(settings.basePort, ParseNumber(value, 0xFFFF), "a port number", error);
    }
    // Only agent-key and base-port are valid before a block, so a switch key placed too early ends
    // up here.
    error = "unknown key \"" + std::string(key) + "\" (switch keys go after [switch])";
    return false;
}

// A switch needs an address and a MAC address; addresses must be unique, because requests
// find their switch by the address they were sent to.
bool CheckSwitches(const NetworkSettings& settings, std::string& error) {
    // An ip of 0 or an all-zero MAC counts as not given, whatever the text said.
    std::set<std::uint32_t> addresses;
    for (std::size_t i = 0; i < settings.switches.size(); ++i) {
        const SwitchSettings& sw = settings.switches[i];
        // Switches are numbered from 1 in the order of their [switch] blocks.
        const std::string which = "switch " + std::to_string(i + 1);
        if (sw.ip == 0) {
            error = which + ": no ip";
            return false;
        }
        if (sw.mac == std::array<std::uint8_t, 6>{}) {
            error = which + ": no mac";
            return false;
        }
        // insert gives false for an address it has already seen, so the error names the second
        // switch that uses it.
        if (!addresses.insert(sw.ip).second) {
            error = which + ": ip " + AddressText(sw.ip) + " is used twice";
            return false;
        }
    }
    return true;
}

} // namespace

// The first failing line, or the first failing whole-file check, sets `error` and gives nullopt;
// nothing partly parsed is returned. A key that appears twice keeps its last value.
std::optional<NetworkSettings> ParseSettingsText(std::string_view text, std::string& error) {
    NetworkSettings settings;
    bool haveKey = false;
    bool havePort = false;
    int lineNumber = 0;
    while (!text.empty()) {
        ++lineNumber;
        // The last line may lack a newline; it then runs to the end of the text, and the loop
        // stops.
        const auto end = text.find('\n');
        std::string_view line = text.substr(0, end);
        text = end == std::string_view::npos ? std::string_view{} : text.substr(end + 1);
        // Strips a CRLF ending before the trim, so files with Windows line endings parse the same
        // way.
        if (line.ends_with('\r')) {
            line.remove_suffix(1);
        }
        line = Trim(line);
        // Only whole lines can be comments; a '#' after a value becomes part of that value.
        if (line.empty() || line.front() == '#') {
            continue;
        }
        std::string reason;
        // Each [switch] adds a switch with default settings. Every key until the next [switch]
        // changes that switch.
        if (line == "[switch]") {
            settings.switches.emplace_back();
            continue;
        }
        // The split is at the first '=', so a value such as a password can itself contain '='.
        const auto equals = line.find('=');
        if (equals == std::string_view::npos) {
            reason = "expected \"key = value\" or [switch]";
        } else {
            const std::string_view key = Trim(line.substr(0, equals));
            const std::string_view value = Trim(line.substr(equals + 1));
            if (settings.switches.empty()) {
                // These flags are set before the value is checked, but a bad value stops the parse
                // anyway, so they matter only for lines that parsed.
                haveKey = haveKey || key == "agent-key";
                havePort = havePort || key == "base-port";
                // The return value is ignored: every failing path of the Apply functions fills
                // `reason`, and the check below uses that.
                ApplyNetworkKey(settings, key, value, reason);
            } else {
                ApplySwitchKey(settings.switches.back(), key, value, reason);
            }
        }
        if (!reason.empty()) {
            error = "line " + std::to_string(lineNumber) + ": " + reason;
            return std::nullopt;
        }
    }
    // Both network keys are required. A file made only of [switch] blocks, or one that has just
    // one of the two keys, fails here.
    if (!haveKey || !havePort) {
        error = "agent-key and base-port must come before the first [switch]";
        return std::nullopt;
    }
    if (!CheckSwitches(settings, error)) {
        return std::nullopt;
    }
    return settings;
}

// Writes every switch key in the order ApplySwitchKey checks them. Text fields go through
// Printable.
std::string FormatSwitchBlock(const SwitchSettings& sw) {
    std::string out = "[switch]\n";
    const auto add = [&out](const char* key, const std::string& value) {
        out += key;
        out += " = ";
        out += value;
        out += '\n';
    };
    add("ip", AddressText(sw.ip));
    add("mac", MacText(sw.mac));
    add("product", Printable(sw.product));
    add("name", Printable(sw.systemName));
    add("location", Printable(sw.location));
    add("password", Printable(sw.password));
    add("mask", AddressText(sw.subnetMask));
    add("gateway", AddressText(sw.gateway));
    add("trap-receiver", AddressText(sw.trapReceiver));
    add("protocol-version", std::to_string(sw.protocolVersion));
    add("interface-version", std::to_string(sw.interfaceVersion));
    add("silent", SwitchText(sw.silent));
    add("loader", SwitchText(sw.loader));
    add("error", std::to_string(sw.errorCode));
    add("tftp", SwitchText(sw.tftp));
    add("tftp-port", TftpPortText(sw.tftpPort));
    add("tftp-error", TftpErrorText(sw.tftpError));
    add("loss", std::to_string(sw.lossPercent));
    add("loss-seed", std::to_string(sw.lossSeed));
    add("restart-delay", std::to_string(sw.restartSeconds));
    add("answer-delay", std::to_string(sw.answerDelayMs));
    return out;
}

// The network keys come first, as ParseSettingsText requires, and each switch block follows a
// blank line.
std::string FormatSettingsText(const NetworkSettings& settings) {
    std::string out = "# Simulated switches for fenwick-switch.\n";
    out += "agent-key = " + AgentKeyText(settings.agentKey) + "\n";
    out += "base-port = " + std::to_string(settings.basePort) + "\n";
    for (const SwitchSettings& sw : settings.switches) {
        out += '\n';
        out += FormatSwitchBlock(sw);
    }
    return out;
}

} // namespace fenwick::sim
