// Which upgrade holds which device, so that a device never gets two images at once: the upgrade
// window's, from its trigger to its confirmation, and a rollout's, from its start until that
// device has ended. Each claims a device before it sends anything to it.
#pragma once

#include <QHash>
#include <QString>
#include <optional>

namespace fenwick {

class UpgradeClaims {
public:
    enum class Holder { Single, Rollout };

    // False, and nothing changes, when the other holder has the device.
    [[nodiscard]] bool Claim(const QString& macText, Holder holder) {
        const auto held = held_.constFind(macText);
        if (held != held_.constEnd() && *held != holder) {
            return false;
        }
        held_.insert(macText, holder);
        return true;
    }
    void Release(const QString& macText, Holder holder) {
        if (HolderOf(macText) == holder) {
            held_.remove(macText);
        }
    }
    std::optional<Holder> HolderOf(const QString& macText) const {
        const auto held = held_.constFind(macText);
        return held == held_.constEnd() ? std::nullopt : std::optional<Holder>(*held);
    }

private:
    QHash<QString, Holder> held_;
};

} // namespace fenwick
