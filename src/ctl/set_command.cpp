// set: the device's configuration with the values named changed and the others as they are,
// through the same checks and the same set request as the Configuration setting dialog.
#include "core/config/configuration_set.h"
#include "core/protocol/set_replies.h"
#include "ctl/command_steps.h"
#include "ctl/ctl_commands.h"
#include "ctl/ctl_output.h"
#include "ctl/ctl_session.h"
#include "ctl/ctl_texts.h"
#include "ctl/exit_codes.h"

namespace fenwick::ctl {
namespace {

// One address option of the command line: its name for the message, the text given (absent when
// the option was not given) and the field of ConfigurationInput it replaces; `text` refers into
// the command line, so an entry lives no longer than `line`.
struct AddressOption {
    const char* name;
    const std::optional<QString>& text;
    std::uint32_t ConfigurationInput::*field;
};

} // namespace

int RunSet(CtlSession& session, const CtlCommandLine& line) {
    const std::optional<std::vector<DeviceArgument>> devices = ReadDevices(line.devices);
    if (!devices) {
        return kExitUsage;
    }
    // Read whole before anything is sent: a value that is not an address changes nothing.
    const AddressOption addressOptions[] = {
        {"--ip", line.ip, &ConfigurationInput::ipAddress},
        {"--mask", line.mask, &ConfigurationInput::subnetMask},
        {"--gateway", line.gateway, &ConfigurationInput::gateway},
        {"--trap-ip", line.trapIp, &ConfigurationInput::trapIp},
    };
    // Each given field with its parsed value, kept until the device's current values have been
    // read and then written over them.
    std::vector<std::pair<std::uint32_t ConfigurationInput::*, std::uint32_t>> addresses;
    for (const AddressOption& option : addressOptions) {
        if (!option.text) {
            continue;
        }
        // A text that does not parse ends the command with kExitUsage before any device is looked
        // for.
        const std::optional<std::uint32_t> address = ReadDottedAddress(option.text->toStdString());
        if (!address) {
            Say(QString(texts::kNotAnAddress).arg(QLatin1String(option.name), *option.text));
            return kExitUsage;
        }
        addresses.emplace_back(option.field, *address);
    }
    // The password is settled before the network is touched, so a missing one costs no discovery
    // wait.
    const std::optional<QString> password = CurrentPassword(line, line.devices.front());
    if (!password) {
        return kExitUsage;
    }

    // Only the first DEVICE is used; the wait is given in seconds and passed in milliseconds.
    const FoundDevice found = StartAndFindDevice(session, devices->front(), line.devices.front(),
                                                 line.waitSeconds * 1000);
    SetTarget target{line.devices.front(), nullptr, line.json};
    if (!found.row) {
        return NotFound(found, target);
    }
    // The record is filled in once the row is known, so that a refusal or the result can name the
    // device.
    target.record = session.DiscoveredRecord(*found.row);
    const DeviceKey device = session.DiscoveredKey(*found.row);
    // The device has to be chosen before its values are read and configured; a refusal returns
    // Refuse's exit code.
    if (const OperationResult chosen = session.Core().ChooseForConfiguration(device);
        !chosen.Succeeded()) {
        return Refuse(chosen, target);
    }
    ConfigurationSet& configuration = session.Core().Configuration();
    // Starting from the current values keeps every option not given as it is.
    ConfigurationInput input = configuration.Values();
    for (const auto& [field, address] : addresses) {
        input.*field = address;
    }
    if (line.name) {
        input.systemName = *line.name;
    }
    if (line.location) {
        input.location = *line.location;
    }
    input.password = *password;
    session.Core().SetResults().SetReplyWait(line.replySeconds * 1000);
    return SetResult(session, configuration.Configure(device, input), target);
}

} // namespace fenwick::ctl
