// Sending a set request (configuration or password) to the chosen device: by unicast to a
// Monitor List device's current address, by broadcast to a Discovery List device, which knows
// itself by the MAC address in the header.
#pragma once

#include "core/state/program_state.h"
#include "core/support/operation_result.h"

#include <QString>
#include <optional>

namespace fenwick {

class MonitorListService;
class ProtocolSockets;
class SetReplies;

// What became of a dialog's "Set": the dialog stays open only after a failed check.
enum class SetOutcome {
    Sent,
    CheckFailed, // the operator has been told; nothing was sent
    SendFailed,  // the operator has been told; the request is not repeated
};

// A set operation's start: the result when it ended at once (a check failed, nothing could be
// sent), nothing when the request went out and SetReplies::setFinished will tell its end.
using SetStart = std::optional<OperationResult>;

// The dialog's outcome of a set operation's start.
SetOutcome OutcomeOf(const SetStart& start);

class SetRequest {
public:
    SetRequest(ProgramState& state, ProtocolSockets& sockets, MonitorListService& monitor,
               SetReplies& replies);

    // Sends `request` (its MacText addresses the header, its fields make the body) to the
    // device SelectedIndex and SelectedInMonitor name, counting it as a request to the
    // monitored devices it reaches, and waits for its answer. `unicastFailText` is the message
    // of a failed unicast send. A MAC text that cannot make a header sends and remembers
    // nothing.
    [[nodiscard]] SetStart Send(const DeviceRecord& request, const QString& unicastFailText);

private:
    [[nodiscard]] SetStart SendRequest(const DeviceRecord& request, const QString& unicastFailText);

    ProgramState& state_;
    ProtocolSockets& sockets_;
    MonitorListService& monitor_;
    SetReplies& replies_;
};

} // namespace fenwick
