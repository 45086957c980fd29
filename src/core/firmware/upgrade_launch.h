// "Firmware upgrade" on the main window: the one device to upgrade, and the checks made before
// its upgrade window opens.
#pragma once

#include "core/lists/main_lists.h"
#include "core/ports/local_addresses.h"
#include "core/ports/user_prompts.h"
#include "core/state/program_state.h"
#include "core/support/operation_result.h"

#include <span>

namespace fenwick {

class DeviceSelection;
class UpgradeConfirmation;
struct DeviceKey;

// Whether the device `record`, an entry of `table` whose first `rows` entries its list shows,
// can be reached for an upgrade: no other entry of its list has its address (the trigger and the
// transfer would reach either), and it is in the subnet of one of `local`, this machine's
// addresses (TFTP is not routed). The caller reads them, once for many devices.
[[nodiscard]] OperationResult CheckUpgradeAddress(const DeviceRecord& record,
                                                  const DeviceTable& table, int rows,
                                                  std::span<const InterfaceAddress> local);

class UpgradeLaunch {
public:
    UpgradeLaunch(ProgramState& state, UserPrompts& prompts, const LocalAddresses& addresses,
                  DeviceSelection& selection, MainLists lists,
                  const UpgradeConfirmation& confirmation);

    // The button procedure: refused while the last upgrade is being confirmed; otherwise
    // chooses the selected device (interface version 0 and loader mode included) and launches
    // its upgrade; true when the upgrade window may open.
    [[nodiscard]] bool ChooseForUpgrade();

    // The same for an operation: chooses `device` and launches its upgrade; nothing is told.
    [[nodiscard]] OperationResult ChooseForUpgrade(const DeviceKey& device);

private:
    // Refused while the last upgrade is being confirmed.
    [[nodiscard]] OperationResult CheckNoneConfirming() const;
    // For the device SelectedIndex and SelectedInMonitor name: refuses an address shared
    // within the list it was chosen in, and a device in none of the manager's subnets; then
    // makes it the upgrade's target.
    [[nodiscard]] OperationResult LaunchUpgrade();

    ProgramState& state_;
    UserPrompts& prompts_;
    const LocalAddresses& addresses_;
    DeviceSelection& selection_;
    MainLists lists_;
    const UpgradeConfirmation& confirmation_;
};

} // namespace fenwick
