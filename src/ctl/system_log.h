// The system log that `watch --syslog` writes to: the journal through its native socket where
// systemd runs, syslog(3) where it does not. Behind an interface, so that the tests record what
// would be sent and never write to the machine's own log.
#pragma once

#include "core/support/file_descriptor.h"

#include <span>
#include <string>

namespace fenwick::ctl {

class SystemLog {
public:
    virtual ~SystemLog() = default;

    // One entry in the journal's native protocol, as one datagram; false when no journal took
    // it (none runs here, or it refused), so that the caller says it through syslog(3) instead.
    [[nodiscard]] virtual bool SendToJournal(std::span<const char> entry) = 0;
    // One line through syslog(3) at `priority` (LOG_NOTICE, ...); the ident and facility are
    // those the log was opened with.
    virtual void SendToSyslog(int priority, const std::string& line) = 0;
};

// The machine's own log: openlog(3) when made, closelog(3) when it goes, so one at a time.
class LocalSystemLog final : public SystemLog {
public:
    static constexpr const char* kJournalSocket = "/run/systemd/journal/socket";

    // `ident` must live as long as the program (syslog(3) keeps the pointer): a literal.
    LocalSystemLog(const char* ident, int facility, std::string journalSocket = kJournalSocket);
    ~LocalSystemLog() override;
    LocalSystemLog(const LocalSystemLog&) = delete;
    LocalSystemLog& operator=(const LocalSystemLog&) = delete;

    [[nodiscard]] bool SendToJournal(std::span<const char> entry) override;
    void SendToSyslog(int priority, const std::string& line) override;

private:
    std::string journalSocket_;
    FileDescriptor socket_;
};

} // namespace fenwick::ctl
