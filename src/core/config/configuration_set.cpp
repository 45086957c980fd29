/*
 * Builds and checks the set request of the "Configuration setting" dialog. Values() fills the
 * dialog from the record DeviceSelection has chosen. "Set" (SetConfiguration) and the scripted
 * Configure() both go through SendToChosen. SendToChosen finds the chosen device again by its MAC
 * text, fills a zeroed record through Check, and hands it to SetRequest. Configure() must choose
 * the device first, because SendToChosen and IsDuplicate read the index and row counts that the
 * choice stores in ProgramState's Selection.
 */
#include "configuration_set.h"

#include "codec/validation.h"
#include "core/config/config_texts.h"
#include "core/config/device_selection.h"
#include "core/support/latin1.h"

namespace fenwick {
namespace {

constexpr qsizetype kMaxNameLength = 20; // SystemName, Location and Password

// Every refused check is a CheckFailed result whose caption is the common error caption unless one
// is given; only a duplicate IP uses its own caption.
OperationResult Failed(FailedCheck check, const QString& text,
                       const QString& caption = texts::kCaptionError) {
    return OperationResult::Failure(ResultKind::CheckFailed, text, caption, check);
}

} // namespace

ConfigurationSet::ConfigurationSet(ProgramState& state, UserPrompts& prompts,
                                   DeviceSelection& selection, SetRequest& request)
    : state_(state), prompts_(prompts), selection_(selection), request_(request) {}

// The password is left at its empty default, so the dialog opens with none typed.
ConfigurationInput ConfigurationSet::Values() const {
    const DeviceRecord& record = selection_.Chosen();
    ConfigurationInput input;
    input.productName = Latin1(FieldText(record.ProductName));
    input.macText = Latin1(FieldText(record.MacText));
    input.ipAddress = record.IpAddress;
    input.subnetMask = record.SubnetMask;
    input.gateway = record.Gateway;
    input.trapIp = record.TrapIp;
    input.systemName = Latin1(FieldText(record.SystemName));
    input.location = Latin1(FieldText(record.Location));
    return input;
}

// Only a start that carries a result is told to the prompts; OutcomeOf turns the start into what
// the dialog gets back either way.
SetOutcome ConfigurationSet::SetConfiguration(const ConfigurationInput& input) {
    const SetStart start = SendToChosen(input);
    if (start) {
        Tell(prompts_, *start);
    }
    return OutcomeOf(start);
}

SetStart ConfigurationSet::Configure(const DeviceKey& device, const ConfigurationInput& input) {
    // Choosing first also records both lists' row counts, which bound IsDuplicate's search.
    if (OperationResult chosen = selection_.Choose(device, DeviceCommand::Configuration);
        !chosen.Succeeded()) {
        return chosen;
    }
    return SendToChosen(input);
}

SetStart ConfigurationSet::SendToChosen(const ConfigurationInput& input) {
    // The lists may have changed while the dialog was open, so the chosen index is confirmed or
    // moved before anything is read from it.
    if (OperationResult found = selection_.FindChosenAgain(TextView(input.macText.toLatin1()));
        !found.Succeeded()) {
        return found;
    }
    // On a failed check the partly filled record is dropped, because nothing is sent.
    DeviceRecord record = ZeroRecord();
    if (OperationResult checked = Check(input, record); !checked.Succeeded()) {
        return checked;
    }
    return request_.Send(record, texts::kUnicastSetSendError);
}

OperationResult ConfigurationSet::Check(const ConfigurationInput& input,
                                        DeviceRecord& record) const {
    // Texts travel as 8-bit characters; lengths are counted in them.
    const std::optional<QByteArray> systemNameBytes = ExactLatin1(input.systemName);
    const std::optional<QByteArray> locationBytes = ExactLatin1(input.location);
    const std::optional<QByteArray> passwordBytes = ExactLatin1(input.password);
    // All three texts are converted before any length is judged, so a non-Latin-1 character is
    // reported ahead of a length error. For example, "é" converts and counts as one byte toward
    // the 20.
    if (!systemNameBytes || !locationBytes || !passwordBytes) {
        return Failed(FailedCheck::NotLatin1, texts::kNotLatin1);
    }
    const QByteArray& systemName = *systemNameBytes;
    const QByteArray& location = *locationBytes;
    const QByteArray& password = *passwordBytes;
    // Shown from the device's own 8-bit text, and read-only.
    SetFieldText(record.ProductName, input.productName.toLatin1().toStdString());
    if (systemName.size() > kMaxNameLength) {
        return Failed(FailedCheck::SystemNameLength, texts::kSystemNameLength);
    }
    SetFieldText(record.SystemName, systemName.toStdString());
    if (location.size() > kMaxNameLength) {
        return Failed(FailedCheck::LocationLength, texts::kLocationLength);
    }
    SetFieldText(record.Location, location.toStdString());
    // The password alone must be non-empty: 1 to 20 bytes, while the names may be 0 to 20.
    if (password.isEmpty() || password.size() > kMaxNameLength) {
        return Failed(FailedCheck::PasswordLength, texts::kPasswordLengths);
    }
    SetFieldText(record.Password, password.toStdString());
    // Only the first 12 characters of the MAC text are stored.
    SetFieldText(record.MacText, input.macText.toLatin1().left(12).toStdString());
    record.IpAddress = input.ipAddress;
    if (record.IpAddress == 0) {
        return Failed(FailedCheck::IllegalIp, texts::kIllegalIp);
    }
    if (IsDuplicate(record.IpAddress)) {
        return Failed(FailedCheck::IpExists, texts::kIpExists, texts::kCaptionSettingFail);
    }
    record.SubnetMask = input.subnetMask;
    record.Gateway = input.gateway;
    if (!CheckHostPart(record.IpAddress, record.SubnetMask)) {
        return Failed(FailedCheck::SubnetMask, texts::kSubnetMaskIllegal);
    }
    if (!CheckGateway(record.IpAddress, record.Gateway, record.SubnetMask)) {
        return Failed(FailedCheck::Gateway, texts::kGatewayNotInNet);
    }
    record.TrapIp = input.trapIp;
    return OperationResult::Success();
}

// Compares with at most `count` entries of each table, never past its size, skipping index `skip`.
bool ConfigurationSet::IsDuplicate(std::uint32_t address) const {
    const SelectionState& chosen = state_.Selection;
    const auto inTable = [address](const DeviceTable& table, int count, int skip) {
        for (int index = 0; index < count && index < static_cast<int>(table.size()); ++index) {
            if (index != skip && table[static_cast<std::size_t>(index)].IpAddress == address) {
                return true;
            }
        }
        return false;
    };
    // A device chosen from the Discovery List is not compared with any discovered entry, its own
    // included.
    if (chosen.SelectedInMonitor != kChosenInMonitor) {
        // A discovered device is compared with the monitored ones only.
        return inTable(state_.MonitorTable, chosen.MonitorCount, -1);
    }
    // A monitored device keeping its own IP is not a duplicate, because its index is skipped. The
    // same IP held by any Discovery List entry is a duplicate.
    return inTable(state_.MonitorTable, chosen.MonitorCount, chosen.SelectedIndex) ||
           inTable(state_.DiscoveryTable, chosen.DiscoveryCount, -1);
}

} // namespace fenwick
