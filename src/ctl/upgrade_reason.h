// Why a device of a rollout did not end upgraded, in fenwickctl's words: the same result means
// another thing at each step (no answer to the trigger, to the transfer, after the restart).
#pragma once

#include "core/firmware/fleet_upgrade.h"

#include <QString>

namespace fenwick::ctl {

// Empty for a device upgraded; `device` is the DEVICE as typed.
QString EndReason(const FleetDeviceEnd& end, const QString& device);

} // namespace fenwick::ctl
