#include "trap_syslog.h"

#include "core/support/latin1.h"
#include "ctl/ctl_output.h"

#include <cstdint>
#include <string_view>
#include <syslog.h>

namespace fenwick::ctl {
namespace {

// `text` as a terminal shows it, in UTF-8.
std::string ShownUtf8(const QString& text) {
    return Shown(text).toUtf8().toStdString();
}

// " Trap :EVENT", the end of the device's line as a terminal shows it.
std::string TrapTail(const AcceptedTrap& trap) {
    return ShownUtf8(QStringLiteral(" Trap :") + Latin1(trap.eventText));
}

// One field of the native protocol: NAME=VALUE and a line end, or, for a value that holds a
// line end, NAME, a line end, the value's size as 64 bits little-endian, the value and a line
// end.
void AppendField(std::string& entry, std::string_view name, std::string_view value) {
    entry += name;
    if (value.find('\n') == std::string_view::npos) {
        entry += '=';
    } else {
        entry += '\n';
        const std::uint64_t size = value.size();
        for (int shift = 0; shift < 64; shift += 8) {
            entry += static_cast<char>((size >> shift) & 0xFF);
        }
    }
    entry += value;
    entry += '\n';
}

} // namespace

int SyslogFacility() {
    return LOG_USER;
}

int TrapPriority() {
    return LOG_NOTICE;
}

std::string JournalEntry(const AcceptedTrap& trap) {
    std::string entry;
    AppendField(entry, "MESSAGE", ShownUtf8(Latin1(trap.address)) + TrapTail(trap));
    AppendField(entry, "PRIORITY", std::to_string(TrapPriority()));
    // The facility's number, not syslog(3)'s code for it (which is shifted by 3).
    AppendField(entry, "SYSLOG_FACILITY", std::to_string(LOG_FAC(SyslogFacility())));
    AppendField(entry, "SYSLOG_IDENTIFIER", kSyslogIdent);
    AppendField(entry, "FENWICK_DEVICE_IP", trap.address);
    AppendField(entry, "FENWICK_EVENT", Latin1(trap.eventText).toUtf8().toStdString());
    return entry;
}

std::string SyslogLine(const AcceptedTrap& trap) {
    return "FENWICK_DEVICE_IP=" + ShownUtf8(Latin1(trap.address)) + TrapTail(trap);
}

void TrapSyslog::Log(const AcceptedTrap& trap) {
    if (!log_.SendToJournal(JournalEntry(trap))) {
        log_.SendToSyslog(TrapPriority(), SyslogLine(trap));
    }
}

} // namespace fenwick::ctl
