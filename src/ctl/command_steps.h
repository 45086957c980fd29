// Steps the commands share: the device a DEVICE names, found by one discovery; and the wait for
// a device's answer to a set request.
#pragma once

#include "codec/device_record.h"
#include "core/config/set_request.h"
#include "ctl/ctl_command_line.h"
#include "ctl/device_argument.h"
#include "ctl/device_report.h"

#include <QString>
#include <optional>
#include <vector>

namespace fenwick::ctl {

class CtlSession;

// A table, terse lines or a JSON array of `reports`, of the fields the command line chose
// among the keys of `keys`.
void PrintReports(const std::vector<DeviceReport>& reports, const CtlCommandLine& line,
                  ReportKeySet keys = ReportKeySet::Discovery);

// The DEVICE texts read, each checked; nothing after saying which one is wrong.
std::optional<std::vector<DeviceArgument>> ReadDevices(const QStringList& texts);

// A device found, or the exit status that ends the command.
struct FoundDevice {
    std::optional<int> row; // in the Discovery List
    int exitCode = 0;
};

// The session started and one discovery with its answers of `waitMilliseconds`: kExitDone, or
// the exit status that ends the command (said why).
int StartAndDiscover(CtlSession& session, int waitMilliseconds);

// The session started, one discovery, then the Discovery List row of `device` (`typed` names
// it to the operator).
FoundDevice StartAndFindDevice(CtlSession& session, const DeviceArgument& device,
                               const QString& typed, int waitMilliseconds);

// The device's current password, from --password-file, FENWICK_PASSWORD or the terminal;
// nothing after saying why there is none. `devices` names them in the terminal's question.
std::optional<QString> CurrentPassword(const CtlCommandLine& line, const QString& devices);

// Who a set request is for, and how its end is reported.
struct SetTarget {
    QString typed;                        // the DEVICE as typed
    const DeviceRecord* record = nullptr; // the device found for it; null: none
    bool json = false; // --json: also one object (device, mac, ip, result, reason) on stdout
};

// What became of a set request: at once when it ended before anything went out (kExitUsage
// for a value that fails its check), otherwise once the device answers or the core's wait for
// it ends; each result is said in fenwickctl's words.
int SetResult(CtlSession& session, const SetStart& start, const SetTarget& target);

// A device that cannot take the command (`result` of its choice): said; the exit status.
int Refuse(const OperationResult& result, const SetTarget& target);

// The end of a set or password command that found no device (`found`): its JSON object.
int NotFound(const FoundDevice& found, const SetTarget& target);

} // namespace fenwick::ctl
