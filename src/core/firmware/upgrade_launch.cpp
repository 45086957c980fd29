/*
 * Guards the launch of a firmware upgrade. A pending confirmation refuses it first.
 * DeviceSelection then chooses the device, and its address is checked against the list it came
 * from and this machine's subnets. Only then is it stored as the upgrade's target. Both
 * ChooseForUpgrade overloads share these steps: the button's tells the result through the prompts,
 * and the operation's returns it untold.
 */
#include "upgrade_launch.h"

#include "codec/validation.h"
#include "core/config/device_selection.h"
#include "core/firmware/firmware_texts.h"
#include "core/firmware/upgrade_confirmation.h"
#include "core/support/support_texts.h"

#include <algorithm>

namespace fenwick {

UpgradeLaunch::UpgradeLaunch(ProgramState& state, UserPrompts& prompts,
                             const LocalAddresses& addresses, DeviceSelection& selection,
                             MainLists lists, const UpgradeConfirmation& confirmation)
    : state_(state), prompts_(prompts), addresses_(addresses), selection_(selection), lists_(lists),
      confirmation_(confirmation) {}

namespace {

OperationResult Refused(FailedCheck check, const QString& text) {
    return OperationResult::Failure(ResultKind::CheckFailed, text, texts::kCaptionError, check);
}

} // namespace

bool UpgradeLaunch::ChooseForUpgrade() {
    if (const OperationResult free = CheckNoneConfirming(); !free.Succeeded()) {
        Tell(prompts_, free);
        return false;
    }
    // A refused choice returns false here with no result told by this method.
    if (!selection_.ChooseDevice(DeviceCommand::Upgrade)) {
        return false;
    }
    const OperationResult launched = LaunchUpgrade();
    Tell(prompts_, launched);
    return launched.Succeeded();
}

OperationResult UpgradeLaunch::ChooseForUpgrade(const DeviceKey& device) {
    if (OperationResult free = CheckNoneConfirming(); !free.Succeeded()) {
        return free;
    }
    if (OperationResult chosen = selection_.Choose(device, DeviceCommand::Upgrade);
        !chosen.Succeeded()) {
        return chosen;
    }
    return LaunchUpgrade();
}

OperationResult UpgradeLaunch::CheckNoneConfirming() const {
    if (!confirmation_.Pending()) {
        return OperationResult::Success();
    }
    OperationResult refused = Refused(FailedCheck::UpgradeUnderWay, texts::kUpgradeBeingConfirmed);
    refused.icon = UserPrompts::Icon::Warning;
    return refused;
}

OperationResult CheckUpgradeAddress(const DeviceRecord& device, const DeviceTable& table, int rows,
                                    std::span<const InterfaceAddress> local) {
    // Only the rows the list shows are counted, and rows is clamped into the table's size: for
    // example, rows 5 with a 3-entry table counts all 3, and rows -1 counts none.
    const auto shown = table.begin() + std::clamp(rows, 0, static_cast<int>(table.size()));
    const auto sharing = std::count_if(table.begin(), shown, [&device](const DeviceRecord& record) {
        return record.IpAddress == device.IpAddress;
    });
    // The device is itself one of the counted entries, so two matches mean another shown entry has
    // its address.
    if (sharing >= 2) {
        return Refused(FailedCheck::DuplicateIp, texts::kUpgradeDuplicateIp);
    }
    // One local address whose subnet, by its own mask, holds the device is enough.
    const bool inSubnet =
        std::any_of(local.begin(), local.end(), [&device](const InterfaceAddress& own) {
            return CheckSameSubnet(device.IpAddress, own.address, own.mask);
        });
    if (!inSubnet) {
        return Refused(FailedCheck::NotInSubnet, texts::kNotSameSubnet);
    }
    return OperationResult::Success();
}

OperationResult UpgradeLaunch::LaunchUpgrade() {
    // The table and row count follow the list the device was chosen in, so the duplicate check
    // stays within that list.
    const bool inMonitor = state_.Selection.SelectedInMonitor == kChosenInMonitor;
    const DeviceTable& table = inMonitor ? state_.MonitorTable : state_.DiscoveryTable;
    const int rows = inMonitor ? lists_.monitor.RowCount() : lists_.discovery.RowCount();
    const DeviceRecord& device = selection_.Chosen();
    if (OperationResult reachable = CheckUpgradeAddress(device, table, rows, addresses_.List());
        !reachable.Succeeded()) {
        return reachable;
    }
    // The MAC, IP and list kind become the target the trigger later uses, sent by unicast for a
    // Monitor List device and by broadcast otherwise.
    SetFieldText(state_.Reply.UpgradeTargetMac, FieldText(device.MacText));
    state_.Upgrade.UpgradeTargetIp = device.IpAddress;
    state_.Upgrade.UpgradeTargetInMonitor = inMonitor;
    return OperationResult::Success();
}

} // namespace fenwick
