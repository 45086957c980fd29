/*
 * Formats device values with fixed snprintf buffers sized for their longest output, and blanks
 * control bytes one for one, so the length is unchanged.
 */
#include "text_forms.h"

#include <algorithm>
#include <cstdio>

namespace fenwick {

std::string MacText(std::span<const std::uint8_t, 6> mac) {
    // 12 digits plus the terminator.
    char text[13];
    std::snprintf(text, sizeof text, "%02x%02x%02x%02x%02x%02x", mac[0], mac[1], mac[2], mac[3],
                  mac[4], mac[5]);
    return text;
}

std::string AddressText(std::uint32_t address) {
    char text[16];
    std::snprintf(text, sizeof text, "%u.%u.%u.%u", (address >> 24) & 0xFFu,
                  (address >> 16) & 0xFFu, (address >> 8) & 0xFFu, address & 0xFFu);
    return text;
}

std::string VersionText(std::uint16_t protocolVersion, std::uint16_t direction,
                        std::uint16_t interfaceVersion) {
    // The widest output is 5 + 1 + 4 + 1 + 5 = 16 characters, within 24.
    char text[24];
    std::snprintf(text, sizeof text, "%d.%03x.%03d", protocolVersion, direction, interfaceVersion);
    return text;
}

std::string BlankControlCharacters(std::string_view text) {
    std::string shown(text);
    std::replace_if(
        shown.begin(), shown.end(),
        [](char c) { return IsControlCharacter(static_cast<unsigned char>(c)); }, ' ');
    return shown;
}

} // namespace fenwick
