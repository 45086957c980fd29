// The codec's FNV-1a digest of a received firmware image, and its text in the switch's answers.
#pragma once

#include "codec/fnv1a.h"

#include <cstdint>
#include <cstdio>
#include <span>
#include <string>

namespace fenwick::sim {

using fenwick::Fnv1a64;

// The digest as 16 lowercase hexadecimal digits.
inline std::string Fnv1a64Text(std::span<const std::uint8_t> bytes) {
    char text[17];
    std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(Fnv1a64(bytes)));
    return text;
}

} // namespace fenwick::sim
