/*
 * Judges a received datagram one header field at a time and stops at the first check that settles
 * it. The route stays Drop unless a later step sets one. ReplyErrorMessage and ReplyErrorReason
 * turn an error code into its text.
 */
#include "reply_checks.h"

#include "packet_header.h"
#include "reply_texts.h"
#include "text_forms.h"

namespace fenwick {

ReplyVerdict CheckReplyHeader(std::span<const std::uint8_t> datagram, std::uint32_t sourceIp,
                              ReplyContext& context, DeviceRecord& record) {
    // Bytes beyond kMaxDatagramLength are ignored, so the body is never longer than that length
    // minus the header.
    if (datagram.size() > kMaxDatagramLength) {
        datagram = datagram.first(kMaxDatagramLength);
    }
    const PacketHeader header = DecodeHeader(datagram);
    ReplyVerdict verdict;
    verdict.errorCode = header.Status & 0x0F;
    verdict.command = header.CommandCode;
    if (datagram.size() > kHeaderLength) {
        verdict.body = datagram.subspan(kHeaderLength);
    }

    // MacText is filled before the key check, so a datagram carrying another agent key still
    // leaves its MAC in the record, with the route Drop.
    SetFieldText(record.MacText, MacText(header.Mac));
    if (header.AgentKey != context.AgentKey) {
        return verdict;
    }
    record.ProtocolVersion = header.ProtocolVersion;
    record.InterfaceVersion = header.InterfaceVersion;
    record.Direction = header.Direction;
    if (header.Direction != kDirectionReply) {
        return verdict;
    }
    // Only replies set the record's address, and they take it from the datagram's source, not from
    // the header.
    record.IpAddress = sourceIp;
    SetFieldText(record.IpText, AddressText(sourceIp));

    if (header.ProtocolVersion != kProtocolVersion) {
        verdict.route = ReplyRoute::VersionMismatch;
        return verdict;
    }
    if (header.CommandCode == kCommandLoaderMode) {
        verdict.route = ReplyRoute::LoaderMode;
        return verdict;
    }
    // This runs before the sequence and error checks, so a device-info reply from the confirmation
    // target confirms the upgrade even when that reply reports an error.
    if (header.CommandCode == kCommandDeviceInfo &&
        FieldText(record.MacText) == FieldText(context.ConfirmationTargetMac)) {
        context.UpgradeConfirmed = 1;
    }
    const bool fromUpgradeTarget = FieldText(record.MacText) == FieldText(context.UpgradeTargetMac);
    if (header.CommandCode == kCommandSetBroadcastReply ||
        header.CommandCode == kCommandUpgradeTriggerReply) {
        // Only the answer to the latest request counts; a copy or a late answer is stale.
        if (header.Sequence != context.SetSequence) {
            return verdict;
        }
        // Advancing on a match means a duplicate of the same answer finds the sequence already
        // moved and is dropped.
        ++context.SetSequence;
    }
    // A stale reply never gets this far, so its error code is never shown.
    if (verdict.errorCode != 0) {
        verdict.route = ReplyRoute::ShowError;
        return verdict;
    }
    // A trigger reply from any other device falls through to StoreReply.
    if (header.CommandCode == kCommandUpgradeTriggerReply && fromUpgradeTarget) {
        context.TriggerAcknowledged = 1;
        verdict.route = ReplyRoute::TriggerAcknowledged;
        return verdict;
    }
    record.LastCommand = header.CommandCode;
    verdict.route = header.CommandCode == kCommandTrap ? ReplyRoute::Trap : ReplyRoute::StoreReply;
    return verdict;
}

std::string_view ReplyErrorMessage(int errorCode) {
    switch (errorCode) {
    case 1:
        return texts::kDeviceProtocolVersionError;
    case 2:
        return texts::kDevicePasswordError;
    case 3:
        return texts::kDeviceCommandError;
    case 4:
        return texts::kDeviceParametersError;
    // Code 0 and codes 5 to 15 all give the unknown-error text.
    default:
        return texts::kDeviceUnknownError;
    }
}

std::string_view ReplyErrorReason(int errorCode) {
    constexpr std::string_view kSaidBy = "Device return : ";
    std::string_view message = ReplyErrorMessage(errorCode);
    // The view points into the static text; a message without the prefix is returned whole.
    if (message.starts_with(kSaidBy)) {
        message.remove_prefix(kSaidBy.size());
    }
    return message;
}

} // namespace fenwick
