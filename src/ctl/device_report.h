// What fenwickctl tells of a device: the texts its Discovery List or Monitor List row shows,
// whether its agent is in loader mode, and for the monitor list whether it answers now; as
// JSON objects, terse lines or a table.
#pragma once

#include "core/lists/device_columns.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QString>
#include <QStringList>
#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace fenwick {
class ListViewModel;
struct DeviceRecord;
} // namespace fenwick

namespace fenwick::ctl {

struct DeviceReport {
    std::array<QString, kDiscoveryFields.size()> texts; // in the Discovery List's column order
    bool loaderMode = false;
    std::uint32_t ip = 0; // for the order; 0 when the text is not an address
    // Whether the device answered its poll (monitor list); nothing for an entry without an
    // address, which cannot be polled.
    std::optional<bool> alive;

    QString Text(DeviceField field) const;
    // Whether the device has answered at all: an entry added by its address alone has no MAC
    // address and reports nothing but that address.
    bool Answered() const;
};

// The report of row `row` of a list whose columns show `columns` (the Discovery List's or the
// Monitor List's); `record` is the device behind it (null: unknown).
DeviceReport ReportOfRow(const ListViewModel& list, int row, const DeviceRecord* record,
                         std::span<const DeviceField> columns = kDiscoveryFields);

// Sorted by IP address (then MAC text, for two devices that claim one address).
void SortByAddress(std::vector<DeviceReport>& reports);

// A report's keys, by their place in ReportKeys(): which a command prints, in which order. Empty:
// every key in that order.
using ReportFields = std::vector<int>;

// The keys a command's reports have: discover's and show's, or monitor list's, which are those
// and `alive`.
enum class ReportKeySet { Discovery, Monitor };

// The keys, in their order: mac, ip, version, product, system_name, location, trap_ip,
// subnet_mask, gateway (the Discovery List's columns), loader_mode; for the monitor list then
// alive.
QStringList ReportKeys(ReportKeySet set = ReportKeySet::Discovery);

// The fields `list` names ("ip,mac,system_name"), in its order, or the first name that is not
// a key of `set`.
struct FieldsReading {
    std::optional<ReportFields> fields;
    QString unknown;
};
FieldsReading ReadReportFields(const QString& list, ReportKeySet set = ReportKeySet::Discovery);

// `fields`, or every key of `set` when it is empty. The functions below take empty fields as
// every key of discover's.
ReportFields ChosenFields(const ReportFields& fields, ReportKeySet set);

// JSON: a text the device did not report is null, never "" (a loader-mode switch reports no
// addresses, names or product); a name or location a device reports empty is "".
QJsonObject ReportJson(const DeviceReport& report, const ReportFields& fields = {});
QJsonArray ReportsJson(const std::vector<DeviceReport>& reports, const ReportFields& fields = {});
// A heading line with the Discovery List's headings and one line per device, in columns as
// wide as their longest text; the devices' texts as Shown.
QString ReportTable(const std::vector<DeviceReport>& reports, const ReportFields& fields = {});
// One line per device, no heading: the fields separated by ':', each ':' and '\' in a field
// escaped with '\' (as nmcli -t writes them), control characters as Shown.
QString ReportTerse(const std::vector<DeviceReport>& reports, const ReportFields& fields = {});
// `text` as one field of a terse line.
QString TerseField(const QString& text);

} // namespace fenwick::ctl
