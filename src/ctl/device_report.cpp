/*
 * Turns a list row into a DeviceReport and writes reports as JSON, as a padded table or as terse
 * ':'-separated lines. A key is an index: first the Discovery List columns in kKeys order (checked
 * at compile time), then loader_mode, then, for the monitor set only, alive. ReportOfRow copies a
 * row's texts by field. Reported decides which empty texts count as values. JsonValue and CellText
 * turn each key into null or an empty cell, or into the value.
 */
#include "device_report.h"

#include "codec/device_record.h"
#include "core/lists/list_texts.h"
#include "core/lists/list_view_model.h"
#include "ctl/ctl_output.h"
#include "ctl/device_argument.h"

#include <algorithm>

namespace fenwick::ctl {
namespace {

// One report key: the field whose text it carries, its name in JSON and terse output, and its
// table heading.
struct FieldKey {
    DeviceField field;
    const char* key;
    QLatin1String heading;
};

// The Discovery List's columns, in its order.
constexpr std::array<FieldKey, kDiscoveryFields.size()> kKeys = {{
    {DeviceField::Mac, "mac", fenwick::texts::kHeadingMac},
    {DeviceField::Ip, "ip", fenwick::texts::kHeadingIp},
    {DeviceField::Version, "version", fenwick::texts::kHeadingVersion},
    {DeviceField::Product, "product", fenwick::texts::kHeadingProduct},
    {DeviceField::SystemName, "system_name", fenwick::texts::kHeadingSystemName},
    {DeviceField::Location, "location", fenwick::texts::kHeadingLocation},
    {DeviceField::TrapIp, "trap_ip", fenwick::texts::kHeadingTrapIp},
    {DeviceField::Mask, "subnet_mask", fenwick::texts::kHeadingMask},
    {DeviceField::Gateway, "gateway", fenwick::texts::kHeadingGateway},
}};

// The index into kKeys must equal the column index into DeviceReport::texts. A reordered entry
// would put one field's text under another field's key.
constexpr bool KeysFollowTheColumns() {
    for (std::size_t column = 0; column < kKeys.size(); ++column) {
        if (kKeys[column].field != kDiscoveryFields[column]) {
            return false;
        }
    }
    return true;
}
static_assert(KeysFollowTheColumns());

// loader_mode and alive follow the columns: the keys that are not a list's text.
constexpr int kLoaderModeKey = static_cast<int>(kKeys.size());
// Nine columns give loader_mode the key 9 and alive the key 10, so discover has keys 0..9 and the
// monitor list has keys 0..10.
constexpr int kAliveKey = kLoaderModeKey + 1;

int KeyCount(ReportKeySet set) {
    return set == ReportKeySet::Monitor ? kAliveKey + 1 : kLoaderModeKey + 1;
}

// Indexes kKeys only for keys below kLoaderModeKey; keys from ReadReportFields or ChosenFields
// stay below KeyCount.
QString KeyName(int key) {
    if (key == kAliveKey) {
        return QStringLiteral("alive");
    }
    return key == kLoaderModeKey ? QStringLiteral("loader_mode")
                                 : QLatin1String(kKeys[static_cast<std::size_t>(key)].key);
}

QString Heading(int key) {
    if (key == kAliveKey) {
        return QStringLiteral("Alive");
    }
    return key == kLoaderModeKey ? QStringLiteral("Loader mode")
                                 : QString(kKeys[static_cast<std::size_t>(key)].heading);
}

// Empty fields become keys 0..9, so alive is printed only when it is named explicitly.
ReportFields Chosen(const ReportFields& fields) {
    return ChosenFields(fields, ReportKeySet::Discovery);
}

// A device names itself as it likes, an empty name included, once it has answered at all (an
// entry added by its address has no MAC address until then); everything else empty is a value
// it did not report.
bool Reported(const DeviceReport& report, int key) {
    // Only column keys reach here, because JsonValue and CellText handle loader_mode and alive
    // first.
    const DeviceField field = kKeys[static_cast<std::size_t>(key)].field;
    // Before its first answer an entry reports only its address. Its placeholder version is not a
    // value.
    if (!report.Answered()) {
        // The list shows a placeholder version for an entry added by its address alone.
        return field == DeviceField::Ip && !report.texts[static_cast<std::size_t>(key)].isEmpty();
    }
    // Once answered, a non-empty text is always a value. An empty system name or location is also
    // a value, "" rather than null, unless the agent is in loader mode.
    return !report.texts[static_cast<std::size_t>(key)].isEmpty() ||
           (!report.loaderMode && !report.Text(DeviceField::Mac).isEmpty() &&
            (field == DeviceField::SystemName || field == DeviceField::Location));
}

// loader_mode is null until the device answers, and alive is null when the report holds no poll
// result.
QJsonValue JsonValue(const DeviceReport& report, int key) {
    if (key == kLoaderModeKey) {
        return report.Answered() ? QJsonValue(report.loaderMode) : QJsonValue(QJsonValue::Null);
    }
    if (key == kAliveKey) {
        return report.alive ? QJsonValue(*report.alive) : QJsonValue(QJsonValue::Null);
    }
    if (!Reported(report, key)) {
        return QJsonValue::Null;
    }
    return report.texts[static_cast<std::size_t>(key)];
}

QString TruthText(bool value) {
    return value ? QStringLiteral("true") : QStringLiteral("false");
}

// Uses the same rules as JsonValue, with an empty cell in place of null and the texts passed
// through Shown.
QString CellText(const DeviceReport& report, int key) {
    if (key == kLoaderModeKey) {
        return report.Answered() ? TruthText(report.loaderMode) : QString();
    }
    if (key == kAliveKey) {
        return report.alive ? TruthText(*report.alive) : QString();
    }
    return Reported(report, key) ? Shown(report.texts[static_cast<std::size_t>(key)]) : QString();
}

} // namespace

bool DeviceReport::Answered() const {
    return !Text(DeviceField::Mac).isEmpty();
}

// ColumnOf gives a negative column for a field that is not a Discovery List column; such a field
// reads as empty.
QString DeviceReport::Text(DeviceField field) const {
    const int column = ColumnOf(kDiscoveryFields, field);
    return column < 0 ? QString() : texts[static_cast<std::size_t>(column)];
}

// Each key's field is looked up in `columns`, so a list with another column order still fills the
// right texts. Fields the list does not show stay empty. loaderMode needs a record, and an ip text
// that does not read as an address leaves ip at 0.
DeviceReport ReportOfRow(const ListViewModel& list, int row, const DeviceRecord* record,
                         std::span<const DeviceField> columns) {
    DeviceReport report;
    for (std::size_t key = 0; key < kKeys.size(); ++key) {
        const auto column = std::find(columns.begin(), columns.end(), kKeys[key].field);
        if (column != columns.end()) {
            report.texts[key] = list.Text(row, static_cast<int>(column - columns.begin()));
        }
    }
    report.loaderMode = record != nullptr && record->AgentState == kAgentStateLoader;
    report.ip = ReadDottedAddress(report.Text(DeviceField::Ip).toStdString()).value_or(0);
    return report;
}

// Entries with ip 0 sort first. For one address, an unanswered entry (empty MAC) sorts before
// answered ones. Stable sorting keeps list order for fully equal entries.
void SortByAddress(std::vector<DeviceReport>& reports) {
    std::stable_sort(reports.begin(), reports.end(),
                     [](const DeviceReport& a, const DeviceReport& b) {
                         if (a.ip != b.ip) {
                             return a.ip < b.ip;
                         }
                         return a.Text(DeviceField::Mac) < b.Text(DeviceField::Mac);
                     });
}

QStringList ReportKeys(ReportKeySet set) {
    QStringList keys;
    for (int key = 0; key < KeyCount(set); ++key) {
        keys << KeyName(key);
    }
    return keys;
}

// With the Monitor set, empty fields give {0, 1, ..., 10}.
ReportFields ChosenFields(const ReportFields& fields, ReportKeySet set) {
    if (!fields.empty()) {
        return fields;
    }
    ReportFields every(static_cast<std::size_t>(KeyCount(set)));
    for (int key = 0; key < KeyCount(set); ++key) {
        every[static_cast<std::size_t>(key)] = key;
    }
    return every;
}

// "ip, mac" gives {1, 0}, because names are trimmed and order is kept. "ip,foo" gives no fields
// and "foo". An empty list splits into one empty name, which matches no key, so it is reported as
// unknown "".
FieldsReading ReadReportFields(const QString& list, ReportKeySet set) {
    const QStringList keys = ReportKeys(set);
    ReportFields fields;
    for (const QString& name : list.split(u',')) {
        const auto key = static_cast<int>(keys.indexOf(name.trimmed()));
        if (key < 0) {
            return {std::nullopt, name.trimmed()};
        }
        fields.push_back(key);
    }
    return {fields, {}};
}

// Keys are inserted by name, so a key named twice in `fields` appears once in the object.
QJsonObject ReportJson(const DeviceReport& report, const ReportFields& fields) {
    QJsonObject object;
    for (const int key : Chosen(fields)) {
        object.insert(KeyName(key), JsonValue(report, key));
    }
    return object;
}

QJsonArray ReportsJson(const std::vector<DeviceReport>& reports, const ReportFields& fields) {
    QJsonArray array;
    for (const DeviceReport& report : reports) {
        array.append(ReportJson(report, fields));
    }
    return array;
}

// First all cells are built, then each width is the larger of the heading and the longest cell.
// Every column except the last is padded to width + 2, so a column whose longest text has 11
// characters takes 13. The last column is left unpadded, so lines carry no trailing spaces.
QString ReportTable(const std::vector<DeviceReport>& reports, const ReportFields& fields) {
    const ReportFields keys = Chosen(fields);
    std::vector<QStringList> rows;
    for (const DeviceReport& report : reports) {
        QStringList& row = rows.emplace_back();
        for (const int key : keys) {
            row << CellText(report, key);
        }
    }
    std::vector<qsizetype> widths;
    for (std::size_t column = 0; column < keys.size(); ++column) {
        qsizetype width = Heading(keys[column]).size();
        for (const QStringList& row : rows) {
            width = std::max(width, row[static_cast<qsizetype>(column)].size());
        }
        widths.push_back(width);
    }
    auto line = [&widths, &keys](auto textOf) {
        QString text;
        for (std::size_t column = 0; column < keys.size(); ++column) {
            const QString cell = textOf(column);
            text += column + 1 < keys.size() ? cell.leftJustified(widths[column] + 2) : cell;
        }
        return text + u'\n';
    };
    QString table = line([&keys](std::size_t column) { return Heading(keys[column]); });
    for (const QStringList& row : rows) {
        table += line([&row](std::size_t column) { return row[static_cast<qsizetype>(column)]; });
    }
    return table;
}

// Escaping follows Shown, so it applies to the text as shown: a:b\c becomes a\:b\\c.
QString TerseField(const QString& text) {
    QString escaped;
    for (const QChar c : Shown(text)) {
        if (c == u'\\' || c == u':') {
            escaped += u'\\';
        }
        escaped += c;
    }
    return escaped;
}

QString ReportTerse(const std::vector<DeviceReport>& reports, const ReportFields& fields) {
    const ReportFields keys = Chosen(fields);
    QString lines;
    for (const DeviceReport& report : reports) {
        QStringList cells;
        for (const int key : keys) {
            cells << TerseField(CellText(report, key));
        }
        lines += cells.join(u':') + u'\n';
    }
    return lines;
}

} // namespace fenwick::ctl
