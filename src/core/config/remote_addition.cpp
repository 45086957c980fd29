/*
 * Adds a device to the Monitor List by IP address alone, in three steps that share MonitorCount.
 * CheckRoom captures the row count as the next free table slot, and WriteEntry fills that slot
 * with a bare record. ShowEntry then shows the record as a row, or clears it again when either
 * list already holds the address. The window runs the steps around a dialog and tells each result,
 * while AddItem runs them at once and returns the first refusal.
 */
#include "remote_addition.h"

#include "codec/device_tables.h"
#include "codec/text_forms.h"
#include "codec/validation.h"
#include "core/config/config_texts.h"
#include "core/lists/list_texts.h"
#include "core/lists/monitor_list_service.h"

namespace fenwick {

RemoteAddition::RemoteAddition(ProgramState& state, UserPrompts& prompts, MainLists lists,
                               MonitorListService& monitor)
    : state_(state), prompts_(prompts), lists_(lists), monitor_(monitor) {}

OperationResult RemoteAddition::Refused(FailedCheck check, QLatin1String text,
                                        QLatin1String caption) {
    return OperationResult::Failure(ResultKind::CheckFailed, text, caption, check);
}

OperationResult RemoteAddition::CheckRoom() {
    // WriteEntry and ShowEntry use this captured count as their slot, so CheckRoom must run before
    // them.
    state_.Selection.MonitorCount = lists_.monitor.RowCount();
    // Once the rows fill every table slot there is no free slot left; one row fewer still leaves
    // exactly one.
    if (state_.Selection.MonitorCount >= static_cast<int>(kDeviceTableSlots)) {
        return Refused(FailedCheck::ListFull, texts::kMonitorListFull, texts::kCaptionError);
    }
    return OperationResult::Success();
}

OperationResult RemoteAddition::WriteEntry(std::uint32_t address) {
    // Zero is refused before the host check, with a blank-caption box.
    if (address == 0 || !CheckHostAddress(address)) {
        return Refused(FailedCheck::IllegalIp, texts::kIpIllegal, texts::kCaptionBlankError);
    }
    // Starting from a zero record means no field of the slot's earlier contents survives; only
    // address, key, list state and image are set.
    DeviceRecord entry = ZeroRecord();
    SetFieldText(entry.IpText, AddressText(address));
    entry.IpAddress = address;
    entry.AgentKey = kRemoteAgentKey;
    entry.ListState = kListStateNoRow;
    entry.StatusImage = kStatusImageNone;
    // Written past the last row, so the table holds the entry before any row shows it.
    state_.MonitorTable[static_cast<std::size_t>(state_.Selection.MonitorCount)] = entry;
    return OperationResult::Success();
}

OperationResult RemoteAddition::ShowEntry() {
    const int slot = state_.Selection.MonitorCount;
    DeviceRecord& entry = state_.MonitorTable[static_cast<std::size_t>(slot)];
    const std::string_view ip = FieldText(entry.IpText);
    // The monitor search covers only slots below the new one, so the entry never matches itself;
    // the discovery search covers as many entries as its list has rows.
    if (FindMonitorByIp(state_.MonitorTable, slot, ip) ||
        FindDiscoveryByIp(state_.DiscoveryTable, lists_.discovery.RowCount(), ip)) {
        // Slots 0 to MonitorCount-1 are the list's rows, so clearing the new one leaves the
        // table as compact as it was; entries with a row are never moved or dropped.
        entry = ZeroRecord();
        return Refused(FailedCheck::DuplicateIp, texts::kDuplicateInEitherList,
                       texts::kCaptionError);
    }
    monitor_.ShowMonitorRow(slot);
    return OperationResult::Success();
}

// A full list is told and keeps the dialog from opening.
bool RemoteAddition::BeginAddItem() {
    const OperationResult room = CheckRoom();
    Tell(prompts_, room);
    return room.Succeeded();
}

bool RemoteAddition::ApplyRemoteIp(std::uint32_t address) {
    const OperationResult written = WriteEntry(address);
    Tell(prompts_, written);
    return written.Succeeded();
}

// A duplicate found here clears the slot, leaving the table as it was before "Apply".
void RemoteAddition::FinishAddItem() {
    Tell(prompts_, ShowEntry());
}

// Stops at the first refusal: a full list or an illegal address leaves the slot untouched, and a
// duplicate clears it again.
OperationResult RemoteAddition::AddItem(std::uint32_t address) {
    if (OperationResult room = CheckRoom(); !room.Succeeded()) {
        return room;
    }
    if (OperationResult written = WriteEntry(address); !written.Succeeded()) {
        return written;
    }
    return ShowEntry();
}

} // namespace fenwick
