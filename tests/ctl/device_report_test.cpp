// What discover and show print of the Discovery List: the list's texts under the JSON keys
// scripts rely on, in address order, and a table whose columns line up.
#include "codec/device_record.h"
#include "core/lists/list_view_model.h"
#include "ctl/device_report.h"

#include <QJsonArray>
#include <QStringList>
#include <gtest/gtest.h>

namespace fenwick::ctl {
namespace {

DeviceRecord Device(const char* ip, const char* mac, const char* name, bool loader = false) {
    DeviceRecord record = ZeroRecord();
    SetFieldText(record.IpText, ip);
    SetFieldText(record.MacText, mac);
    SetFieldText(record.SystemName, name);
    SetFieldText(record.ProductName, "Lab Switch");
    SetFieldText(record.TrapIpText, "10.0.0.1");
    record.ProtocolVersion = 2;
    record.Direction = 1;
    record.InterfaceVersion = 1;
    record.AgentState = loader ? kAgentStateLoader : 0;
    return record;
}

// Holds one Discovery-columns list for the whole test, so a second Discovered call in the same
// test appends below the rows of the first.
class Reports : public ::testing::Test {
protected:
    // The list in arrival order, as discovery fills it.
    std::vector<DeviceReport> Discovered(const std::vector<DeviceRecord>& records) {
        std::vector<DeviceReport> reports;
        for (const DeviceRecord& record : records) {
            // Inserting at RowCount appends, keeping arrival order; the returned row index is what
            // both SetDeviceTexts and ReportOfRow must be given.
            const int row = list.InsertRow(list.RowCount(), 0, {});
            SetDeviceTexts(list, row, record, kDiscoveryFields);
            // Reports are built from the row after its texts are set, so they carry what the list
            // shows, not the raw record alone.
            reports.push_back(ReportOfRow(list, row, &record));
        }
        return reports;
    }

    ListViewModel list{DiscoveryColumns()};
};

TEST_F(Reports, AreSortedByAddressAsNumbersNotAsTexts) {
    std::vector<DeviceReport> reports = Discovered({
        Device("10.0.0.10", "00000000000a", "ten"), Device("10.0.0.9", "000000000009", "nine"),
        Device("9.255.0.1", "000000000001", "low"),
        Device("10.0.0.9", "000000000008", "twin"), // two devices claiming one address
    });
    SortByAddress(reports);
    QStringList names;
    for (const DeviceReport& report : reports) {
        names << report.Text(DeviceField::SystemName);
    }
    EXPECT_EQ(names, (QStringList{QStringLiteral("low"), QStringLiteral("twin"),
                                  QStringLiteral("nine"), QStringLiteral("ten")}));
}

TEST_F(Reports, JsonCarriesTheListsTextsUnderTheirKeys) {
    const std::vector<DeviceReport> reports = Discovered(
        {Device("10.0.0.2", "0011aabbccdd", "core"), Device("10.0.0.3", "0011aabbccee", "", true)});
    const QJsonObject device = ReportJson(reports[0]);
    // QJsonObject returns its keys in sorted order, so this compares the set of ten keys, not the
    // order a script would see them printed.
    EXPECT_EQ(
        device.keys(),
        (QStringList{QStringLiteral("gateway"), QStringLiteral("ip"), QStringLiteral("loader_mode"),
                     QStringLiteral("location"), QStringLiteral("mac"), QStringLiteral("product"),
                     QStringLiteral("subnet_mask"), QStringLiteral("system_name"),
                     QStringLiteral("trap_ip"), QStringLiteral("version")}));
    EXPECT_EQ(device[QStringLiteral("mac")], QStringLiteral("0011aabbccdd"));
    EXPECT_EQ(device[QStringLiteral("ip")], QStringLiteral("10.0.0.2"));
    EXPECT_EQ(device[QStringLiteral("system_name")], QStringLiteral("core"));
    EXPECT_EQ(device[QStringLiteral("product")], QStringLiteral("Lab Switch"));
    EXPECT_EQ(device[QStringLiteral("trap_ip")], QStringLiteral("10.0.0.1"));
    EXPECT_EQ(device[QStringLiteral("version")], QStringLiteral("2.001.001"));
    EXPECT_EQ(device[QStringLiteral("loader_mode")], false);
    EXPECT_EQ(ReportJson(reports[1])[QStringLiteral("loader_mode")], true);
    EXPECT_EQ(ReportsJson(reports).size(), 2);
}

TEST_F(Reports, TheTableLinesUpEveryColumnUnderItsHeading) {
    const std::vector<DeviceReport> reports =
        Discovered({Device("10.0.0.2", "0011aabbccdd", "a-rather-long-name"),
                    Device("192.168.100.200", "0011aabbccee", "x")});
    // Skipping empty parts drops the piece after the final newline, so three lines means one
    // heading and one line per device.
    const QStringList lines = ReportTable(reports).split(u'\n', Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 3);
    EXPECT_TRUE(lines[0].startsWith(QStringLiteral("MAC Address")));
    const qsizetype nameColumn = lines[0].indexOf(QStringLiteral("System Name"));
    const qsizetype locationColumn = lines[0].indexOf(QStringLiteral("Location"));
    EXPECT_EQ(lines[1].indexOf(QStringLiteral("a-rather-long-name")), nameColumn);
    EXPECT_EQ(lines[2].mid(nameColumn, 2), QStringLiteral("x "));
    // "a-rather-long-name" is 18 characters, so the Location heading must start past it for the
    // column to fit its longest value.
    EXPECT_GT(locationColumn, nameColumn + qsizetype{18}) << "as wide as the longest name";
    EXPECT_EQ(lines[2].indexOf(QStringLiteral("10.0.0.1")),
              lines[0].indexOf(QStringLiteral("Trap IP")));
}

TEST_F(Reports, AValueTheDeviceDidNotReportIsNullNeverEmpty) {
    DeviceRecord loader = Device("10.0.0.3", "0011aabbccee", "", true);
    SetFieldText(loader.ProductName, "");
    DeviceRecord named = Device("10.0.0.2", "0011aabbccdd", "");
    SetFieldText(named.GatewayText, "0.0.0.0");
    const std::vector<DeviceReport> reports = Discovered({named, loader});
    const QJsonObject answered = ReportJson(reports[0]);
    // Equal to an empty string; the isString check below rules out null, which this comparison
    // alone would not.
    EXPECT_EQ(answered[QStringLiteral("system_name")], QString()) << "an empty name is a name";
    EXPECT_TRUE(answered[QStringLiteral("system_name")].isString());
    EXPECT_EQ(answered[QStringLiteral("gateway")], QStringLiteral("0.0.0.0"));
    const QJsonObject unnamed = ReportJson(reports[1]);
    for (const char* key : {"system_name", "location", "product"}) {
        EXPECT_TRUE(unnamed[QLatin1String(key)].isNull()) << key;
    }
    EXPECT_EQ(unnamed[QStringLiteral("ip")], QStringLiteral("10.0.0.3"));
    // Every key of the loader report, null ones included, must differ from "", so no field reaches
    // a script as an empty string.
    for (const QString& key : unnamed.keys()) {
        EXPECT_NE(unnamed[key], QString()) << key.toStdString() << ": never \"\"";
    }
}

// A monitor entry given only an address, with alive set false by hand, must leave every field the
// device never answered null.
TEST(MonitorReports, AnEntryAddedByItsAddressAloneReportsOnlyThatAddress) {
    ListViewModel monitor{MonitorColumns()};
    DeviceRecord byAddress = ZeroRecord();
    SetFieldText(byAddress.IpText, "10.0.0.7");
    const int row = monitor.InsertRow(0, 0, {});
    SetDeviceTexts(monitor, row, byAddress, kMonitorFields);
    DeviceReport report = ReportOfRow(monitor, row, &byAddress, kMonitorFields);
    report.alive = false;
    const QJsonObject json = ReportJson(report, ChosenFields({}, ReportKeySet::Monitor));
    EXPECT_EQ(json[QStringLiteral("ip")], QStringLiteral("10.0.0.7"));
    EXPECT_EQ(json[QStringLiteral("alive")], false);
    for (const char* key : {"mac", "version", "product", "system_name", "loader_mode"}) {
        EXPECT_TRUE(json[QLatin1String(key)].isNull()) << key;
    }
    EXPECT_EQ(ReportTerse({report}, *ReadReportFields(QStringLiteral("ip,version,loader_mode"),
                                                      ReportKeySet::Monitor)
                                         .fields),
              QStringLiteral("10.0.0.7::\n"));
}

TEST_F(Reports, FieldsChooseAndOrderTheColumnsAndTerseLinesEscapeTheirSeparator) {
    // A list of only known names yields fields; an unknown name leaves fields empty and is
    // returned in unknown, here "speed".
    const FieldsReading chosen = ReadReportFields(QStringLiteral("system_name,ip,loader_mode"));
    ASSERT_TRUE(chosen.fields.has_value());
    EXPECT_EQ(ReadReportFields(QStringLiteral("ip,speed")).unknown, QStringLiteral("speed"));
    const std::vector<DeviceReport> reports =
        Discovered({Device("10.0.0.2", "0011aabbccdd", "a:b\\c\nd")});
    // Terse lines join the chosen fields with ':' in the order asked; in a value ':' becomes "\:",
    // '\' becomes "\\" and a newline a blank.
    EXPECT_EQ(ReportTerse(reports, *chosen.fields),
              QStringLiteral("a\\:b\\\\c d:10.0.0.2:false\n"));
    EXPECT_EQ(ReportTable(reports, *chosen.fields).split(u'\n').front().simplified(),
              QStringLiteral("System Name IP Address Loader mode"));
    // Only the three chosen keys remain; their order shows in the table and terse lines, since
    // JSON keys come back sorted.
    EXPECT_EQ(ReportJson(reports[0], *chosen.fields).keys(),
              (QStringList{QStringLiteral("ip"), QStringLiteral("loader_mode"),
                           QStringLiteral("system_name")}));

    struct Case {
        const char* text;
        const char* field;
    };
    // "\\:" is the two characters backslash and colon, giving "\\\:"; an empty text stays empty
    // and a tab becomes a blank.
    for (const Case& c : {Case{"plain", "plain"}, Case{"a:b", "a\\:b"}, Case{"a\\b", "a\\\\b"},
                          Case{"\\:", "\\\\\\:"}, Case{"", ""}, Case{"tab\there", "tab here"}}) {
        EXPECT_EQ(TerseField(QString::fromLatin1(c.text)), QString::fromLatin1(c.field)) << c.text;
    }
}

} // namespace
} // namespace fenwick::ctl
