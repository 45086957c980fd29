// "Configuration setting": the values the dialog opens with, and its "Set" with the checks in
// their order and the set request built from what the operator typed.
#pragma once

#include "core/config/set_request.h"

#include <QString>
#include <cstdint>

namespace fenwick {

class DeviceSelection;
struct DeviceKey;

// What the dialog shows and the operator edits.
struct ConfigurationInput {
    QString productName;
    QString macText;
    std::uint32_t ipAddress = 0;
    std::uint32_t subnetMask = 0;
    std::uint32_t gateway = 0;
    std::uint32_t trapIp = 0;
    QString systemName;
    QString location;
    QString password;
};

class ConfigurationSet {
public:
    ConfigurationSet(ProgramState& state, UserPrompts& prompts, DeviceSelection& selection,
                     SetRequest& request);

    // The chosen device's values, password empty. The addresses come from the record's
    // numbers, which hold what its texts show.
    ConfigurationInput Values() const;

    // "Set": checks the input and, when it passes, sends the set request to the device the
    // dialog opened for; a check that fails or a send that cannot be made is told.
    SetOutcome SetConfiguration(const ConfigurationInput& input);

    // The operation: chooses `device` (whose MAC text `input` carries), checks the input in
    // the dialog's order and sends the set request; nothing is told.
    [[nodiscard]] SetStart Configure(const DeviceKey& device, const ConfigurationInput& input);

private:
    // The checks and the request for the device chosen.
    [[nodiscard]] SetStart SendToChosen(const ConfigurationInput& input);
    // Fills `record` from the input; the first check that fails ends it.
    [[nodiscard]] OperationResult Check(const ConfigurationInput& input,
                                        DeviceRecord& record) const;
    bool IsDuplicate(std::uint32_t address) const;

    ProgramState& state_;
    UserPrompts& prompts_;
    DeviceSelection& selection_;
    SetRequest& request_;
};

} // namespace fenwick
