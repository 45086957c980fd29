// Choosing the one device a configuration, password or upgrade command acts on: what is
// selected in the two lists, and whether the chosen device's agent can take the command.
#pragma once

#include "core/lists/main_lists.h"
#include "core/ports/user_prompts.h"
#include "core/state/program_state.h"
#include "core/support/operation_result.h"

#include <optional>
#include <string>
#include <string_view>

namespace fenwick {

// ClassifySelection's results.
enum class SelectionKind {
    SeveralSelected = 1, // more than one row in either list
    NoneSelected = 2,
    OneInDiscovery = 3, // wins when each list has one selected row
    OneInMonitor = 4,
};

// CheckAgent's results.
enum class AgentVerdict {
    Usable = 0,
    ProtocolNotSupported = 5,
    InterfaceNotSupported = 6,
    InterfaceZero = 7, // refused without a word
};

// What the chosen device is for: the upgrade also takes agents of interface version 0 and
// agents in loader mode, which it is there to mend.
enum class DeviceCommand { Configuration, Upgrade };

struct AgentCheck {
    AgentVerdict verdict;
    int index; // into the DiscoveryTable or the MonitorTable
};

// A device as an operation names it: its MAC text in the list it is found in.
struct DeviceKey {
    bool inMonitor = false; // the Monitor List, or the Discovery List
    std::string macText;
};

// Whether `record`'s agent can take `command` for its protocol and interface versions; the
// refusal the button gives otherwise (interface version 0 refused without a word, except for an
// upgrade).
[[nodiscard]] OperationResult CheckAgentVersions(const DeviceRecord& record, DeviceCommand command);

class DeviceSelection {
public:
    DeviceSelection(ProgramState& state, UserPrompts& prompts, MainLists lists);

    SelectionKind ClassifySelection() const;

    // Judges the device of the first selected row of the Monitor List (`fromMonitor`) or of
    // the Discovery List; nothing when no row is selected or its entry is not in the table.
    std::optional<AgentCheck> CheckAgent(bool fromMonitor) const;

    // The button procedure of "Configuration setting", "Password change" and "Firmware
    // upgrade": writes SelectedIndex and SelectedInMonitor and returns true when the command
    // may go on; otherwise the operator has been told why (or, for interface version 0 under
    // a configuration command, nothing is said).
    [[nodiscard]] bool ChooseDevice(DeviceCommand command = DeviceCommand::Configuration);

    // The same choice for an operation: the first entry of `device`'s list with its MAC text,
    // judged as the button judges it, with both lists' row counts captured. Success when the
    // command may go on; nothing is told.
    [[nodiscard]] OperationResult Choose(const DeviceKey& device, DeviceCommand command);

    // The record of the chosen device.
    const DeviceRecord& Chosen() const;

    // A dialog stays open while the lists change under it (a discovery refills its list, a
    // device is deleted), so SelectedIndex may by then name another device. Finds the device
    // with `macText` again in the list it was chosen from and makes it SelectedIndex; a
    // CheckFailed (DeviceGone) when that list no longer holds it.
    [[nodiscard]] OperationResult FindChosenAgain(std::string_view macText);

private:
    // Judges entry `index` of the Monitor List's table (`fromMonitor`) or the Discovery List's.
    // SelectedIndex is written from the interface check on, even when the device turns out
    // unusable.
    [[nodiscard]] OperationResult ChooseEntry(bool fromMonitor, int index, DeviceCommand command);
    void ShowError(const QString& text);

    ProgramState& state_;
    UserPrompts& prompts_;
    MainLists lists_;
};

} // namespace fenwick
