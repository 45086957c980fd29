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
    [[nodiscard]] bool Claim(const QString& macText, Holder holder);
    void Release(const QString& macText, Holder holder);
    std::optional<Holder> HolderOf(const QString& macText) const;

private:
    QHash<QString, Holder> held_;
};

} // namespace fenwick
