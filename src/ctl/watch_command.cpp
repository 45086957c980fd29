// watch: the traps of the monitor list's devices, one line each as it comes, until SIGINT or
// SIGTERM; the event log gets the same lines as the window writes, and with --syslog the
// system log an entry each.
#include "core/lists/list_view_model.h"
#include "core/monitor/trap_reception.h"
#include "ctl/ctl_commands.h"
#include "ctl/ctl_output.h"
#include "ctl/ctl_session.h"
#include "ctl/ctl_texts.h"
#include "ctl/exit_codes.h"
#include "ctl/stop_signals.h"
#include "ctl/system_log.h"
#include "ctl/trap_syslog.h"

#include <QDateTime>
#include <optional>

namespace fenwick::ctl {
namespace {

QString Latin1Text(const std::string& text) {
    return QString::fromLatin1(text.data(), static_cast<qsizetype>(text.size()));
}

// The trap's timestamp text (local time) in ISO 8601 with the local offset.
QString IsoTime(const std::string& timeText) {
    QDateTime local =
        QDateTime::fromString(Latin1Text(timeText), QStringLiteral("MM/dd/yyyy HH:mm:ss"));
    if (!local.isValid()) {
        local = QDateTime::currentDateTime();
    }
    return local.toOffsetFromUtc(local.offsetFromUtc()).toString(Qt::ISODate);
}

} // namespace

int RunWatch(CtlSession& session, const CtlCommandLine& line) {
    if (const int started = session.Start(ManagerCore::MonitorListUse::Restore);
        started != kExitDone) {
        return started;
    }
    const int monitored = session.Core().MonitorList().RowCount();
    if (monitored == 0) {
        Say(texts::kEmptyMonitorList);
        return kExitEnvironment;
    }
    std::optional<LocalSystemLog> systemLog;
    std::optional<TrapSyslog> trapSyslog;
    if (line.syslog) {
        systemLog.emplace(kSyslogIdent, SyslogFacility());
        trapSyslog.emplace(*systemLog);
    }
    Say(QString(texts::kWatching).arg(monitored));
    QObject::connect(
        &session.Core().Reception(), &TrapReception::trapAccepted,
        [&line, &trapSyslog](const AcceptedTrap& trap) {
            if (line.json) {
                PrintJson(QJsonObject{{QLatin1String("time"), IsoTime(trap.timeText)},
                                      {QLatin1String("ip"), Latin1Text(trap.address)},
                                      {QLatin1String("event"), Latin1Text(trap.eventText)}});
            } else {
                // One line per trap, whatever a device puts in its text.
                Print(Shown(Latin1Text(trap.timeText) + u' ' + Latin1Text(trap.address) +
                            QStringLiteral(" Trap :") + Latin1Text(trap.eventText)) +
                      u'\n');
            }
            if (trapSyslog) {
                trapSyslog->Log(trap);
            }
        });
    const StopSignals stopSignals([&session] { session.Finish(); });
    session.RunUntilFinished(-1);
    return kExitDone;
}

} // namespace fenwick::ctl
