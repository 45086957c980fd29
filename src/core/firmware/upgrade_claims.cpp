/*
 * Keeps at most one holder per device MAC text in a hash. Claim records the holder unless the
 * other holder has it, Release drops the entry only for its own holder, and HolderOf reads it.
 */
#include "upgrade_claims.h"

namespace fenwick {

bool UpgradeClaims::Claim(const QString& macText, Holder holder) {
    const auto held = held_.constFind(macText);
    if (held != held_.constEnd() && *held != holder) {
        return false;
    }
    // A repeated claim by the same holder succeeds and changes nothing.
    held_.insert(macText, holder);
    return true;
}

void UpgradeClaims::Release(const QString& macText, Holder holder) {
    if (HolderOf(macText) == holder) {
        held_.remove(macText);
    }
}

std::optional<UpgradeClaims::Holder> UpgradeClaims::HolderOf(const QString& macText) const {
    const auto held = held_.constFind(macText);
    return held == held_.constEnd() ? std::nullopt : std::optional<Holder>(*held);
}

} // namespace fenwick
