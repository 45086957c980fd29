// What `check` says to a monitoring system (Nagios, Icinga, Zabbix, Checkmk): one line on
// standard output, "FENWICK STATUS - text | performance data", and the status as the exit code,
// as monitoring plugins give them.
#pragma once

#include <QString>
#include <optional>

namespace fenwick::ctl {

enum PluginStatus : int {
    kPluginOk = 0,
    kPluginWarning = 1,
    kPluginCritical = 2,
    kPluginUnknown = 3,
};

// What one check found.
struct CheckFinding {
    QString device;                     // the DEVICE as typed
    QString name;                       // the system name it reports; empty: none
    QString ip;                         // the address it answered from
    std::optional<qint64> milliseconds; // until its answer; nothing: no answer within the wait
    bool loaderMode = false;
    int waitSeconds = 0;
    std::optional<int> warningMilliseconds, criticalMilliseconds;
};

struct CheckVerdict {
    PluginStatus status;
    QString line; // with its line end
};

// OK when the device answers; WARNING in loader mode or slower than the warning limit;
// CRITICAL without an answer or slower than the critical limit.
CheckVerdict JudgeCheck(const CheckFinding& finding);

// UNKNOWN: the check could not be made (`why`: the command line, no define.ecf, ports in use).
CheckVerdict UnknownCheck(const QString& why);

} // namespace fenwick::ctl
