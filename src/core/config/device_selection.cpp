/*
 * Turns the operator's list selection, or a device key from a script, into the device an operation
 * works on. The result is stored in ProgramState's Selection as a table index plus which table it
 * is in. ChooseDevice classifies both lists' selections, finds the selected row's entry in its
 * table, and hands it to ChooseEntry. ChooseEntry checks the agent's versions and, for
 * configuration, its loader mode. Chosen() and FindChosenAgain() later read or repair that stored
 * choice, so they assume a choice has succeeded before them.
 */
#include "device_selection.h"

#include "codec/device_tables.h"
#include "core/config/config_texts.h"
#include "core/lists/device_columns.h"

namespace fenwick {
namespace {

constexpr int kDiscoveryMacColumn = ColumnOf(kDiscoveryFields, DeviceField::Mac);
constexpr int kMonitorIpColumn = ColumnOf(kMonitorFields, DeviceField::Ip);
constexpr std::size_t kMacTextLength = 12;

} // namespace

DeviceSelection::DeviceSelection(ProgramState& state, UserPrompts& prompts, MainLists lists)
    : state_(state), prompts_(prompts), lists_(lists) {}

SelectionKind DeviceSelection::ClassifySelection() const {
    const std::size_t discovery = lists_.discoverySelection.SelectedRows().size();
    const std::size_t monitor = lists_.monitorSelection.SelectedRows().size();
    // Several rows in either list are refused before anything else, even when the other list has
    // none.
    if (discovery > 1 || monitor > 1) {
        return SelectionKind::SeveralSelected;
    }
    if (discovery == 0 && monitor == 0) {
        return SelectionKind::NoneSelected;
    }
    // One row in each list counts as a Discovery List choice.
    return discovery == 1 ? SelectionKind::OneInDiscovery : SelectionKind::OneInMonitor;
}

namespace {

AgentVerdict JudgeAgent(const DeviceRecord& record) {
    // Only protocol version 2 is accepted. Interface version 1 is usable, 0 gets its own verdict,
    // and anything above 1 is refused.
    if (record.ProtocolVersion != 2) {
        return AgentVerdict::ProtocolNotSupported;
    }
    if (record.InterfaceVersion > 1) {
        return AgentVerdict::InterfaceNotSupported;
    }
    if (record.InterfaceVersion == 0) {
        return AgentVerdict::InterfaceZero;
    }
    return AgentVerdict::Usable;
}

OperationResult Refused(const QString& text, FailedCheck check) {
    return OperationResult::Failure(ResultKind::CheckFailed, text, texts::kCaptionError, check);
}

} // namespace

std::optional<AgentCheck> DeviceSelection::CheckAgent(bool fromMonitor) const {
    const ListSelection& selection =
        fromMonitor ? lists_.monitorSelection : lists_.discoverySelection;
    // Only the first selected row is read; ChooseDevice has already made sure there is just one.
    const std::optional<int> row = selection.FirstSelectedRow();
    if (!row) {
        return std::nullopt;
    }
    std::optional<int> index;
    if (fromMonitor) {
        // A Monitor List row is matched by its IP text, a Discovery List row by the first 12
        // characters of its MAC text. The list's row count bounds each search.
        const std::string ip = lists_.monitor.Text(*row, kMonitorIpColumn).toLatin1().toStdString();
        index = FindMonitorByIp(state_.MonitorTable, lists_.monitor.RowCount(), ip);
    } else {
        const std::string mac = lists_.discovery.Text(*row, kDiscoveryMacColumn)
                                    .left(static_cast<qsizetype>(kMacTextLength))
                                    .toLatin1()
                                    .toStdString();
        index = FindDiscoveryByMac(state_.DiscoveryTable, lists_.discovery.RowCount(), mac);
    }
    // A row with no matching entry yields nothing, and ChooseDevice then returns false without a
    // box.
    if (!index) {
        return std::nullopt;
    }
    const DeviceTable& table = fromMonitor ? state_.MonitorTable : state_.DiscoveryTable;
    return AgentCheck{JudgeAgent(table[static_cast<std::size_t>(*index)]), *index};
}

bool DeviceSelection::ChooseDevice(DeviceCommand command) {
    bool fromMonitor = false;
    switch (ClassifySelection()) {
    case SelectionKind::SeveralSelected:
        ShowError(texts::kOnlyOneDevice);
        return false;
    case SelectionKind::NoneSelected:
        ShowError(texts::kSelectOneDevice);
        return false;
    case SelectionKind::OneInDiscovery:
        break;
    case SelectionKind::OneInMonitor:
        fromMonitor = true;
        break;
    }
    const std::optional<AgentCheck> check = CheckAgent(fromMonitor);
    if (!check) {
        return false;
    }
    // ChooseEntry judges the record's versions itself; only the index found here is used.
    const OperationResult chosen = ChooseEntry(fromMonitor, check->index, command);
    Tell(prompts_, chosen);
    return chosen.Succeeded();
}

OperationResult DeviceSelection::Choose(const DeviceKey& device, DeviceCommand command) {
    // These counts are the ones IsDuplicate and the configuration's checks use later.
    state_.Selection.MonitorCount = lists_.monitor.RowCount();
    state_.Selection.DiscoveryCount = lists_.discovery.RowCount();
    const std::optional<int> index =
        device.inMonitor
            ? FindMonitorByMac(state_.MonitorTable, state_.Selection.MonitorCount, device.macText)
            : FindDiscoveryByMac(state_.DiscoveryTable, state_.Selection.DiscoveryCount,
                                 device.macText);
    // The key names a device that has left its list, or one looked for in the wrong list.
    if (!index) {
        return Refused(
            QString(texts::kDeviceNoLongerListed).arg(QString::fromStdString(device.macText)),
            FailedCheck::DeviceGone);
    }
    return ChooseEntry(device.inMonitor, *index, command);
}

OperationResult CheckAgentVersions(const DeviceRecord& record, DeviceCommand command) {
    switch (JudgeAgent(record)) {
    case AgentVerdict::ProtocolNotSupported:
        return Refused(texts::kProtocolNotSupported, FailedCheck::ProtocolNotSupported);
    case AgentVerdict::InterfaceNotSupported:
        return Refused(texts::kInterfaceNotSupported, FailedCheck::InterfaceNotSupported);
    // An interface version of 0 refuses every command but an upgrade, and without a message, since
    // the text and caption are empty.
    case AgentVerdict::InterfaceZero:
        if (command != DeviceCommand::Upgrade) {
            return OperationResult::Failure(ResultKind::RefusedSilently, {}, {},
                                            FailedCheck::InterfaceZero);
        }
        break;
    case AgentVerdict::Usable:
        break;
    }
    return OperationResult::Success();
}

OperationResult DeviceSelection::ChooseEntry(bool fromMonitor, int index, DeviceCommand command) {
    const DeviceTable& table = fromMonitor ? state_.MonitorTable : state_.DiscoveryTable;
    const DeviceRecord& record = table[static_cast<std::size_t>(index)];
    if (OperationResult usable = CheckAgentVersions(record, command); !usable.Succeeded()) {
        return usable;
    }
    state_.Selection.SelectedIndex = index;
    // Loader mode refuses only configuration, so such a device can still be chosen for an upgrade
    // or a password change.
    if (command == DeviceCommand::Configuration && record.AgentState == kAgentStateLoader) {
        return Refused(fromMonitor ? texts::kLoaderModeMonitor : texts::kLoaderModeDiscovery,
                       FailedCheck::LoaderMode);
    }
    // Which table the index belongs to is written only once every check has passed.
    state_.Selection.SelectedInMonitor = fromMonitor ? kChosenInMonitor : kChosenInDiscovery;
    return OperationResult::Success();
}

// Needs a successful choice: the stored index is used as is, with no bounds check.
const DeviceRecord& DeviceSelection::Chosen() const {
    const DeviceTable& table = state_.Selection.SelectedInMonitor == kChosenInMonitor
                                   ? state_.MonitorTable
                                   : state_.DiscoveryTable;
    return table[static_cast<std::size_t>(state_.Selection.SelectedIndex)];
}

OperationResult DeviceSelection::FindChosenAgain(std::string_view macText) {
    const bool inMonitor = state_.Selection.SelectedInMonitor == kChosenInMonitor;
    const DeviceTable& table = inMonitor ? state_.MonitorTable : state_.DiscoveryTable;
    const int count = inMonitor ? lists_.monitor.RowCount() : lists_.discovery.RowCount();
    // For example, a monitor list loaded from a file holds one MAC at entries 1 and 4, and entry 4
    // was chosen. The check below keeps 4 rather than letting the search return 1.
    const int chosen = state_.Selection.SelectedIndex;
    // The entry chosen, when it still holds the device: a monitor list from a file may hold
    // one MAC address twice.
    if (chosen >= 0 && chosen < count &&
        FieldText(table[static_cast<std::size_t>(chosen)].MacText) == macText) {
        return OperationResult::Success();
    }
    const std::optional<int> index = inMonitor ? FindMonitorByMac(table, count, macText)
                                               : FindDiscoveryByMac(table, count, macText);
    if (!index) {
        return Refused(
            QString(texts::kDeviceNoLongerListed)
                .arg(QString::fromLatin1(macText.data(), static_cast<qsizetype>(macText.size()))),
            FailedCheck::DeviceGone);
    }
    // The device was found elsewhere in its list, so the choice follows it to its new index.
    state_.Selection.SelectedIndex = *index;
    return OperationResult::Success();
}

void DeviceSelection::ShowError(const QString& text) {
    prompts_.MessageBox(text, texts::kCaptionError, UserPrompts::Icon::Error);
}

} // namespace fenwick
