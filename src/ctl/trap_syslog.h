// `watch --syslog`: each trap also as an entry of the system log, the device's address in a
// field of its own (FENWICK_DEVICE_IP) that journalctl can select on, e.g.
// `journalctl --user FENWICK_DEVICE_IP=192.168.1.21`.
#pragma once

#include "core/monitor/trap_reception.h"
#include "ctl/system_log.h"

#include <string>

namespace fenwick::ctl {

// What the entries are filed under. A user's program, run from a shell or a user unit and not
// a system service, so LOG_USER rather than LOG_DAEMON: that is also where rsyslog and the
// journal file the user's own messages.
inline constexpr const char* kSyslogIdent = "fenwickctl";
int SyslogFacility();
// A trap is a device's report of an event, significant but expected.
int TrapPriority();

// The journal's native entry for `trap`: MESSAGE (the line a terminal shows, without the time,
// which the journal keeps itself), PRIORITY, SYSLOG_FACILITY, SYSLOG_IDENTIFIER,
// FENWICK_DEVICE_IP and FENWICK_EVENT (the device's exact text, in the protocol's sized form
// when it holds a line break). Texts are UTF-8.
std::string JournalEntry(const AcceptedTrap& trap);

// The line syslog(3) gets where no journal takes the entry: "FENWICK_DEVICE_IP=A Trap :EVENT".
// The address comes first, where no device's text can stand in for it; control characters of
// the device's text are blanks, as on a terminal.
std::string SyslogLine(const AcceptedTrap& trap);

// Sends each trap to the journal, or through syslog(3) when the journal does not take it.
class TrapSyslog {
public:
    explicit TrapSyslog(SystemLog& log) : log_(log) {}

    void Log(const AcceptedTrap& trap);

private:
    SystemLog& log_;
};

} // namespace fenwick::ctl
