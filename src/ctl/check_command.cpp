// check: a monitoring plugin. By address the device is polled by unicast, as the liveness tick
// polls it, so that it is checked across a router; by MAC address it is looked for by one
// discovery. Nothing is kept: no monitor list is read, no event log line written.
#include "codec/device_record.h"
#include "core/lists/list_view_model.h"
#include "ctl/check_report.h"
#include "ctl/ctl_commands.h"
#include "ctl/ctl_output.h"
#include "ctl/ctl_session.h"
#include "ctl/ctl_texts.h"
#include "ctl/device_argument.h"
#include "ctl/exit_codes.h"

#include <QObject>

namespace fenwick::ctl {

int RunCheck(CtlSession& session, const CtlCommandLine& line) {
    const QString& typed = line.devices.front();
    const std::optional<DeviceArgument> device = ReadDeviceArgument(typed.toStdString());
    if (!device) {
        const CheckVerdict unknown = UnknownCheck(QString(texts::kNotADevice).arg(typed));
        Print(unknown.line);
        return unknown.status;
    }
    if (session.Start() != kExitDone) {
        const CheckVerdict unknown = UnknownCheck(session.StartProblem());
        Print(unknown.line);
        return unknown.status;
    }

    ManagerCore& core = session.Core();
    const qint64 began = session.Loop().ElapsedMilliseconds();
    CheckFinding finding{typed,
                         {},
                         {},
                         std::nullopt,
                         false,
                         line.waitSeconds,
                         line.warningMilliseconds,
                         line.criticalMilliseconds};
    // The answer is in once the device's row shows it, whichever list event shows it first;
    // the rest of its texts are read once the row is whole.
    const auto look = [&] {
        if (!finding.milliseconds && session.FindDiscovered(*device)) {
            finding.milliseconds = session.Loop().ElapsedMilliseconds() - began;
            session.Finish();
        }
    };
    QObject watcher;
    QObject::connect(&core.DiscoveryList(), &QAbstractItemModel::dataChanged, &watcher, look);
    QObject::connect(&core.DiscoveryList(), &QAbstractItemModel::rowsInserted, &watcher, look);
    const OperationResult sent =
        device->kind == DeviceArgument::Kind::Ip ? core.Poll(device->ip) : core.Discover();
    if (!sent.Succeeded()) {
        const CheckVerdict unknown = UnknownCheck(QString(texts::kCheckNotSent).arg(typed));
        Print(unknown.line);
        return unknown.status;
    }
    session.RunUntilFinished(line.waitSeconds * 1000);
    if (const std::optional<int> row = session.FindDiscovered(*device);
        finding.milliseconds && row) {
        const ListViewModel& list = core.DiscoveryList();
        finding.ip = list.Text(*row, ColumnOf(kDiscoveryFields, DeviceField::Ip));
        finding.name = list.Text(*row, ColumnOf(kDiscoveryFields, DeviceField::SystemName));
        const DeviceRecord* record = session.DiscoveredRecord(*row);
        finding.loaderMode = record != nullptr && record->AgentState == kAgentStateLoader;
    }
    const CheckVerdict verdict = JudgeCheck(finding);
    Print(verdict.line);
    return verdict.status;
}

} // namespace fenwick::ctl
