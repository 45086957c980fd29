/*
 * Sends the discovery broadcast and files each accepted reply as a device in the MonitorTable or
 * the DiscoveryTable, showing it in the matching list. StoreReply looks for the device in the
 * MonitorTable by IP text, then by MAC text, and otherwise files it in the DiscoveryTable.
 * StoreMismatch looks by IP text only. Both stamp the record with the current agent key and its
 * heard-from state before copying it into its slot. A reply that StoreReply has filed goes on to
 * SetReplies::Confirm, which decides for itself whether it ends a pending set.
 */
#include "discovery_service.h"

#include "codec/device_tables.h"
#include "codec/info_field.h"
#include "codec/packet_header.h"
#include "core/lists/device_columns.h"
#include "core/lists/monitor_list_service.h"
#include "core/monitor/request_accounting.h"
#include "core/protocol/protocol_texts.h"
#include "core/protocol/set_replies.h"
#include "core/support/latin1.h"

#include <array>
#include <optional>

namespace fenwick {
namespace {

constexpr int kColumnMac = ColumnOf(kDiscoveryFields, DeviceField::Mac);

} // namespace

DiscoveryService::DiscoveryService(ProgramState& state, UnstackedBoxes& boxes, MainLists lists,
                                   MonitorListService& monitor, SetReplies& setReplies)
    : state_(state), boxes_(boxes), lists_(lists), monitor_(monitor), setReplies_(setReplies) {}

OperationResult DiscoveryService::SendRequest(DatagramSocket* broadcastSocket, Counting counting) {
    // A null socket or a refused broadcast option returns before anything is touched, so the
    // previous discovery results stay in the list.
    if (broadcastSocket == nullptr || broadcastSocket->SetBroadcast(true) != 0) {
        return OperationResult::Failure(ResultKind::LocalFailure, texts::kSetSocketoptError,
                                        texts::kCaptionError);
    }
    std::array<std::uint8_t, kHeaderLength> request{};
    BuildRequestHeader(kCommandDiscovery, state_.Protocol.AgentKey, request);
    // Only a Counted discovery marks a request as sent to each monitored device.
    if (counting == Counting::Counted) {
        MarkAllRequestsSent(state_.MonitorTable, monitor_.Count());
    }
    // The list and the table are emptied before the send, so a failed send still leaves both
    // empty.
    lists_.discovery.DeleteAllRows();
    state_.DiscoveryTable.fill(ZeroRecord());
    if (broadcastSocket->SendTo(request, kLimitedBroadcast, state_.Protocol.AgentPort) != 0) {
        return OperationResult::Failure(ResultKind::LocalFailure, texts::kDiscoverySentoFail,
                                        texts::kCaptionError);
    }
    return OperationResult::Success();
}

void DiscoveryService::StoreReply(DeviceRecord& record, std::span<const std::uint8_t> body) {
    // The first selected row of each list is noted before filing and selected again at the end, by
    // row number. The early return for a full table skips this.
    const std::optional<int> notedMonitorRow = lists_.monitorSelection.FirstSelectedRow();
    const std::optional<int> notedDiscoveryRow = lists_.discoverySelection.FirstSelectedRow();

    ParseReplyBody(body, record);

    const int monitorRows = lists_.monitor.RowCount();
    // The monitor list's row count bounds the search of the MonitorTable.
    if (const std::optional<int> byIp =
            FindMonitorByIp(state_.MonitorTable, monitorRows, FieldText(record.IpText))) {
        FileInMonitorTable(record, *byIp, kStatusImageNone);
    } else if (const std::optional<int> byMac =
                   FindMonitorByMac(state_.MonitorTable, monitorRows, FieldText(record.MacText))) {
        // Found by its MAC text only (its address has changed): a not-alive mark stays.
        const bool wasNotAlive =
            state_.MonitorTable[static_cast<std::size_t>(*byMac)].StatusImage ==
            kStatusImageNotAlive;
        // For example, a device marked not alive that answers from a new address is found by its
        // MAC text and keeps its not-alive image. A device found by its IP text instead is always
        // reset to kStatusImageNone.
        FileInMonitorTable(record, *byMac, wasNotAlive ? kStatusImageNotAlive : kStatusImageNone);
    } else if (!FileInDiscoveryTable(record)) {
        return; // a device the full table cannot take confirms no set
    }

    // Confirm itself checks whether the record answers the pending set.
    setReplies_.Confirm(record);
    if (notedMonitorRow) {
        lists_.monitorSelection.SelectRow(*notedMonitorRow);
    }
    if (notedDiscoveryRow) {
        lists_.discoverySelection.SelectRow(*notedDiscoveryRow);
    }
}

void DiscoveryService::StoreMismatch(DeviceRecord& record, int reason) {
    // Loader mode overwrites AgentState. For a version mismatch, the record keeps the state the
    // header check gave it.
    if (reason == kReasonLoaderMode) {
        record.AgentState = kAgentStateLoader;
    }
    // There is no MAC lookup here, so a mismatched device whose address changed goes to the
    // DiscoveryTable.
    if (const std::optional<int> byIp = FindMonitorByIp(
            state_.MonitorTable, lists_.monitor.RowCount(), FieldText(record.IpText))) {
        FileInMonitorTable(record, *byIp, kStatusImageNone);
        return;
    }
    // A full table has been told of; nothing else follows either way.
    static_cast<void>(FileInDiscoveryTable(record));
}

void DiscoveryService::FileInMonitorTable(DeviceRecord& record, int index,
                                          std::int32_t statusImage) {
    record.AgentKey = state_.Protocol.AgentKey;
    MarkHeardFrom(record, kListStateHasRow, statusImage);
    state_.MonitorTable[static_cast<std::size_t>(index)] = record;
    monitor_.ShowMonitorRow(index);
}

bool DiscoveryService::FileInDiscoveryTable(DeviceRecord& record) {
    const int count = lists_.discovery.RowCount();
    const std::optional<int> known =
        FindDiscoveryByMac(state_.DiscoveryTable, count, FieldText(record.MacText));
    // A known MAC reuses its slot; a new one takes the slot after the last row. For example, with
    // 10 rows, a known device at slot 3 is refreshed there, while a new one goes to slot 10 with
    // ListState NoRow and gets a row inserted.
    const int index = known.value_or(count);
    // Only a new device can hit this limit, since a known one's slot is below the row count.
    if (index >= static_cast<int>(kDeviceTableSlots)) {
        ShowFull();
        return false;
    }
    record.AgentKey = state_.Protocol.AgentKey;
    // ListState tells ShowDiscoveryRow whether to insert a row or find the existing one.
    MarkHeardFrom(record, known ? kListStateHasRow : kListStateNoRow, kStatusImageNone);
    state_.DiscoveryTable[static_cast<std::size_t>(index)] = record;
    ShowDiscoveryRow(index);
    return true;
}

void DiscoveryService::ShowFull() {
    boxes_.Show(texts::kDiscoveryFull, texts::kCaptionError, UserPrompts::Icon::Error);
}

void DiscoveryService::ShowDiscoveryRow(int slot) {
    const DeviceRecord& record = state_.DiscoveryTable[static_cast<std::size_t>(slot)];
    ListViewModel& list = lists_.discovery;
    const QString mac = Latin1(FieldText(record.MacText));
    std::optional<int> row;
    // A HasRow slot is found by its MAC text in the MAC column. A NoRow slot gets a row inserted
    // at its slot number. Any other state, or a MAC text not found, writes nothing.
    if (record.ListState == kListStateHasRow) {
        row = list.FindRow(kColumnMac, mac);
    } else if (record.ListState == kListStateNoRow) {
        row = list.InsertRow(slot, slot, mac);
    }
    if (row) {
        SetDeviceTexts(list, *row, record, kDiscoveryFields);
    }
}

} // namespace fenwick
