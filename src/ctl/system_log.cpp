#include "system_log.h"

#include <cstring>
#include <sys/socket.h>
#include <sys/un.h>
#include <syslog.h>
#include <utility>

namespace fenwick::ctl {

LocalSystemLog::LocalSystemLog(const char* ident, int facility, std::string journalSocket)
    : journalSocket_(std::move(journalSocket)),
      socket_(::socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC, 0)) {
    ::openlog(ident, LOG_PID, facility);
}

LocalSystemLog::~LocalSystemLog() {
    ::closelog();
}

bool LocalSystemLog::SendToJournal(std::span<const char> entry) {
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    if (!socket_.IsOpen() || journalSocket_.size() >= sizeof address.sun_path) {
        return false;
    }
    std::memcpy(address.sun_path, journalSocket_.data(), journalSocket_.size());
    // Never wait on a busy journal: the watch runs on the one thread that takes the traps, and
    // an entry the journal cannot take now still goes out through syslog(3).
    const ssize_t sent =
        ::sendto(socket_.Get(), entry.data(), entry.size(), MSG_DONTWAIT | MSG_NOSIGNAL,
                 reinterpret_cast<const sockaddr*>(&address), sizeof address);
    return sent >= 0 && static_cast<std::size_t>(sent) == entry.size();
}

void LocalSystemLog::SendToSyslog(int priority, const std::string& line) {
    // The line holds a device's text: never a format.
    ::syslog(priority, "%s", line.c_str());
}

} // namespace fenwick::ctl
