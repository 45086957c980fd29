/*
 * Reads a DEVICE argument. ReadMac is tried first and reduces a MAC address to 12 lowercase
 * hexadecimal digits; only when it refuses the text does ReadDeviceArgument try ReadDottedAddress.
 */
#include "device_argument.h"

#include <cctype>

namespace fenwick::ctl {
namespace {

bool IsHexDigit(char c) {
    return std::isxdigit(static_cast<unsigned char>(c)) != 0;
}

std::optional<std::string> ReadMac(std::string_view text) {
    std::string digits;
    // 17 characters are six digit pairs with five separators between them. The separator is taken
    // from index 2, and every index with i % 3 == 2 must equal it, so "00:11-22:33:44:55" is
    // refused.
    if (text.size() == 17) {
        const char separator = text[2];
        if (separator != ':' && separator != '-') {
            return std::nullopt;
        }
        for (std::size_t i = 0; i < text.size(); ++i) {
            if (i % 3 == 2) {
                if (text[i] != separator) {
                    return std::nullopt;
                }
            } else {
                digits += text[i];
            }
        }
    } else if (text.size() == 12) {
        digits = text;
    } else {
        return std::nullopt;
    }
    for (char& c : digits) {
        if (!IsHexDigit(c)) {
            return std::nullopt;
        }
        // Lowercased to match the lists' form: "00-1A-2B-3C-4D-5E" gives "001a2b3c4d5e".
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    return digits;
}

} // namespace

std::optional<DeviceArgument> ReadDeviceArgument(std::string_view text) {
    if (const std::optional<std::string> mac = ReadMac(text)) {
        return DeviceArgument{DeviceArgument::Kind::Mac, *mac, 0};
    }
    if (const std::optional<std::uint32_t> ip = ReadDottedAddress(text)) {
        return DeviceArgument{DeviceArgument::Kind::Ip, {}, *ip};
    }
    return std::nullopt;
}

} // namespace fenwick::ctl
