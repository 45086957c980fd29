// FNV-1a, 64 bits: a short fingerprint of a firmware image, so that the bytes sent (or received,
// in the simulated switch) can be told apart from any others without keeping them. It can be
// taken piece by piece: each piece continues from the digest of those before it.
#pragma once

#include <cstdint>
#include <span>

namespace fenwick {

inline constexpr std::uint64_t kFnv1a64Start = 0xcbf29ce484222325;

inline std::uint64_t Fnv1a64(std::span<const std::uint8_t> bytes,
                             std::uint64_t hash = kFnv1a64Start) {
    for (const std::uint8_t byte : bytes) {
        hash ^= byte;
        hash *= 0x100000001b3;
    }
    return hash;
}

} // namespace fenwick
