/*
 * Builds the table model of a fleet rollout. ListFleetDevices merges the discovery and monitor
 * lists by MAC, judges every device with one FleetUpgrade::Check call and marks which can be
 * upgraded. FleetDeviceTable::Relist merges such a listing into its rows, keeping checks and
 * rollout results, and rebuilds the MAC-to-row index. During a rollout, ShowStep, ShowProgress and
 * ShowEnd gather per-row updates in pending_, and a single-shot timer applies them with one
 * dataChanged. Rows can be checked only when listed, usable and not locked. ResultsCsv writes the
 * table as UTF-8 text starting with a byte order mark.
 */
#include "fleet_device_table.h"

#include "core/firmware/firmware_texts.h"
#include "core/lists/csv_text.h"
#include "core/lists/device_columns.h"
#include "core/lists/list_texts.h"
#include "core/lists/list_view_model.h"
#include "core/support/latin1.h"
#include "fleet_upgrade_texts.h"

#include <QSet>
#include <algorithm>
#include <array>
#include <utility>

namespace fenwick {
namespace {

// A failed device shows its result's message, or kUpgradeFail when there is none, with the
// device's words added when it gave any.
QString EndText(const FleetDeviceEnd& end) {
    switch (end.end) {
    case FleetEnd::Upgraded:
        return texts::kUpgradeSuccessful;
    case FleetEnd::Skipped:
        return texts::kFleetSkipped;
    case FleetEnd::Interrupted:
        return end.TookWholeImage() ? QString(texts::kFleetStoppedWriting)
                                    : QString(texts::kFleetStopped);
    case FleetEnd::Failed:
        break;
    }
    const OperationResult& result = end.result;
    const QString text = result.message.isEmpty() ? QString(texts::kUpgradeFail) : result.message;
    // A refused trigger: the device's own words say why ("password error").
    return result.deviceText.isEmpty()
               ? text
               : QString(texts::kFleetDeviceSaid).arg(text, result.deviceText);
}

// Example: 512 of 2048 gives 25; a size of 0 gives 100, and sent beyond size is capped at 100.
QString PercentText(quint32 sent, quint32 size) {
    const quint64 percent = size == 0 ? 100 : quint64{std::min(sent, size)} * 100 / size;
    return QString(texts::kFleetPercent).arg(percent);
}

// The devices of one list not seen before, added to `devices`, not judged yet.
template <std::size_t N>
void AddListed(const ListViewModel& list, const std::array<DeviceField, N>& fields, bool inMonitor,
               QSet<QString>& seen, std::vector<FleetListing>& devices) {
    // The column of each field is looked up, since the two lists order their fields differently.
    const int mac = ColumnOf(fields, DeviceField::Mac);
    const int ip = ColumnOf(fields, DeviceField::Ip);
    const int name = ColumnOf(fields, DeviceField::SystemName);
    for (int row = 0; row < list.RowCount(); ++row) {
        const QString macText = list.Text(row, mac);
        // Rows without a MAC are skipped. Discovery is read first, so a device in both lists keeps
        // its discovery row and a key with inMonitor false.
        if (macText.isEmpty() || seen.contains(macText)) {
            continue;
        }
        seen.insert(macText);
        FleetListing listing;
        listing.key = DeviceKey{inMonitor, macText.toLatin1().toStdString()};
        listing.ip = list.Text(row, ip);
        listing.systemName = list.Text(row, name);
        devices.push_back(std::move(listing));
    }
}

} // namespace

std::vector<FleetListing> ListFleetDevices(const ListViewModel& discovery,
                                           const ListViewModel& monitor,
                                           const FleetUpgrade& fleet) {
    std::vector<FleetListing> devices;
    QSet<QString> seen;
    AddListed(discovery, kDiscoveryFields, false, seen, devices);
    AddListed(monitor, kMonitorFields, true, seen, devices);
    std::vector<DeviceKey> keys;
    keys.reserve(devices.size());
    for (const FleetListing& listing : devices) {
        keys.push_back(listing.key);
    }
    // Judged together: the lists change many times a second while switches answer.
    const std::vector<OperationResult> checks = fleet.Check(keys);
    // Check's results are read by position, so it must return one result per key, in the same
    // order.
    for (std::size_t at = 0; at < devices.size(); ++at) {
        const OperationResult& check = checks[at];
        // Only the two unsupported checks make a device unusable. Other failed checks leave it
        // usable and only add a note.
        devices[at].usable = check.check != FailedCheck::ProtocolNotSupported &&
                             check.check != FailedCheck::InterfaceNotSupported;
        if (!check.Succeeded()) {
            devices[at].note = check.message;
        }
    }
    return devices;
}

FleetDeviceTable::FleetDeviceTable(QObject* parent) : QAbstractTableModel(parent) {
    // Single-shot: Pending starts the timer again when the next update comes.
    refresh_.setSingleShot(true);
    // A coarse timer may fire up to 5% early: the refreshes a second would exceed their count.
    refresh_.setTimerType(Qt::PreciseTimer);
    refresh_.setInterval(1000 / kRefreshesPerSecond);
    connect(&refresh_, &QTimer::timeout, this, &FleetDeviceTable::ShowPending);
}

void FleetDeviceTable::Relist(std::vector<FleetListing> devices) {
    // Applies pending updates first, since they are keyed by the current row numbers, which the
    // removals below change.
    ShowPending();
    QHash<QString, std::size_t> listed;
    for (std::size_t at = 0; at < devices.size(); ++at) {
        listed.insert(Latin1(devices[at].key.macText), at);
    }
    // Runs backwards so that erasing a row leaves the rows still to visit at the same index.
    for (int row = rowCount() - 1; row >= 0; --row) {
        Row& shown = rows_[static_cast<std::size_t>(row)];
        const QString mac = Latin1(shown.listing.key.macText);
        if (const auto found = listed.find(mac); found != listed.end()) {
            shown.listing = std::move(devices[*found]);
            shown.listed = true;
            // A check survives only while the device stays usable.
            shown.checked = shown.checked && shown.listing.usable;
            listed.erase(found);
        } else if (!shown.result.isEmpty()) {
            shown.listed = false;
            shown.checked = false;
        } else {
            beginRemoveRows({}, row, row);
            rows_.erase(rows_.begin() + row);
            endRemoveRows();
        }
    }
    // When the table is empty, last is -1 and RowsChanged emits nothing.
    RowsChanged(0, rowCount() - 1);
    // What is left in listed are the new devices. The hash has no order, so sorting their indices
    // restores the lists' order.
    std::vector<std::size_t> added(listed.begin(), listed.end());
    std::sort(added.begin(), added.end()); // in the lists' order
    if (!added.empty()) {
        beginInsertRows({}, rowCount(), rowCount() + static_cast<int>(added.size()) - 1);
        for (const std::size_t at : added) {
            Row& row = rows_.emplace_back();
            row.listing = std::move(devices[at]);
        }
        endInsertRows();
    }
    // Rebuilt last, after every removal and append has moved the rows.
    IndexRows();
}

// A row is taken only if it is checked, still listed and usable, whatever locked_ says.
std::vector<DeviceKey> FleetDeviceTable::CheckedDevices() const {
    std::vector<DeviceKey> devices;
    for (const Row& row : rows_) {
        if (row.checked && row.listed && row.listing.usable) {
            devices.push_back(row.listing.key);
        }
    }
    return devices;
}

void FleetDeviceTable::CheckAll(bool checked) {
    if (locked_) {
        return;
    }
    for (Row& row : rows_) {
        row.checked = checked && Checkable(row);
    }
    RowsChanged(0, rowCount() - 1);
}

// The new state is the opposite of the first row's. Example: for rows {2, 5} with row 2 checked,
// both end unchecked. An invalid first row counts as unchecked, so the rows become checked.
void FleetDeviceTable::ToggleChecks(const std::vector<int>& rows) {
    if (rows.empty()) {
        return;
    }
    const auto valid = [this](int row) { return row >= 0 && row < rowCount(); };
    const bool checked =
        !(valid(rows.front()) && rows_[static_cast<std::size_t>(rows.front())].checked);
    for (const int row : rows) {
        if (valid(row) && Checkable(rows_[static_cast<std::size_t>(row)])) {
            rows_[static_cast<std::size_t>(row)].checked = checked;
            RowsChanged(row, row);
        }
    }
}

// Every row is refreshed so that views read the flags again, which gain or lose the checkbox.
void FleetDeviceTable::SetLocked(bool locked) {
    locked_ = locked;
    RowsChanged(0, rowCount() - 1);
}

// Clears every row, not only the rollout's, so results from an earlier run vanish. Only devices
// found by MAC are marked waiting.
void FleetDeviceTable::BeginRollout(const std::vector<DeviceKey>& devices) {
    pending_.clear();
    for (Row& row : rows_) {
        row.state.clear();
        row.progress.clear();
        row.result.clear();
    }
    for (const DeviceKey& device : devices) {
        if (const auto found = rowOfMac_.find(Latin1(device.macText)); found != rowOfMac_.end()) {
            rows_[static_cast<std::size_t>(*found)].state = texts::kFleetWaiting;
        }
    }
    RowsChanged(0, rowCount() - 1);
}

void FleetDeviceTable::ShowStep(const QString& macText, FleetStep step) {
    if (Update* update = Pending(macText)) {
        update->state = FleetStepText(step);
    }
}

void FleetDeviceTable::ShowProgress(const QString& macText, quint32 sent, quint32 size) {
    if (Update* update = Pending(macText)) {
        update->progress = PercentText(sent, size);
    }
}

void FleetDeviceTable::ShowEnd(const QString& macText, const FleetDeviceEnd& end) {
    if (Update* update = Pending(macText)) {
        update->state = FleetStepText(FleetStep::Done);
        update->result = EndText(end);
    }
}

// Returns null for a MAC with no row. The timer starts only if it is idle, so every update within
// one interval shares a single refresh.
FleetDeviceTable::Update* FleetDeviceTable::Pending(const QString& macText) {
    const auto found = rowOfMac_.find(macText);
    if (found == rowOfMac_.end()) {
        return nullptr;
    }
    if (!refresh_.isActive()) {
        refresh_.start();
    }
    return &pending_[*found];
}

// pending_ is ordered by row, so begin and rbegin give the lowest and highest changed rows.
// value_or keeps a row's old value for each field the update did not set.
void FleetDeviceTable::ShowPending() {
    refresh_.stop();
    if (pending_.empty()) {
        return;
    }
    for (auto& [index, update] : pending_) {
        Row& row = rows_[static_cast<std::size_t>(index)];
        row.state = update.state.value_or(row.state);
        row.progress = update.progress.value_or(row.progress);
        row.result = update.result.value_or(row.result);
    }
    const int first = pending_.begin()->first;
    const int last = pending_.rbegin()->first;
    pending_.clear();
    // One signal covers the state through result columns of every row from first to last,
    // including unchanged rows in between.
    emit dataChanged(index(first, kStateColumn), index(last, kResultColumn));
}

QByteArray FleetDeviceTable::ResultsCsv() const {
    QStringList headings;
    for (int column = 0; column < kColumnCount; ++column) {
        headings << headerData(column, Qt::Horizontal, Qt::DisplayRole).toString();
    }
    // Headings and cells come from headerData and Text, so the CSV matches the view, including
    // notes in the result column.
    QString text = CsvRecord(headings);
    for (const Row& row : rows_) {
        QStringList cells;
        for (int column = 0; column < kColumnCount; ++column) {
            cells << Text(row, column);
        }
        text += CsvRecord(cells);
    }
    return kUtf8ByteOrderMark + text.toUtf8();
}

int FleetDeviceTable::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(rows_.size());
}

int FleetDeviceTable::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : kColumnCount;
}

QVariant FleetDeviceTable::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= rowCount()) {
        return {};
    }
    const Row& row = rows_[static_cast<std::size_t>(index.row())];
    switch (role) {
    case Qt::DisplayRole:
        return Text(row, index.column());
    case Qt::CheckStateRole:
        // Only the MAC column carries a check box.
        if (index.column() == kMacColumn) {
            return row.checked ? Qt::Checked : Qt::Unchecked;
        }
        return {};
    case Qt::TextAlignmentRole:
        if (index.column() == kProgressColumn) {
            return QVariant::fromValue(Qt::AlignRight | Qt::AlignVCenter);
        }
        return QVariant::fromValue(Qt::AlignLeft | Qt::AlignVCenter);
    default:
        return {};
    }
}

QVariant FleetDeviceTable::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole) {
        return {};
    }
    switch (section) {
    case kMacColumn:
        return QString(texts::kHeadingMac);
    case kIpColumn:
        return QString(texts::kHeadingIp);
    case kSystemNameColumn:
        return QString(texts::kHeadingSystemName);
    case kStateColumn:
        return QString(texts::kHeadingState);
    case kProgressColumn:
        return QString(texts::kHeadingProgress);
    case kResultColumn:
        return QString(texts::kHeadingResult);
    default:
        return {};
    }
}

Qt::ItemFlags FleetDeviceTable::flags(const QModelIndex& index) const {
    if (!index.isValid() || index.row() >= rowCount()) {
        return Qt::NoItemFlags;
    }
    const Row& row = rows_[static_cast<std::size_t>(index.row())];
    // Unlisted or unusable rows get no enabled flag, so views grey them.
    if (!row.listed || !row.listing.usable) {
        return Qt::ItemNeverHasChildren; // greyed: neither selected nor checked
    }
    Qt::ItemFlags flags = Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemNeverHasChildren;
    if (index.column() == kMacColumn && !locked_) {
        flags |= Qt::ItemIsUserCheckable;
    }
    return flags;
}

// Refuses anything the flags do not make checkable, so a locked or greyed row cannot be checked
// from the view.
bool FleetDeviceTable::setData(const QModelIndex& index, const QVariant& value, int role) {
    if (role != Qt::CheckStateRole || index.column() != kMacColumn ||
        !(flags(index) & Qt::ItemIsUserCheckable)) {
        return false;
    }
    rows_[static_cast<std::size_t>(index.row())].checked =
        value.value<Qt::CheckState>() == Qt::Checked;
    emit dataChanged(index, index, {Qt::CheckStateRole});
    return true;
}

bool FleetDeviceTable::Checkable(const Row& row) const {
    return row.listed && row.listing.usable && !locked_;
}

QString FleetDeviceTable::Text(const Row& row, int column) const {
    switch (column) {
    case kMacColumn:
        return Latin1(row.listing.key.macText);
    case kIpColumn:
        return row.listing.ip;
    case kSystemNameColumn:
        return row.listing.systemName;
    case kStateColumn:
        return row.state;
    case kProgressColumn:
        return row.progress;
    case kResultColumn:
        // A rollout's result; before one, why the device would not be upgraded.
        return row.result.isEmpty() ? row.listing.note : row.result;
    default:
        return {};
    }
}

// Maps each row's MAC text to its row index. Pending and BeginRollout rely on it, so it must be
// rebuilt whenever rows move.
void FleetDeviceTable::IndexRows() {
    rowOfMac_.clear();
    for (int row = 0; row < rowCount(); ++row) {
        rowOfMac_.insert(Latin1(rows_[static_cast<std::size_t>(row)].listing.key.macText), row);
    }
}

void FleetDeviceTable::RowsChanged(int first, int last) {
    // Skips empty ranges, such as 0 to -1 in an empty table.
    if (first <= last) {
        emit dataChanged(index(first, 0), index(last, kColumnCount - 1));
    }
}

} // namespace fenwick
