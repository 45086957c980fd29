// The text forms in which device values are stored and shown.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace fenwick {

// 6 bytes as 12 lowercase hexadecimal digits ("%02x" per byte, in byte order).
std::string MacText(std::span<const std::uint8_t, 6> mac);

// A host-order address as dotted decimal, first octet from the most significant byte.
std::string AddressText(std::uint32_t address);

// "%d.%03x.%03d" of protocol version, direction and interface version ("2.001.001").
std::string VersionText(std::uint16_t protocolVersion, std::uint16_t direction,
                        std::uint16_t interfaceVersion);

// A control character of ASCII (0x00-0x1F, 0x7F) or of Latin-1 (0x80-0x9F): a line break, or
// part of an escape sequence that a terminal showing a device's text would obey. Every text a
// device gives is shown to the operator with these as blanks.
constexpr bool IsControlCharacter(char32_t c) {
    return c < 0x20 || c == 0x7F || (c >= 0x80 && c <= 0x9F);
}

// `text` (8-bit, as the devices send it) with every control character a blank.
std::string BlankControlCharacters(std::string_view text);

} // namespace fenwick
