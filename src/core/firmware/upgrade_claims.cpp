#include "upgrade_claims.h"

namespace fenwick {

bool UpgradeClaims::Claim(const QString& macText, Holder holder) {
    const auto held = held_.constFind(macText);
    if (held != held_.constEnd() && *held != holder) {
        return false;
    }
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

bool UpgradeClaims::TakeTriggerTurn(Holder holder) {
    if (triggerTurn_.has_value() && *triggerTurn_ != holder) {
        return false;
    }
    triggerTurn_ = holder;
    return true;
}

void UpgradeClaims::GiveTriggerTurn(Holder holder) {
    if (triggerTurn_ == holder) {
        triggerTurn_.reset();
        emit triggerTurnGiven(holder);
    }
}

} // namespace fenwick
