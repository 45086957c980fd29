// The fenwickctl command line: `fenwickctl [OPTIONS] COMMAND [ARGS]`, options before or after
// the command. Read whole before anything is built, so that a mistake exits 2 with nothing
// sent; the DEVICE texts are read later (ReadDeviceArgument), each on its own.
#pragma once

#include "ctl/device_report.h"

#include <QString>
#include <QStringList>
#include <optional>

namespace fenwick::ctl {

// The monitor list's three are commands of their own, written as two words ("monitor add").
enum class Command {
    Discover,
    Show,
    Set,
    Password,
    Upgrade,
    Check,
    Watch,
    MonitorList,
    MonitorAdd,
    MonitorRemove,
    KnownDevices, // for bash completion only: not listed in the help
};

struct CtlCommandLine {
    enum class Outcome {
        Run,     // run `command`
        Help,    // print `message` on standard output and exit 0
        Version, // the same
        Error,   // print `message` on standard error and exit 2
    };
    Outcome outcome = Outcome::Run;
    QString message;
    QString problem; // Error: what is wrong, without the advice around it

    Command command = Command::Discover;
    QString configFolder; // --config-dir, empty when not given
    bool json = false;
    int waitSeconds = 2; // --wait: the discovery's answers (monitor list: the polls')
    ReportFields fields; // discover, show, monitor list --fields: empty, every field
    bool terse = false;  // discover, show, monitor list --terse
    // check --warning, --critical: an answer slower than these is a warning, or critical.
    std::optional<int> warningMilliseconds, criticalMilliseconds;
    int replySeconds = 5;    // set, password --timeout: the device's answer to the request
    QStringList devices;     // as typed
    QString passwordFile;    // --password-file
    QString newPasswordFile; // password --new-password-file
    QString image;           // upgrade --image
    bool keepGoing = false;  // upgrade --keep-going
    int parallel = 1;        // upgrade --parallel: devices in flight at most
    bool canary = false;     // upgrade --canary: the first device alone, first
    bool dryRun = false;     // upgrade --dry-run: the plan, nothing sent to a device
    bool syslog = false;     // watch --syslog: each trap to the system log too
    // set: the values to change; the device's others stay as they are.
    std::optional<QString> ip, mask, gateway, trapIp, name, location;
};

// Reads the arguments after the program's name.
CtlCommandLine ReadCtlCommandLine(const QStringList& arguments);

} // namespace fenwick::ctl
