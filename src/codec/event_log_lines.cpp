/*
 * Builds event-log lines that end in CR LF. Texts that come from a device go through
 * BlankControlCharacters, so a device cannot break a line or slip escape sequences into the log.
 */
#include "event_log_lines.h"

#include "codec/text_forms.h"

namespace fenwick {

namespace {
// A text from a device written into a line: every control character becomes a blank.
void AppendDeviceText(std::string& line, std::string_view text) {
    line.append(BlankControlCharacters(text));
}
} // namespace

std::string TrapLineTail(std::string_view addressText, std::string_view eventText) {
    std::string line;
    // The ten extra bytes are the leading blank, " Trap :" and CR LF: 1 + 7 + 2.
    line.reserve(addressText.size() + eventText.size() + 10);
    line.append(" ").append(addressText).append(" Trap :");
    AppendDeviceText(line, eventText);
    line.append("\r\n");
    return line;
}

std::string NotAliveLine(std::string_view timestamp, std::string_view ipText) {
    std::string line;
    // The IP text is appended as given, without blanking, and a blank comes before the CR LF.
    line.append(timestamp).append(" ").append(ipText).append(" Not alive \r\n");
    return line;
}

std::string UpgradeFailureLine(std::string_view timestamp, std::string_view addressText,
                               std::string_view message) {
    std::string line;
    line.append(timestamp).append(" ").append(addressText).append(" ");
    // Only the device's message is blanked; the timestamp and address are appended as they are.
    AppendDeviceText(line, message);
    line.append(" \r\n");
    return line;
}

} // namespace fenwick
