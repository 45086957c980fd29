// monitor list, add and remove: the monitor list that `watch` and the window use, kept from a
// command line (on a server without a display, say). The list is restored as the window
// restores it at start-up and written as its "Monitor save" writes it; the session's sockets
// are what keeps the window or `watch`, which hold the list, from running meanwhile.
#include "codec/device_tables.h"
#include "codec/text_forms.h"
#include "core/lists/device_columns.h"
#include "core/lists/list_view_model.h"
#include "core/lists/monitor_file.h"
#include "core/lists/monitor_list_service.h"
#include "ctl/command_steps.h"
#include "ctl/ctl_commands.h"
#include "ctl/ctl_output.h"
#include "ctl/ctl_session.h"
#include "ctl/ctl_texts.h"
#include "ctl/exit_codes.h"
#include "ctl/result_sentences.h"

#include <algorithm>

namespace fenwick::ctl {
namespace {

// Whether the monitor list holds the device `device` names, by its MAC or its address.
bool Monitored(CtlSession& session, const DeviceArgument& device) {
    const DeviceTable& table = session.Core().State().MonitorTable;
    const int count = session.Core().MonitorService().Count();
    if (device.kind == DeviceArgument::Kind::Mac) {
        return FindMonitorByMac(table, count, device.macText).has_value();
    }
    return FindMonitorByIp(table, count, AddressText(device.ip)).has_value();
}

// Why the core refused to add `typed`.
QString RefusalSentence(const OperationResult& result, const QString& typed) {
    switch (result.check) {
    case FailedCheck::DuplicateIp:
        return QString(texts::kMonitorAddressTaken).arg(typed);
    case FailedCheck::IllegalIp:
        return QString(texts::kNotAHostAddress).arg(typed);
    default:
        return CheckSentence(result.check, typed);
    }
}

// The device `device` names added as the window adds it: moved over from the found devices,
// or by its address alone when it did not answer. The exit status of this device.
int Add(CtlSession& session, const DeviceArgument& device, const QString& typed, bool& changed) {
    if (Monitored(session, device)) {
        Say(QString(texts::kAlreadyMonitored).arg(typed));
        return kExitDone;
    }
    const std::optional<int> row = session.FindDiscovered(device);
    if (!row && device.kind == DeviceArgument::Kind::Mac) {
        Say(QString(texts::kMacNotAnswering).arg(typed));
        return kExitDeviceFailed;
    }
    const OperationResult added = row ? session.Core().AddToMonitorList(session.DiscoveredKey(*row))
                                      : session.Core().AddItem(device.ip);
    if (!added.Succeeded()) {
        Say(RefusalSentence(added, typed));
        return ExitCodeOf(added);
    }
    changed = true;
    Say(QString(row ? texts::kMonitorAdded : texts::kAddedByAddress).arg(typed));
    return kExitDone;
}

// monitor.cfg written as "Monitor save" writes it: kExitDone, or kExitEnvironment after saying
// why it was not.
int Save(CtlSession& session) {
    const OperationResult saved = session.Core().SaveMonitorFile();
    if (saved.Succeeded()) {
        return kExitDone;
    }
    Say(QString(texts::kMonitorNotSaved)
            .arg(MonitorFile::DefaultPath(session.ConfigFolder()), Shown(saved.systemText)));
    return kExitEnvironment;
}

// The session on the operator's monitor list, refused while another program holds it.
int StartToChange(CtlSession& session) {
    return session.Start(ManagerCore::MonitorListUse::Restore, texts::kMonitorListHeld);
}

} // namespace

int RunMonitorList(CtlSession& session, const CtlCommandLine& line) {
    if (const int started = session.Start(ManagerCore::MonitorListUse::Restore);
        started != kExitDone) {
        return started;
    }
    ManagerCore& core = session.Core();
    if (core.MonitorService().Count() > 0) {
        // One poll each, as the liveness polling sends it; the answers within the wait count.
        if (const int error = core.PollMonitorList(); error != 0) {
            Say(QString(texts::kPollNotSent).arg(error));
        }
        session.RunUntilFinished(line.waitSeconds * 1000);
    }
    std::vector<DeviceReport> reports;
    const ListViewModel& list = core.MonitorList();
    for (int row = 0; row < list.RowCount(); ++row) {
        const DeviceRecord* record = session.MonitoredRecord(row);
        DeviceReport& report = reports.emplace_back(ReportOfRow(list, row, record, kMonitorFields));
        if (record != nullptr && record->IpAddress != 0) {
            report.alive = record->Answered == kAnswered;
        }
    }
    // In the list's own order, as the window shows it and `watch` reads it.
    PrintReports(reports, line, ReportKeySet::Monitor);
    return kExitDone;
}

int RunMonitorAdd(CtlSession& session, const CtlCommandLine& line) {
    const std::optional<std::vector<DeviceArgument>> devices = ReadDevices(line.devices);
    if (!devices) {
        return kExitUsage;
    }
    if (const int started = StartToChange(session); started != kExitDone) {
        return started;
    }
    if (const int discovered = session.Discover(line.waitSeconds * 1000); discovered != kExitDone) {
        return discovered;
    }
    int status = kExitDone;
    bool changed = false;
    for (std::size_t i = 0; i < devices->size(); ++i) {
        status = std::max(
            status, Add(session, (*devices)[i], line.devices[static_cast<qsizetype>(i)], changed));
    }
    if (changed) {
        if (const int saved = Save(session); saved != kExitDone) {
            return saved;
        }
    }
    return status;
}

int RunMonitorRemove(CtlSession& session, const CtlCommandLine& line) {
    const std::optional<std::vector<DeviceArgument>> devices = ReadDevices(line.devices);
    if (!devices) {
        return kExitUsage;
    }
    if (const int started = StartToChange(session); started != kExitDone) {
        return started;
    }
    int status = kExitDone;
    bool changed = false;
    for (std::size_t i = 0; i < devices->size(); ++i) {
        const DeviceArgument& device = (*devices)[i];
        const QString& typed = line.devices[static_cast<qsizetype>(i)];
        const bool byMac = device.kind == DeviceArgument::Kind::Mac;
        const int removed = session.Core().DeleteEntries(
            byMac ? device.macText : std::string(), byMac ? std::string() : AddressText(device.ip));
        if (removed == 0) {
            Say(QString(texts::kNotMonitored).arg(typed));
            status = kExitDeviceFailed;
            continue;
        }
        changed = true;
        Say(QString(texts::kMonitorRemoved).arg(typed));
    }
    if (changed) {
        if (const int saved = Save(session); saved != kExitDone) {
            return saved;
        }
    }
    return status;
}

} // namespace fenwick::ctl
