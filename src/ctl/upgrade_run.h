// One device's upgrade from a script, through the core's upgrade operation: the trigger and its
// wait, the transfer and the confirmation that the device came back, ended in one result that
// is said in fenwickctl's words.
#pragma once

#include "core/config/device_selection.h"
#include "core/firmware/firmware_image.h"

#include <QString>

namespace fenwick::ctl {

class CtlSession;

struct UpgradeResult {
    bool ok = false;
    QString reason; // why it failed, in fenwickctl's words; empty when ok
};

// Upgrades `device` with `image` (a share of the rollout's one open image: a file changed since
// it was opened is refused before anything is sent); returns once the upgrade has ended,
// confirmed or not, or the session was finished from outside (Ctrl+C).
UpgradeResult UpgradeDevice(CtlSession& session, const DeviceKey& device, const QString& password,
                            FirmwareImage image, const QString& shownName);

} // namespace fenwick::ctl
