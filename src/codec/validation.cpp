/*
 * Parses dotted addresses and hexadecimal text, and tests host addresses, host parts and gateways
 * by masking 32-bit host-order values.
 */
#include "validation.h"

namespace fenwick {
namespace {

// Gives the value of one hexadecimal digit of either case, or -1 for any other character.
int HexDigitValue(char c) {
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    if (c >= 'a' && c <= 'f') {
        return c - 'a' + 10;
    }
    if (c >= 'A' && c <= 'F') {
        return c - 'A' + 10;
    }
    return -1;
}

} // namespace

std::optional<std::uint32_t> ReadDottedAddress(std::string_view text) {
    std::uint32_t address = 0;
    std::size_t at = 0;
    for (int octet = 0; octet < 4; ++octet) {
        if (octet > 0) {
            if (at >= text.size() || text[at] != '.') {
                return std::nullopt;
            }
            ++at;
        }
        const std::size_t first = at;
        std::uint32_t value = 0;
        // Reading stops after four digits, which is enough to see that an octet is too long and
        // keeps the value below 10000; "1234" then fails the digit count.
        while (at < text.size() && text[at] >= '0' && text[at] <= '9' && at - first < 4) {
            value = value * 10 + static_cast<std::uint32_t>(text[at] - '0');
            ++at;
        }
        const std::size_t digits = at - first;
        // For example, "01" is refused for its leading zero while "0" passes, and "256" fails the
        // range.
        if (digits == 0 || digits > 3 || value > 255 || (digits > 1 && text[first] == '0')) {
            return std::nullopt;
        }
        address = address << 8 | value;
    }
    // Anything after the fourth octet, such as a fifth octet or a blank, refuses the whole text.
    if (at != text.size()) {
        return std::nullopt;
    }
    return address;
}

bool HexTextToBytes(std::string_view text, std::span<std::uint8_t> out) {
    if (text.size() > kMaxHexTextLength || out.size() < text.size() / 2) {
        return false;
    }
    // Every character is checked before any byte is written, and this is what leaves out untouched
    // on a refusal.
    for (char c : text) {
        if (HexDigitValue(c) < 0) {
            return false;
        }
    }
    for (std::size_t i = 0; i < text.size() / 2; ++i) {
        // For example, "a1" gives 10 * 16 + 1 = 161.
        out[i] = static_cast<std::uint8_t>(HexDigitValue(text[2 * i]) * 16 +
                                           HexDigitValue(text[2 * i + 1]));
    }
    return true;
}

bool CheckHostAddress(std::uint32_t address) {
    const std::uint32_t firstOctet = address >> 24;
    if ((address & 0x80000000u) == 0) { // class A
        const std::uint32_t host = address & 0x00FFFFFFu;
        // 0.x.x.x and 127.x.x.x are refused whatever their host part.
        if (firstOctet == 0 || firstOctet == 127 || host == 0 || host == 0x00FFFFFFu) {
            return false;
        }
        return true;
    }
    if ((address & 0xC0000000u) == 0x80000000u) { // class B
        // The network part leaves out the two class bits, so any 128.0.x.x address has network 0
        // and is refused.
        const std::uint32_t network = (address >> 16) & 0x3FFFu;
        const std::uint32_t host = address & 0xFFFFu;
        return network != 0 && host != 0 && host != 0xFFFFu;
    }
    if ((address & 0xE0000000u) == 0xC0000000u) { // class C
        const std::uint32_t network = (address >> 8) & 0x1FFFFFu;
        const std::uint32_t host = address & 0xFFu;
        return network != 0 && host != 0 && host != 0xFFu;
    }
    return false; // classes D and E are never hosts
}

bool CheckHostPart(std::uint32_t address, std::uint32_t mask) {
    // Under a mask of all ones, ~mask is 0 and the host part is always 0, so the general test
    // would refuse everything.
    if (mask == 0xFFFFFFFFu) {
        return true;
    }
    const std::uint32_t host = address & ~mask;
    return host != ~mask && host != 0;
}

bool CheckGateway(std::uint32_t address, std::uint32_t gateway, std::uint32_t mask) {
    if (gateway == 0) {
        return true;
    }
    return CheckSameSubnet(address, gateway, mask);
}

bool CheckSameSubnet(std::uint32_t a, std::uint32_t b, std::uint32_t mask) {
    return (a & mask) == (b & mask);
}

} // namespace fenwick
