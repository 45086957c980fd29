// What the "Upgrade many switches" window says: the columns of its table, where each device of a
// rollout stands and how it ended when the rollout itself gives no text, its boxes, and its
// results file. The boxes' captions and the image's texts are the single upgrade's.
#pragma once

#include "core/support/support_texts.h"

namespace fenwick::texts {

// The table's columns beside the lists' own "MAC Address", "IP Address" and "System Name".
inline constexpr QLatin1String kHeadingState("State");
inline constexpr QLatin1String kHeadingProgress("Progress");
inline constexpr QLatin1String kHeadingResult("Result");

// The Progress column; %1 the share of the image sent, in percent.
inline constexpr QLatin1String kFleetPercent("%1%");

// The Result column of a device that never started, or was stopped where it stood.
inline constexpr QLatin1String kFleetSkipped("Skipped after a failure");
inline constexpr QLatin1String kFleetStopped("Stopped");
// Stopped once the device had the whole image: it writes it and restarts regardless.
inline constexpr QLatin1String
    kFleetStoppedWriting("Stopped after the switch took the whole image, which it writes before "
                         "it restarts");
// The Result column of a device that refused: %1 the failure, %2 the device's own words.
inline constexpr QLatin1String kFleetDeviceSaid("%1: %2");

// "Start" with no switch checked.
inline constexpr QLatin1String kFleetNoneChecked("Check the switches to upgrade");
// "Close" while devices are being upgraded.
inline constexpr QLatin1String
    kFleetCloseWhileRunning("Switches are still being upgraded. Stop them and close?");

// "Export results...": the file dialog's proposed name, and the box of a file not written
// (%1 the file's path, %2 why).
inline constexpr QLatin1String kProposedResultsName("fenwick-upgrade-results.csv");
inline constexpr QLatin1String kResultsFileUnwritable("Results file cannot be written: %1\n%2");

} // namespace fenwick::texts
