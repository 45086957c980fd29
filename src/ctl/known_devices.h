// The devices fenwickctl knows of without asking the network, for bash completion: those of the
// monitor list (monitor.cfg) and those the last discover found (a cache in
// $XDG_CACHE_HOME/fenwick). Nothing is sent and no port is held, so completing a DEVICE is quick
// and never disturbs the window or watch.
#pragma once

#include "ctl/device_report.h"

#include <QString>
#include <QStringList>
#include <vector>

namespace fenwick::ctl {

// Where discover leaves what it found.
QString DiscoveryCachePath();

// Replaces the cache with `reports`' MAC and IP addresses, one device a line; a cache that
// cannot be written is left as it was, without a word.
void RememberDiscovered(const std::vector<DeviceReport>& reports, const QString& path);

// Every MAC and IP address of the monitor list in `monitorFile` and of the cache at
// `cachePath`, each once, in that order. A file that is missing or unreadable adds nothing.
QStringList KnownDevices(const QString& monitorFile, const QString& cachePath);

} // namespace fenwick::ctl
