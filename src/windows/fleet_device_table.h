// The table of the "Upgrade many switches" window: every switch of the two lists once, by its
// MAC address, whether the operator checked it, and how its upgrade goes. What the rollout
// reports is kept and shown together at the next refresh, at most kRefreshesPerSecond times a
// second: a repaint (and an accessibility event) per block of every device in flight would slow
// the transfers themselves.
#pragma once

#include "core/config/device_selection.h"
#include "core/firmware/fleet_upgrade.h"

#include <QAbstractTableModel>
#include <QByteArray>
#include <QHash>
#include <QString>
#include <QTimer>
#include <map>
#include <optional>
#include <vector>

namespace fenwick {

class ListViewModel;

// One switch as the lists show it, and what a rollout's check says of it now.
struct FleetListing {
    DeviceKey key;
    QString ip;
    QString systemName;
    bool usable = true; // false: its agent cannot take an upgrade at all
    QString note;       // the check's text when it fails
};

// Every device of the Discovery List and then of the Monitor List once, by MAC address, in the
// order the lists show them; a device in both is named by its Discovery List entry, as the
// single upgrade prefers that list. An entry without a MAC address (added by its address, never
// heard from) cannot be named and is left out. A device whose agent speaks another protocol
// version or a later interface is not usable.
std::vector<FleetListing> ListFleetDevices(const ListViewModel& discovery,
                                           const ListViewModel& monitor, const FleetUpgrade& fleet);

class FleetDeviceTable final : public QAbstractTableModel {
    Q_OBJECT

public:
    enum Column {
        kMacColumn,
        kIpColumn,
        kSystemNameColumn,
        kStateColumn,
        kProgressColumn,
        kResultColumn,
        kColumnCount
    };
    static constexpr int kRefreshesPerSecond = 20;

    explicit FleetDeviceTable(QObject* parent = nullptr);

    // Shows `devices`: a row still listed keeps its check and its results; a row no longer
    // listed goes, unless it holds a result of the last rollout, which it keeps (unchecked, and
    // not to be checked); new devices are added at the end, unchecked.
    void Relist(std::vector<FleetListing> devices);

    // The checked devices, in the table's order.
    std::vector<DeviceKey> CheckedDevices() const;
    // Checks, or unchecks, every device that can be checked.
    void CheckAll(bool checked);
    // Checks `rows` when the first of them is unchecked, and unchecks them otherwise; rows that
    // cannot be checked stay as they are.
    void ToggleChecks(const std::vector<int>& rows);
    // While a rollout runs the checks stay as they are.
    void SetLocked(bool locked);

    // A rollout of `devices` begins: the last one's states and results are cleared, and these
    // devices wait.
    void BeginRollout(const std::vector<DeviceKey>& devices);
    void ShowStep(const QString& macText, FleetStep step);
    void ShowProgress(const QString& macText, quint32 sent, quint32 size);
    void ShowEnd(const QString& macText, const FleetDeviceEnd& end);
    // Shows what is still to be shown now rather than at the next refresh.
    void ShowPending();

    // The table as shown, in UTF-8 CSV: the column headings, then each row's texts.
    QByteArray ResultsCsv() const;

    // QAbstractItemModel
    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role) override;

private:
    struct Row {
        FleetListing listing;
        bool listed = true;
        bool checked = false;
        QString state;
        QString progress;
        QString result; // of the last rollout
    };
    // What the rollout reported of a row since the last refresh.
    struct Update {
        std::optional<QString> state;
        std::optional<QString> progress;
        std::optional<QString> result;
    };

    bool Checkable(const Row& row) const;
    QString Text(const Row& row, int column) const;
    // The update of `macText`'s row, which the next refresh shows; nullptr for a device the
    // table does not hold.
    Update* Pending(const QString& macText);
    void IndexRows();
    void RowsChanged(int first, int last);

    std::vector<Row> rows_;
    QHash<QString, int> rowOfMac_;
    std::map<int, Update> pending_;
    QTimer refresh_;
    bool locked_ = false;
};

} // namespace fenwick
