// Which upgrade holds which device, so that a device never gets two images at once: the upgrade
// window's, from its trigger to its confirmation, and a rollout's, from its start until that
// device has ended. Each claims a device before it sends anything to it.
//
// The two also take turns with their triggers. A trigger carries the one set sequence number,
// which the first acknowledgement advances: a second trigger sent before the first is answered
// would be answered with a number no longer awaited, and its device counted as silent.
#pragma once

#include <QHash>
#include <QObject>
#include <QString>
#include <optional>

namespace fenwick {

class UpgradeClaims final : public QObject {
    Q_OBJECT

public:
    enum class Holder { Single, Rollout };

    // False, and nothing changes, when the other holder has the device.
    [[nodiscard]] bool Claim(const QString& macText, Holder holder);
    void Release(const QString& macText, Holder holder);
    std::optional<Holder> HolderOf(const QString& macText) const;

    // The turn to have a trigger out awaiting its answer: false while the other holder has it.
    [[nodiscard]] bool TakeTriggerTurn(Holder holder);
    // Ends `holder`'s turn, if it has it, and tells the other one.
    void GiveTriggerTurn(Holder holder);

signals:
    void triggerTurnGiven(fenwick::UpgradeClaims::Holder from);

private:
    QHash<QString, Holder> held_;
    std::optional<Holder> triggerTurn_;
};

} // namespace fenwick
