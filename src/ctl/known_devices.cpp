#include "known_devices.h"

#include "codec/monitor_records.h"
#include "core/support/latin1.h"
#include "ctl/device_argument.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStandardPaths>

namespace fenwick::ctl {
namespace {

// A cache line holds no more than this; anything longer is not ours.
constexpr qint64 kLongestLine = 64;
// A cache or a monitor list beyond this is not read: completion must stay quick.
constexpr qint64 kLargestFile = 1 << 20;

void AddOnce(QStringList& devices, const QString& device) {
    // Only what a DEVICE argument accepts: a cache another program wrote cannot slip in words.
    if (!device.isEmpty() && ReadDeviceArgument(device.toStdString()) &&
        !devices.contains(device)) {
        devices << device;
    }
}

} // namespace

QString DiscoveryCachePath() {
    return QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation) +
           QStringLiteral("/fenwick/discovered");
}

void RememberDiscovered(const std::vector<DeviceReport>& reports, const QString& path) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        return;
    }
    for (const DeviceReport& report : reports) {
        file.write((report.Text(DeviceField::Mac) + u' ' + report.Text(DeviceField::Ip) + u'\n')
                       .toLatin1());
    }
    static_cast<void>(file.commit()); // a cache: a failed write only leaves the old one
}

QStringList KnownDevices(const QString& monitorFile, const QString& cachePath) {
    QStringList devices;
    QFile monitor(monitorFile);
    if (monitor.open(QIODevice::ReadOnly) && monitor.size() <= kLargestFile) {
        const QByteArray bytes = monitor.readAll();
        if (const auto records = DecodeMonitorFile(
                std::span(reinterpret_cast<const std::uint8_t*>(bytes.constData()),
                          static_cast<std::size_t>(bytes.size())))) {
            for (const DeviceRecord& record : *records) {
                AddOnce(devices, Latin1(FieldText(record.MacText)));
                AddOnce(devices, Latin1(FieldText(record.IpText)));
            }
        }
    }
    QFile cache(cachePath);
    if (cache.open(QIODevice::ReadOnly) && cache.size() <= kLargestFile) {
        while (!cache.atEnd()) {
            const QByteArray line = cache.readLine(kLongestLine);
            if (!line.endsWith('\n') && !cache.atEnd()) {
                // Longer than any line of ours: the whole line is skipped, not read in pieces.
                while (!cache.atEnd() && !cache.readLine(kLongestLine).endsWith('\n')) {
                }
                continue;
            }
            for (const QString& word :
                 QString::fromLatin1(line).trimmed().split(u' ', Qt::SkipEmptyParts)) {
                AddOnce(devices, word);
            }
        }
    }
    return devices;
}

} // namespace fenwick::ctl
