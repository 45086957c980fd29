// The core for one command from a script: no window, no display. A command calls the core's
// operations and waits in the session for what comes by signal; the core's boxes are answered
// without a word (a question with the choice that changes nothing), since everything a command
// reports is its own sentence for a result.
#pragma once

#include "core/app/manager_core.h"
#include "core/ports/config_folders.h"
#include "core/ports/core_ports.h"
#include "core/state/program_state.h"
#include "ctl/ctl_texts.h"
#include "ctl/device_argument.h"
#include "ctl/session_loop.h"

#include <QString>
#include <memory>
#include <optional>

namespace fenwick::ctl {

class CtlSession {
public:
    // Over the machine's real sockets, timers and addresses.
    explicit CtlSession(const ConfigFolders& folders);
    // Over the ports and loop given (the tests' doubles and manual clock).
    CtlSession(CorePorts ports, SessionLoop& loop, const ConfigFolders& folders);
    ~CtlSession();
    CtlSession(const CtlSession&) = delete;
    CtlSession& operator=(const CtlSession&) = delete;

    // Starts the core: kExitDone when the command can go on, otherwise kExitEnvironment after
    // saying why; `portsInUse` (its %1 and %2 the two ports) when another program holds them.
    int Start(ManagerCore::MonitorListUse use = ManagerCore::MonitorListUse::Leave,
              QLatin1String portsInUse = texts::kPortsInUse);

    ManagerCore& Core() { return core_; }
    // Why Start() failed, as it said it; empty when it did not.
    const QString& StartProblem() const { return startProblem_; }
    // The loop commands wait in, and time with.
    const SessionLoop& Loop() const { return loop_; }
    const QString& ConfigFolder() const { return folders_.folder; }

    // One discovery and the answers of `milliseconds`: kExitDone, or kExitEnvironment when it
    // could not be sent.
    int Discover(int milliseconds);
    // The Discovery List row of the device `device` names, from the last discovery.
    std::optional<int> FindDiscovered(const DeviceArgument& device);
    // The record behind a Discovery List row, and the key the core's operations know it by.
    const DeviceRecord* DiscoveredRecord(int row);
    DeviceKey DiscoveredKey(int row);
    // The MonitorTable entry behind Monitor List row `row`: a command never sorts the list, so
    // its rows stand in the table's order.
    const DeviceRecord* MonitoredRecord(int row);

    // Runs the event loop until Finish() or for `milliseconds` (negative: no limit); true when
    // Finish() ended it, or was called since the last run (a result that came at once).
    bool RunUntilFinished(int milliseconds);
    void Finish();

private:
    struct RealPlatform;
    void SayStartProblem(const QString& text);
    CtlSession(std::unique_ptr<RealPlatform> platform, const ConfigFolders& folders);

    std::unique_ptr<RealPlatform> platform_; // only over the real machine
    std::unique_ptr<ProgramState> state_;    // large tables: on the heap
    ConfigFolders folders_;
    SessionLoop& loop_;
    ManagerCore core_;
    bool finished_ = false;
    QString startProblem_;
};

} // namespace fenwick::ctl
