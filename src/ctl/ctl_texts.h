// What fenwickctl says on standard error, in its own words for the core's results (never a
// window's box text), and the names it gives results.
#pragma once

#include <QLatin1String>

namespace fenwick::ctl::texts {

// %1 and %2 the two UDP ports of the definition file. The window and `watch` hold them for as
// long as they run, so only one of them can run at a time.
inline constexpr QLatin1String
    kPortsInUse("the UDP ports %1 and %2 cannot be used: the Fenwick window or another fenwickctl "
                "watch may hold them, and only one can run at a time (close it and try again)");
// The same for the monitor commands, which must not change the list under the program that
// holds it: the window or `watch` would write or use its own copy.
inline constexpr QLatin1String
    kMonitorListHeld("the UDP ports %1 and %2 are in use: the Fenwick window or fenwickctl watch "
                     "holds the monitor list and must be closed first; nothing was changed");
// %1 the file.
inline constexpr QLatin1String
    kMonitorListUnusable("%1 cannot be used: it cannot be read, or it is not a monitor list as "
                         "fenwick saves one; nothing was changed");
inline constexpr QLatin1String
    kNoInterface("no network interface can broadcast: the discovery could not be sent");
// %1 the folders looked in.
inline constexpr QLatin1String
    kNoDefinition("no define.ecf in %1: write one with fenwick-define KEY PORT FILE");
// %1 the file.
inline constexpr QLatin1String kDefinitionUnusable(
    "%1 cannot be used: it is not a definition file as fenwick-define writes one");
// %1 the configuration folder.
inline constexpr QLatin1String kFolderOwnedByOther(
    "warning: the configuration folder %1 belongs to another user, who could change what "
    "fenwickctl reads there");
inline constexpr QLatin1String kFolderWritableByOthers(
    "warning: other users may write in the configuration folder %1 and change what fenwickctl "
    "reads there: chmod go-w %1");
// %1 the DEVICE as typed.
inline constexpr QLatin1String
    kNotADevice("%1 is neither a MAC address (12 hexadecimal digits) nor a dotted IPv4 address");
inline constexpr QLatin1String
    kCheckNotSent("the request to %1 could not be sent: no interface reaches it");
inline constexpr QLatin1String kDidNotAnswer("%1 did not answer the discovery");
inline constexpr QLatin1String kNotAnAddress("%1 %2 is not a dotted IPv4 address");
// Why a device cannot take a command; %1 the DEVICE as typed. The window refuses a device of
// interface version 0 without a word; a script is told.
inline constexpr QLatin1String
    kInterfaceZero("%1 cannot be configured: its agent's interface version is 0");
inline constexpr QLatin1String
    kDeviceGone("%1 is no longer in the list of found devices; nothing was sent");
inline constexpr QLatin1String
    kProtocolNotSupported("%1 speaks another protocol version; nothing was sent");
inline constexpr QLatin1String
    kInterfaceNotSupported("%1 has an agent interface version above 1; nothing was sent");
inline constexpr QLatin1String
    kLoaderMode("%1 is in loader mode: it takes only a firmware upgrade");
inline constexpr QLatin1String
    kDuplicateIp("another found device answers at the address of %1; nothing was sent");
inline constexpr QLatin1String kNotInSubnet(
    "%1 is in none of this machine's subnets, where TFTP would not reach it; nothing was sent");
inline constexpr QLatin1String
    kUpgradeUnderWay("another upgrade is under way or being confirmed; %1 was not upgraded");
inline constexpr QLatin1String
    kTriggerUnanswered("an upgrade's trigger awaits its answer; nothing was sent to %1");
// Values that fail their checks; nothing is sent.
inline constexpr QLatin1String
    kNotLatin1("a name, location or password holds characters beyond Latin-1, which the device "
               "cannot store");
inline constexpr QLatin1String kNameTooLong("--name is longer than 20 characters");
inline constexpr QLatin1String kLocationTooLong("--location is longer than 20 characters");
inline constexpr QLatin1String kPasswordLength("a password is 1 to 20 characters long");
inline constexpr QLatin1String kPasswordsDiffer("the new password and its confirmation differ");
inline constexpr QLatin1String kZeroAddress("--ip 0.0.0.0 is not a device's address");
// %1 the DEVICE as typed.
inline constexpr QLatin1String
    kAddressInUse("another listed device already has the address asked for %1");
inline constexpr QLatin1String
    kMaskLeavesNoHost("the subnet mask leaves no host part for the device's address");
inline constexpr QLatin1String kGatewayElsewhere("the gateway is not in the device's subnet");
// %1 the limit in bytes.
inline constexpr QLatin1String kPathTooLong("the image's path is longer than %1 bytes");
inline constexpr QLatin1String kImageUnusableNow("the image cannot be sent");
inline constexpr QLatin1String
    kImageResized("the image changed size since it was opened; nothing more of it is sent");
inline constexpr QLatin1String
    kImageModified("the image was rewritten since it was opened; nothing more of it is sent");
inline constexpr QLatin1String kImageUnreadable("the image could not be read");
// What became of a set request; %1 the DEVICE as typed.
inline constexpr QLatin1String kSetDone("%1 took the setting");
// %2 the device's own error text.
inline constexpr QLatin1String kDeviceRefused("%1 refused: %2");
// %2 the seconds waited.
inline constexpr QLatin1String kNoSetReply("%1 did not answer the set request within %2 s");
inline constexpr QLatin1String kSetNotSent("the set request to %1 could not be sent");
inline constexpr QLatin1String kEmptyMonitorList(
    "the monitor list is empty: traps are taken only from the devices of the monitor list");
// The monitor commands; %1 the DEVICE as typed.
inline constexpr QLatin1String kMonitorAdded("%1 was added to the monitor list");
inline constexpr QLatin1String
    kAddedByAddress("%1 did not answer the discovery: added by its address alone, to be filled "
                    "in by its first answer");
inline constexpr QLatin1String
    kMacNotAnswering("%1 did not answer the discovery: a device is added by its MAC address "
                     "only when it answers; add it by its IP address instead");
inline constexpr QLatin1String
    kAlreadyMonitored("%1 is already in the monitor list; it stays as it is");
inline constexpr QLatin1String
    kMonitorAddressTaken("%1 was not added: another device of the monitor list or of the found "
                         "ones has its address");
// %2 the number of entries the table holds.
inline constexpr QLatin1String
    kMonitorListFull("%1 was not added: the monitor list holds %2 devices, as many as it can");
inline constexpr QLatin1String
    kNotAHostAddress("%1 is not a device's address (a network, broadcast or reserved one); it "
                     "was not added");
inline constexpr QLatin1String kMonitorRemoved("%1 was removed from the monitor list");
inline constexpr QLatin1String kNotMonitored("%1 is not in the monitor list");
// %1 the file, %2 the system's reason.
inline constexpr QLatin1String
    kMonitorNotSaved("%1 could not be written (%2): it is as it was, and so is the monitor list");
// %1 the system's error number.
inline constexpr QLatin1String
    kPollNotSent("warning: a poll could not be sent (error %1): its device is listed as not alive");
inline constexpr QLatin1String kWatching("receiving traps from %1 devices; Ctrl+C ends");
inline constexpr QLatin1String kSecretUnreadable("%1 cannot be read: %2");
// %2 of kSecretUnreadable.
inline constexpr QLatin1String kSecretTooLong("its first line is longer than %1 bytes");
inline constexpr QLatin1String
    kSecretNotWritten("nothing came within a second (a FIFO that no one writes to?)");
// %1 the file, %2 its mode in octal.
inline constexpr QLatin1String kSecretFileOpen(
    "warning: %1 may be read by other users (mode %2); keep it to yourself: chmod 600 %1");
inline constexpr QLatin1String kNoPassword(
    "no password: give --password-file FILE or FENWICK_PASSWORD (or run on a terminal)");
inline constexpr QLatin1String kNoNewPassword(
    "no new password: give --new-password-file FILE or FENWICK_NEW_PASSWORD (or run on a "
    "terminal)");
inline constexpr QLatin1String kPasswordPrompt("Password for %1: ");
inline constexpr QLatin1String kNewPasswordPrompt("New password for %1: ");
inline constexpr QLatin1String kNewPasswordAgainPrompt("New password again: ");
// %1 the image's path, %2 one of the reasons below.
inline constexpr QLatin1String kImageUnusable("the image %1 cannot be sent: %2");
inline constexpr QLatin1String kImageNotFound("it cannot be opened");
inline constexpr QLatin1String kImageNotRegular("it is not a regular file");
inline constexpr QLatin1String kImageEmpty("it is empty");
// %1 the largest size in bytes.
inline constexpr QLatin1String kImageTooLarge("it is larger than %1 bytes");
// %1 the DEVICE as typed first.
inline constexpr QLatin1String
    kDuplicateDevice("the same device as %1, which is not upgraded twice");
// %1 the DEVICE as typed, %2 why.
inline constexpr QLatin1String kDeviceFailed("%1: %2");
inline constexpr QLatin1String kStoppedAfterFailure("stopped after the first failure");
inline constexpr QLatin1String kInterrupted("interrupted");
// %1 and %2 bytes sent and the image's size.
inline constexpr QLatin1String
    kInterruptedSending("interrupted while sending (%1 of %2 bytes sent)");
inline constexpr QLatin1String
    kInterruptedWriting("interrupted after the device took the whole image, which it writes before "
                        "it restarts");
inline constexpr QLatin1String kUpgradeTriggerFailed("the device did not acknowledge the trigger");
// %1 the device's own error text.
inline constexpr QLatin1String kTriggerRefused("the device refused the trigger: %1");
inline constexpr QLatin1String kTransferRefused("the device ended the transfer: %1");
// %1 and %2 bytes sent and the image's size.
inline constexpr QLatin1String
    kTransferUnanswered("the device stopped answering the transfer (%1 of %2 bytes sent)");
inline constexpr QLatin1String
    kTransferNotStarted("the device did not answer the transfer's write request");
// %1 the TFTP port.
inline constexpr QLatin1String kTransferNotRun(
    "the transfer could not be run on this machine (UDP port %1 in use, or no socket)");
inline constexpr QLatin1String kUpgradeNotConfirmed("the device did not come back");
inline constexpr QLatin1String
    kConfirmationNotSent("the discovery that confirms the upgrade could not be sent");
inline constexpr QLatin1String kUpgradeEndedShort("the upgrade ended before its confirmation");

// The results of an upgrade, as its lines and their JSON name them.
inline constexpr QLatin1String kResultOk("ok");
inline constexpr QLatin1String kResultFailed("failed");
inline constexpr QLatin1String kResultSkipped("skipped");
inline constexpr QLatin1String kResultInterrupted("interrupted");
// --dry-run: a device the rollout would upgrade.
inline constexpr QLatin1String kResultReady("ready");
// %1 ok, %2 failed, %3 skipped, %4 interrupted.
inline constexpr QLatin1String
    kRolloutSummary("%1 upgraded, %2 failed, %3 skipped, %4 interrupted\n");
// %1 devices ready of %2, %3 the image, %4 its size, %5 devices at once, %6 kPlanCanary or "".
inline constexpr QLatin1String
    kPlan("plan: %1 of %2 devices ready for %3 (%4 bytes), %5 at a time%6; nothing was sent");
inline constexpr QLatin1String kPlanCanary(", the first alone until it is back");
inline constexpr QLatin1String kNoDevicesGiven("no DEVICE given (standard input held none)");

} // namespace fenwick::ctl::texts
