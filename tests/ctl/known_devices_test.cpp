// The devices bash completion offers: the monitor list's and the last discover's, each once,
// and nothing from a cache that is not a list of addresses.
#include "codec/device_record.h"
#include "codec/monitor_records.h"
#include "core/lists/list_view_model.h"
#include "ctl/known_devices.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace fenwick::ctl {
namespace {

// Starts from ZeroRecord, so every field other than the two texts keeps its zero value. An empty
// mac leaves the MAC text empty, which is how a device added by address alone looks.
DeviceRecord Monitored(const char* mac, const char* ip) {
    DeviceRecord record = ZeroRecord();
    SetFieldText(record.MacText, mac);
    SetFieldText(record.IpText, ip);
    return record;
}

TEST(KnownDevices, AreTheMonitorListsThenTheLastDiscoverysEachOnce) {
    const QTemporaryDir folder;
    const QString monitor = folder.path() + QStringLiteral("/monitor.cfg");
    const QString cache = folder.path() + QStringLiteral("/cache/fenwick/discovered");
    const DeviceRecord records[] = {Monitored("000a5b000001", "10.77.0.1"),
                                    Monitored("", "10.77.0.2")}; // added by address alone
    const std::vector<std::uint8_t> bytes = EncodeMonitorFile(records);
    QFile file(monitor);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(reinterpret_cast<const char*>(bytes.data()), static_cast<qint64>(bytes.size()));
    file.close();
    // The cache path's folders do not exist yet, so only the monitor list counts. Its first record
    // gives its MAC and then its address; the second gives only its address because its MAC text
    // is empty.
    EXPECT_EQ(KnownDevices(monitor, cache),
              (QStringList{QStringLiteral("000a5b000001"), QStringLiteral("10.77.0.1"),
                           QStringLiteral("10.77.0.2")}))
        << "no cache yet";

    ListViewModel list{DiscoveryColumns()};
    std::vector<DeviceReport> found;
    for (const DeviceRecord& record :
         {Monitored("000a5b000001", "10.77.0.1"), Monitored("000a5b000009", "10.77.0.9")}) {
        // Each record goes through a row of a ListViewModel with the discovery columns, and
        // ReportOfRow turns that row into the DeviceReport that RememberDiscovered takes.
        const int row = list.InsertRow(list.RowCount(), 0, {});
        SetDeviceTexts(list, row, record, kDiscoveryFields);
        found.push_back(ReportOfRow(list, row, &record));
    }
    RememberDiscovered(found, cache);
    EXPECT_EQ(KnownDevices(monitor, cache),
              (QStringList{QStringLiteral("000a5b000001"), QStringLiteral("10.77.0.1"),
                           QStringLiteral("10.77.0.2"), QStringLiteral("000a5b000009"),
                           QStringLiteral("10.77.0.9")}));

    // A cache someone else wrote offers only what a DEVICE can be.
    QFile foreign(cache);
    ASSERT_TRUE(foreign.open(QIODevice::WriteOnly | QIODevice::Truncate));
    foreign.write("$(reboot) 10.77.0.5\n-rf --config-dir\n" + QByteArray(200, 'a') +
                  " 10.77.0.6\n000A5B00000B\n");
    foreign.close();
    // An empty monitor path leaves only the cache. The first line still gives its address, while
    // the line of options and the line opening with a 200-letter word give nothing, not even that
    // line's 10.77.0.6. The upper-case MAC is kept as written.
    EXPECT_EQ(KnownDevices(QString(), cache),
              (QStringList{QStringLiteral("10.77.0.5"), QStringLiteral("000A5B00000B")}));
}

} // namespace
} // namespace fenwick::ctl
