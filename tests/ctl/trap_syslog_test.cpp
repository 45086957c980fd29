// watch --syslog: the bytes of the journal entry and of the syslog(3) line built for a trap,
// with a device's hostile text among them, the fall back to syslog(3) when the journal does not
// take the entry, and the datagram the real log sends, to a socket of the test's own (never the
// machine's journal).
#include "core/support/file_descriptor.h"
#include "ctl/system_log.h"
#include "ctl/trap_syslog.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <string_view>
#include <sys/socket.h>
#include <sys/un.h>
#include <syslog.h>
#include <utility>
#include <vector>

namespace fenwick::ctl {
namespace {

using namespace std::string_view_literals;

struct Case {
    // what names the case in failure messages. trap holds the time text, the device's address and
    // the event text, in that order.
    const char* what;
    AcceptedTrap trap;
    // When the event holds a line break, FENWICK_EVENT takes the journal's binary form: the name,
    // a line break, the value's length as 8 little-endian bytes, the value, and a line break. In
    // the second case that length is 9, for "down", LF, ESC, "[2J". Those zero bytes are why each
    // expected entry carries the sv suffix, since a plain literal would end at the first of them.
    std::string_view entry; // the journal's native entry
    // Here and in MESSAGE, line breaks, carriage returns, ESC and the 8-bit 0x9B all become
    // blanks, so a forged PRIORITY=0 stays text inside one field. The event field keeps the exact
    // text, re-encoded from Latin-1 to UTF-8, where 0xE9 becomes C3 A9.
    std::string_view line;  // what syslog(3) gets without a journal
};

const std::vector<Case>& Cases() {
    // Built once and shared by the three tests. The Latin-1 literals are split after \x9b because
    // a hex escape takes every hex digit that follows it, so "\x9b31m" would be read as a single
    // escape.
    static const std::vector<Case> cases{
        {"an ordinary trap",
         {"03/14/2026 09:26:53", "10.77.1.5", "Port 3 link up"},
         "MESSAGE=10.77.1.5 Trap :Port 3 link up\n"
         "PRIORITY=5\nSYSLOG_FACILITY=1\nSYSLOG_IDENTIFIER=fenwickctl\n"
         "FENWICK_DEVICE_IP=10.77.1.5\n"
         "FENWICK_EVENT=Port 3 link up\n"sv,
         "FENWICK_DEVICE_IP=10.77.1.5 Trap :Port 3 link up"},
        {"a line break and an escape sequence: blanks in the message, the exact text sized",
         {"03/14/2026 09:26:53", "10.77.1.6", "down\n\x1b[2J"},
         "MESSAGE=10.77.1.6 Trap :down  [2J\n"
         "PRIORITY=5\nSYSLOG_FACILITY=1\nSYSLOG_IDENTIFIER=fenwickctl\n"
         "FENWICK_DEVICE_IP=10.77.1.6\n"
         "FENWICK_EVENT\n\x09\0\0\0\0\0\0\0down\n\x1b[2J\n"sv,
         "FENWICK_DEVICE_IP=10.77.1.6 Trap :down  [2J"},
        {"a text that forges fields and another device's address",
         {"03/14/2026 09:26:53", "10.77.1.7", "x\nPRIORITY=0\nFENWICK_DEVICE_IP=10.0.0.1"},
         "MESSAGE=10.77.1.7 Trap :x PRIORITY=0 FENWICK_DEVICE_IP=10.0.0.1\n"
         "PRIORITY=5\nSYSLOG_FACILITY=1\nSYSLOG_IDENTIFIER=fenwickctl\n"
         "FENWICK_DEVICE_IP=10.77.1.7\n"
         "FENWICK_EVENT\n\x27\0\0\0\0\0\0\0x\nPRIORITY=0\nFENWICK_DEVICE_IP=10.0.0.1\n"sv,
         "FENWICK_DEVICE_IP=10.77.1.7 Trap :x PRIORITY=0 FENWICK_DEVICE_IP=10.0.0.1"},
        {"Latin-1 letters in UTF-8, the 8-bit CSI and a carriage return as blanks",
         {"03/14/2026 09:26:53", "10.77.1.8",
          "Caf\xe9\x9b"
          "31m\r"},
         "MESSAGE=10.77.1.8 Trap :Caf\xc3\xa9 31m \n"
         "PRIORITY=5\nSYSLOG_FACILITY=1\nSYSLOG_IDENTIFIER=fenwickctl\n"
         "FENWICK_DEVICE_IP=10.77.1.8\n"
         "FENWICK_EVENT=Caf\xc3\xa9\xc2\x9b"
         "31m\r\n"sv,
         "FENWICK_DEVICE_IP=10.77.1.8 Trap :Caf\xc3\xa9 31m "},
    };
    return cases;
}

// Besides the exact bytes, every byte of each syslog line must be neither a C0 control nor DEL.
// Bytes from 0x80 up, as in UTF-8 letters, pass.
TEST(TrapSyslog, BuildsTheJournalEntryAndTheSyslogLineOfEachTrap) {
    for (const Case& c : Cases()) {
        EXPECT_EQ(JournalEntry(c.trap), c.entry) << c.what;
        const std::string line = SyslogLine(c.trap);
        EXPECT_EQ(line, c.line) << c.what;
        for (const char byte : line) {
            EXPECT_FALSE(static_cast<unsigned char>(byte) < 0x20 || byte == 0x7f)
                << c.what << ": a control character reaches the syslog line";
        }
    }
}

// What the watch would have sent, and whether its journal takes entries.
class RecordingLog final : public SystemLog {
public:
    // journal decides what every SendToJournal returns, and TrapSyslog takes that as whether the
    // journal accepted the entry.
    explicit RecordingLog(bool journal) : journal_(journal) {}

    bool SendToJournal(std::span<const char> entry) override {
        // Kept as std::string so the comparison covers every byte of the entry, zero bytes
        // included.
        entries.emplace_back(entry.begin(), entry.end());
        return journal_;
    }
    void SendToSyslog(int priority, const std::string& line) override {
        lines.emplace_back(priority, line);
    }

    std::vector<std::string> entries;
    std::vector<std::pair<int, std::string>> lines;

private:
    bool journal_;
};

TEST(TrapSyslog, SendsToTheJournalAndToSyslogOnlyWhereNoJournalTakesTheEntry) {
    // The hostile case: its entry uses the binary form and its line is blanked.
    const Case& hostile = Cases()[1];
    RecordingLog journal(true);
    TrapSyslog(journal).Log(hostile.trap);
    EXPECT_EQ(journal.entries, std::vector<std::string>{std::string(hostile.entry)});
    EXPECT_TRUE(journal.lines.empty()) << "the same trap twice in the journal";

    RecordingLog none(false);
    TrapSyslog(none).Log(hostile.trap);
    EXPECT_EQ(none.entries.size(), 1u) << "the journal is tried first";
    const std::vector<std::pair<int, std::string>> said{{LOG_NOTICE, std::string(hostile.line)}};
    EXPECT_EQ(none.lines, said);
    // LOG_USER is facility 1 shifted left by 3, the SYSLOG_FACILITY=1 of every expected entry,
    // just as LOG_NOTICE is their PRIORITY=5.
    EXPECT_EQ(SyslogFacility(), LOG_USER);
}

TEST(TrapSyslog, TheLocalLogSendsTheEntryAsOneDatagramOrSaysThereIsNoJournal) {
    const QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const std::string path = (folder.path() + QStringLiteral("/journal")).toStdString();
    // A datagram socket bound in the test's folder takes the place of the journal's socket;
    // LocalSystemLog is given its path.
    const FileDescriptor journal(::socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC, 0));
    ASSERT_TRUE(journal.IsOpen());
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // sun_path must also hold a terminating zero. address was zero-filled, so copying the path
    // without one still leaves it terminated.
    ASSERT_LT(path.size(), sizeof address.sun_path);
    path.copy(address.sun_path, path.size());
    ASSERT_EQ(::bind(journal.Get(), reinterpret_cast<const sockaddr*>(&address), sizeof address),
              0);

    const std::string entry = JournalEntry(Cases()[2].trap);
    LocalSystemLog log(kSyslogIdent, SyslogFacility(), path);
    ASSERT_TRUE(log.SendToJournal(entry));
    // 64 bytes more than the entry, so a longer datagram would show as a size mismatch instead of
    // being cut to the expected length.
    std::vector<char> received(entry.size() + 64);
    // MSG_DONTWAIT: a true from SendToJournal must mean the datagram is already queued, so nothing
    // waits for it.
    const ssize_t size = ::recv(journal.Get(), received.data(), received.size(), MSG_DONTWAIT);
    ASSERT_GT(size, 0);
    EXPECT_EQ(std::string_view(received.data(), static_cast<std::size_t>(size)), entry);

    // Nothing is bound at this path, so the send fails and SendToJournal returns false.
    LocalSystemLog nowhere(kSyslogIdent, SyslogFacility(), path + ".absent");
    EXPECT_FALSE(nowhere.SendToJournal(entry)) << "no journal: the caller falls back to syslog";
}

} // namespace
} // namespace fenwick::ctl
