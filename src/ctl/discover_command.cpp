// discover and show: the Discovery List as a script reads it.
#include "core/lists/list_view_model.h"
#include "ctl/command_steps.h"
#include "ctl/ctl_commands.h"
#include "ctl/ctl_output.h"
#include "ctl/ctl_session.h"
#include "ctl/device_report.h"
#include "ctl/exit_codes.h"
#include "ctl/known_devices.h"

namespace fenwick::ctl {

// The wait is given in seconds and passed in milliseconds. Any exit code other than kExitDone from
// starting or discovering is returned unchanged.
int RunDiscover(CtlSession& session, const CtlCommandLine& line) {
    if (const int discovered = StartAndDiscover(session, line.waitSeconds * 1000);
        discovered != kExitDone) {
        return discovered;
    }
    std::vector<DeviceReport> reports;
    const ListViewModel& list = session.Core().DiscoveryList();
    // Rows are read in list order so that each row pairs with DiscoveredRecord of the same index.
    // Sorting only happens afterwards.
    for (int row = 0; row < list.RowCount(); ++row) {
        reports.push_back(ReportOfRow(list, row, session.DiscoveredRecord(row)));
    }
    SortByAddress(reports);
    // The cache is written from the sorted reports before anything is printed.
    RememberDiscovered(reports, DiscoveryCachePath());
    PrintReports(reports, line);
    return kExitDone;
}

// Only the first DEVICE is looked up. Arguments that do not read as devices end in kExitUsage.
int RunShow(CtlSession& session, const CtlCommandLine& line) {
    const std::optional<std::vector<DeviceArgument>> devices = ReadDevices(line.devices);
    if (!devices) {
        return kExitUsage;
    }
    const FoundDevice found = StartAndFindDevice(session, devices->front(), line.devices.front(),
                                                 line.waitSeconds * 1000);
    if (!found.row) {
        return found.exitCode;
    }
    const DeviceReport report = ReportOfRow(session.Core().DiscoveryList(), *found.row,
                                            session.DiscoveredRecord(*found.row));
    // With json a single object is printed, not an array of one.
    if (line.json) {
        PrintJson(ReportJson(report, line.fields));
    } else {
        PrintReports({report}, line);
    }
    return kExitDone;
}

} // namespace fenwick::ctl
