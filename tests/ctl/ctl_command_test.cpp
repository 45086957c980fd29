// fenwickctl's commands over the port doubles and the manual clock: each way a device answers
// (or does not) gives the command's exit status and its own sentence, and every wait ends by
// itself. The lab runs the same commands end to end over real sockets.
#include "codec/monitor_records.h"
#include "codec/text_forms.h"
#include "core/config/remote_addition.h"
#include "core/core_fixture.h"
#include "core/firmware/tftp_transfer.h"
#include "core/support/latin1.h"
#include "ctl/ctl_commands.h"
#include "ctl/ctl_session.h"
#include "ctl/exit_codes.h"
#include "ctl/session_loop.h"
#include "support/port_doubles.h"

#include <QCoreApplication>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <cstdlib>
#include <functional>

namespace fenwick::testing {
namespace {

// Both overloads exist so Args can mix C strings and QStrings in one list; a C string is read as
// Latin-1.
QString Arg(const char* text) {
    return QString::fromLatin1(text);
}
QString Arg(const QString& text) {
    return text;
}
// A command line as typed.
template <typename... Parts> QStringList Args(const Parts&... parts) {
    return {Arg(parts)...};
}

// Whether `text` holds `part`, saying what it holds when not.
::testing::AssertionResult Holds(const std::string& text, const std::string& part) {
    // The message names both strings on success too, so a negated check such as
    // EXPECT_FALSE(Holds(...)) shows what was found.
    if (text.find(part) != std::string::npos) {
        return ::testing::AssertionSuccess() << "\"" << text << "\" holds \"" << part << '"';
    }
    return ::testing::AssertionFailure() << "\"" << text << "\" lacks \"" << part << '"';
}

// Requests go to the agents' port, two above the test base port; the switches' replies come back
// to the base port itself.
constexpr std::uint16_t kAgentPort = kTestBasePort + 2;
// Only datagrams from this port count as the transfer's; AnswerTftp ignores the rest.
constexpr std::uint16_t kTftpPort = TftpTransfer::kLocalPort;

// The session's loop on the manual clock: each run fires the timers due in its time, and after
// every step lets the switch answer what was sent. A run without a limit that nothing ends is a
// command that would hang.
class ManualSessionLoop final : public ctl::SessionLoop {
public:
    // answer is called before the first timer fires and after every one, so a datagram sent in
    // reply to an answer is itself answered within the same run.
    ManualSessionLoop(ManualClock& clock, std::function<void()> answer)
        : clock_(clock), answer_(std::move(answer)) {}

    void Run(int milliseconds) override {
        // kHang is 600000 ms, ten minutes of manual time; nothing in these tests waits that long,
        // so reaching it means the command never quit.
        constexpr std::int64_t kHang = 10 * 60 * 1000;
        // quit_ is cleared at each run so a Quit from an earlier run does not end this one at
        // once.
        quit_ = false;
        const std::int64_t until = clock_.Now() + (milliseconds < 0 ? kHang : milliseconds);
        answer_();
        // The run ends when Quit was called or FireNext finds no timer due by until; the set
        // tests' 2000 + 5000 ms are the manual time such runs pass through.
        while (!quit_ && clock_.FireNext(until)) {
            answer_();
        }
        // A run with a limit may end by its time; only an unlimited run that went on to kHang is a
        // failure.
        if (milliseconds < 0 && !quit_) {
            ADD_FAILURE() << "a wait without a limit did not end";
        }
    }
    void Quit() override { quit_ = true; }
    // Elapsed time is the manual clock's Now, so durations the command measures follow
    // DeliverLater's delays: check's 30 ms round trip comes from answerDelay 30.
    qint64 ElapsedMilliseconds() const override { return clock_.Now(); }

private:
    ManualClock& clock_;
    std::function<void()> answer_;
    bool quit_ = false;
};

// One switch on the in-memory network, answering as its settings say.
struct FakeSwitch {
    // Confirm answers with status 0, PasswordError with status 2, and Silence records the request
    // but sends nothing.
    enum class SetAnswer { Confirm, PasswordError, Silence };

    AgentReply agent = AgentReply::Numbered(7);
    bool answersDiscovery = true;
    bool answersPoll = true;
    SetAnswer set = SetAnswer::Confirm;
    std::optional<std::uint16_t> triggerStatus = 0; // nothing: the trigger is not answered
    std::string tftpError;                          // not empty: the transfer is refused so
    // false keeps a restarted switch from answering discovery, so an upgrade's wait for its return
    // fails.
    bool backAfterRestart = true;
    std::vector<std::uint8_t> image; // what the transfer wrote
    // Set on the transfer's last, short block.
    bool restarted = false;
    std::int64_t answerDelay = 0; // milliseconds before a discovery or a poll is answered
};

// Runs commands over PortDoubles' in-memory network and manual clock, plays the switches' side in
// Answer, and keeps what each command wrote to standard error and output.
class CtlCommandTest : public ::testing::Test, protected PortDoubles {
protected:
    // The upgrade command watches for Ctrl+C through the application's event dispatcher.
    static void SetUpTestSuite() {
        // argc and argv are static because QCoreApplication refers to them for its whole life; the
        // application is static so exactly one exists for the suite.
        static int argc = 1;
        static char name[] = "ctl_tests";
        static char* argv[] = {name, nullptr};
        static const QCoreApplication application(argc, argv);
    }

    void SetUp() override {
        // Every test starts with a definition file in the config folder, and the two password
        // variables are set here and removed in TearDown, so no test leaves them for the next.
        ASSERT_TRUE(WriteDefinitionFile(Folder(), kTestKey, kTestBasePort));
        ::setenv("FENWICK_PASSWORD", "admin", 1);
        ::setenv("FENWICK_NEW_PASSWORD", "fresh", 1);
    }
    void TearDown() override {
        ::unsetenv("FENWICK_PASSWORD");
        ::unsetenv("FENWICK_NEW_PASSWORD");
    }

    QString Folder() const { return root.path() + QStringLiteral("/cfg"); }
    // The device's MAC as text, the form the commands take as DEVICE.
    QString DeviceMac() const { return Latin1(MacText(device.agent.mac)); }

    // Runs `fenwickctl ARGUMENTS` to its end; its standard error in `said`.
    int Run(const QStringList& arguments) {
        // The line is read as fenwickctl reads it; a line that does not read as Run is a mistake
        // in the test, reported here.
        const ctl::CtlCommandLine line = ctl::ReadCtlCommandLine(arguments);
        EXPECT_EQ(line.outcome, ctl::CtlCommandLine::Outcome::Run) << line.message.toStdString();
        // The loop answers for the fake switches after every step, so the command meets its
        // replies without real sockets.
        ManualSessionLoop loop(clock, [this] { Answer(); });
        ctl::CtlSession session(Ports(), loop, ConfigFolders{Folder(), {}});
        ::testing::internal::CaptureStderr();
        ::testing::internal::CaptureStdout();
        // Output is captured only around the command, so said and printed hold this run's text
        // alone and are replaced by every Run.
        const int status = RunCommand(session, line);
        said = ::testing::internal::GetCapturedStderr();
        printed = ::testing::internal::GetCapturedStdout();
        return status;
    }

    static int RunCommand(ctl::CtlSession& session, const ctl::CtlCommandLine& line) {
        switch (line.command) {
        case ctl::Command::Set:
            return ctl::RunSet(session, line);
        case ctl::Command::Password:
            return ctl::RunPassword(session, line);
        case ctl::Command::Upgrade:
            return ctl::RunUpgrade(session, line);
        case ctl::Command::Check:
            return ctl::RunCheck(session, line);
        case ctl::Command::MonitorList:
            return ctl::RunMonitorList(session, line);
        case ctl::Command::MonitorAdd:
            return ctl::RunMonitorAdd(session, line);
        case ctl::Command::MonitorRemove:
            return ctl::RunMonitorRemove(session, line);
        // Commands these tests do not run give -1, which matches no exit status, beside the
        // failure.
        default:
            ADD_FAILURE() << "not a command these tests run";
            return -1;
        }
    }

    // The switch answers every datagram sent since it last looked.
    void Answer() {
        // seen persists across calls and across Runs, so each datagram is answered once even
        // though network.sent keeps growing through a test.
        while (seen < network.sent.size()) {
            const MemoryNetwork::Sent sent = network.sent[seen++];
            // Datagrams to the agents' port are requests; anything else addressed to the device's
            // IP is taken as its side of a TFTP transfer.
            if (sent.port == kAgentPort) {
                AnswerRequest(sent);
            } else if (sent.address == device.agent.ip) {
                AnswerTftp(sent);
            }
        }
    }

    // The switch the requests are for, then the others on the segment.
    std::vector<FakeSwitch*> Switches() {
        // device comes first, so its discovery answer is delivered before the others'.
        std::vector<FakeSwitch*> all{&device};
        for (FakeSwitch& other : others) {
            all.push_back(&other);
        }
        return all;
    }

    void AnswerRequest(const MemoryNetwork::Sent& sent) {
        const PacketHeader header = DecodeHeader(sent.bytes);
        // Discovery is broadcast, so every switch that answers discovery replies, except one that
        // restarted and is not back.
        if (header.CommandCode == kCommandDiscovery) {
            for (const FakeSwitch* each : Switches()) {
                if (each->answersDiscovery && (!each->restarted || each->backAfterRestart)) {
                    DeliverLater(kTestBasePort, each->agent, each->answerDelay);
                }
            }
            return;
        }
        if (header.CommandCode == kCommandPoll) {
            // A poll is answered to the port it came from, as the agents answer it.
            for (const FakeSwitch* each : Switches()) {
                // Only the switch at the polled address answers, echoing the request's sequence so
                // the command can match the reply.
                if (each->agent.ip == sent.address && each->answersPoll) {
                    AgentReply reply = each->agent;
                    reply.sequence = header.Sequence;
                    DeliverLater(sent.fromPort, reply, each->answerDelay);
                }
            }
            return;
        }
        // Every other request is for one device by MAC; requests for any other MAC go unanswered.
        if (header.Mac != device.agent.mac) {
            return;
        }
        AgentReply reply = device.agent;
        reply.sequence = header.Sequence;
        if (header.CommandCode == kCommandSetBroadcast ||
            header.CommandCode == kCommandSetUnicast) {
            // The set is recorded before the answer is chosen, so a silent switch still counts as
            // having received it.
            sets.push_back(sent.bytes);
            if (device.set == FakeSwitch::SetAnswer::Silence) {
                return;
            }
            reply.code = header.CommandCode == kCommandSetBroadcast ? kCommandSetBroadcastReply
                                                                    : kCommandSetUnicastReply;
            // Status 2 is what the command reports as "password error".
            reply.status = device.set == FakeSwitch::SetAnswer::PasswordError ? 2 : 0;
            Deliver(reply);
        } else if (header.CommandCode == kCommandUpgradeTrigger && device.triggerStatus) {
            reply.code = kCommandUpgradeTriggerReply;
            reply.status = *device.triggerStatus;
            Deliver(reply);
        }
    }

    // The switch's side of the transfer: it acknowledges the write request and every block.
    void AnswerTftp(const MemoryNetwork::Sent& sent) {
        // Only datagrams from the TFTP port with at least the four bytes of opcode and block
        // number are looked at.
        if (sent.fromPort != kTftpPort || sent.bytes.size() < 4) {
            return;
        }
        // The low byte of the big-endian TFTP opcode: 2 is a write request, 3 a data block.
        const int opcode = sent.bytes[1];
        std::uint16_t block = 0;
        // With tftpError set, the first data block is answered by a TFTP error packet carrying
        // that text, null-ended, and nothing is written.
        if (!device.tftpError.empty() && opcode == 3) {
            std::vector<std::uint8_t> error{0, 5, 0, 3};
            error.insert(error.end(), device.tftpError.begin(), device.tftpError.end());
            error.push_back(0);
            ASSERT_TRUE(network.Deliver(kTftpPort, error, device.agent.ip));
            return;
        }
        if (opcode == 3) {
            // The block number is big-endian in bytes 2 and 3; the data after it is appended to
            // image.
            block = static_cast<std::uint16_t>(sent.bytes[2] << 8 | sent.bytes[3]);
            device.image.insert(device.image.end(), sent.bytes.begin() + 4, sent.bytes.end());
            // A data block of fewer than 512 bytes ends a TFTP transfer, so it marks the restart:
            // a 1300-byte image goes as 512, 512 and 276 bytes, and only the third sets restarted.
            device.restarted = sent.bytes.size() < 4 + 512;
        } else if (opcode != 2) {
            return;
        }
        // A write request is acknowledged with block 0, a data block with its own number.
        ASSERT_TRUE(network.Deliver(
            kTftpPort,
            {0, 4, static_cast<std::uint8_t>(block >> 8), static_cast<std::uint8_t>(block)},
            device.agent.ip));
    }

    void Deliver(const AgentReply& reply) {
        // Immediate replies from the requested switch go straight to the base port.
        ASSERT_TRUE(network.Deliver(kTestBasePort, reply.Datagram(), reply.ip));
    }
    // `reply` to `port`, `milliseconds` from now.
    void DeliverLater(std::uint16_t port, const AgentReply& reply, std::int64_t milliseconds) {
        const auto deliver = [this, port, reply] {
            ASSERT_TRUE(network.Deliver(port, reply.Datagram(), reply.ip));
        };
        // A zero delay delivers within the current step, before the loop fires any timer.
        if (milliseconds == 0) {
            deliver();
            return;
        }
        // The timer is kept in delayed so it lives past this call; delayed is never cleared, so
        // every pending answer stays until the test ends.
        std::unique_ptr<Timer>& answer = delayed.emplace_back();
        answer = clock.Create(Timers::Kind::SingleShot, deliver);
        answer->Start(static_cast<int>(milliseconds));
    }

    // Writes size bytes in a repeating pattern of printable characters; each call truncates and
    // reuses the same path.
    QString Image(int size) {
        const QString path = root.path() + QStringLiteral("/image.hex");
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        for (int i = 0; i < size; ++i) {
            file.putChar(static_cast<char>('0' + i % 43));
        }
        return path;
    }

    QString MonitorFilePath() const { return Folder() + QStringLiteral("/monitor.cfg"); }

    // monitor.cfg as the window's start-up reads it: each entry's IP and MAC texts, in order.
    std::vector<std::pair<std::string, std::string>> MonitorListFile() const {
        // With no monitor.cfg the list reads as empty, as before any add.
        QFile file(MonitorFilePath());
        if (!file.open(QIODevice::ReadOnly)) {
            return {};
        }
        const QByteArray bytes = file.readAll();
        const std::optional<std::vector<DeviceRecord>> records =
            DecodeMonitorFile(std::span(reinterpret_cast<const std::uint8_t*>(bytes.data()),
                                        static_cast<std::size_t>(bytes.size())));
        // A file that exists but does not decode fails the test and then reads as no entries.
        EXPECT_TRUE(records) << "not a monitor list the window can read";
        std::vector<std::pair<std::string, std::string>> entries;
        for (const DeviceRecord& record : records.value_or(std::vector<DeviceRecord>{})) {
            // Entries compare by their IP and MAC texts; a record added by address alone has an
            // empty MAC text.
            entries.emplace_back(FieldText(record.IpText), FieldText(record.MacText));
        }
        return entries;
    }

    QTemporaryDir root;
    FakeSwitch device;
    std::vector<FakeSwitch> others; // more switches on the segment
    std::size_t seen = 0;
    std::vector<std::unique_ptr<Timer>> delayed; // answers on their way
    std::vector<std::vector<std::uint8_t>> sets; // the set requests the switch received
    std::string said;
    std::string printed;
};

TEST_F(CtlCommandTest, EachAnswerToASetGivesItsStatusAndSentence) {
    using SetAnswer = FakeSwitch::SetAnswer;
    struct Case {
        const char* what;
        QStringList arguments;
        SetAnswer answer;
        int status;
        std::string sentence;
        std::size_t setsSent;
        std::int64_t took = -1; // the command's milliseconds, where they matter
    };
    const QString mac = DeviceMac();
    // "no answer" takes the full default --wait of 2000 ms plus the default 5000 ms for the reply;
    // --wait 6 --timeout 1 gives 6000 + 1000. The 21-character name is refused before anything is
    // sent, so no set reaches the switch.
    const Case cases[] = {
        {"taken", Args("set", mac, "--name", "core-2"), SetAnswer::Confirm, ctl::kExitDone,
         "took the setting", 1},
        {"wrong password", Args("set", mac, "--location", "hall"), SetAnswer::PasswordError,
         ctl::kExitDeviceFailed, "refused: password error", 1},
        {"no answer", Args("set", mac, "--name", "core-2"), SetAnswer::Silence,
         ctl::kExitDeviceFailed, "did not answer the set request within 5 s", 1, 2000 + 5000},
        {"no answer in the time given", Args("set", mac, "--name", "core-2", "--timeout", "9"),
         SetAnswer::Silence, ctl::kExitDeviceFailed, "did not answer the set request within 9 s", 1,
         2000 + 9000},
        {"a longer discovery", Args("set", mac, "--name", "c", "--wait", "6", "--timeout", "1"),
         SetAnswer::Silence, ctl::kExitDeviceFailed, "within 1 s", 1, 6000 + 1000},
        {"name too long", Args("set", mac, "--name", QString(21, u'n')), SetAnswer::Confirm,
         ctl::kExitUsage, "--name is longer than 20 characters", 0},
        {"password taken", Args("password", mac), SetAnswer::Confirm, ctl::kExitDone,
         "took the setting", 1},
        {"password refused", Args("password", mac), SetAnswer::PasswordError,
         ctl::kExitDeviceFailed, "refused: password error", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // sets is cleared per case so setsSent counts only this case's requests; the clock is not
        // reset, so took is measured from began.
        device.set = c.answer;
        sets.clear();
        const std::int64_t began = clock.Now();
        EXPECT_EQ(Run(c.arguments), c.status) << said;
        if (c.took >= 0) {
            EXPECT_EQ(clock.Now() - began, c.took);
        }
        EXPECT_TRUE(Holds(said, c.sentence));
        // Holds is negated here, so its success message shows where the box text appeared.
        EXPECT_FALSE(Holds(said, "Set Successful")) << "never a window's box text";
        EXPECT_EQ(sets.size(), c.setsSent);
    }
}

TEST_F(CtlCommandTest, WithJsonASetPrintsOneObjectForItsEnd) {
    const QString mac = DeviceMac();
    struct Case {
        const char* what;
        bool answers;
        FakeSwitch::SetAnswer answer;
        QJsonValue mac, ip;
        QString result;
        bool reason;
    };
    const QString ip = QStringLiteral("10.77.0.7");
    const Case cases[] = {
        {"taken", true, FakeSwitch::SetAnswer::Confirm, mac, ip, QStringLiteral("ok"), false},
        {"refused", true, FakeSwitch::SetAnswer::PasswordError, mac, ip, QStringLiteral("failed"),
         true},
        {"not found", false, FakeSwitch::SetAnswer::Confirm, QJsonValue(), QJsonValue(),
         QStringLiteral("failed"), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Not found: the switch ignores discovery, so the command has no MAC or IP to report and
        // both are null.
        device.answersDiscovery = c.answers;
        device.set = c.answer;
        Run(Args("--json", "set", mac, "--name", "n"));
        const QList<QByteArray> lines = QByteArray::fromStdString(printed).split('\n');
        // The trailing newline makes split give two parts: the one JSON line and an empty rest.
        ASSERT_EQ(lines.size(), 2) << printed << ": one line, then the end";
        const QJsonObject object = QJsonDocument::fromJson(lines[0]).object();
        // device echoes the argument as given, here the MAC, even when the switch was not found.
        EXPECT_EQ(object[QStringLiteral("device")], mac);
        EXPECT_EQ(object[QStringLiteral("mac")], c.mac);
        EXPECT_EQ(object[QStringLiteral("ip")], c.ip);
        EXPECT_EQ(object[QStringLiteral("result")], c.result);
        // reason must be present in every object: a string on failure, null on success, since a
        // missing key is neither.
        EXPECT_EQ(object[QStringLiteral("reason")].isString(), c.reason);
        EXPECT_EQ(object[QStringLiteral("reason")].isNull(), !c.reason);
    }
}

// check as a monitoring system runs it: one status line and the plugin's exit status.
TEST_F(CtlCommandTest, CheckGivesAMonitoringSystemItsStatusLine) {
    struct Case {
        const char* what;
        QStringList arguments;
        std::function<void(FakeSwitch&)> change;
        int status;
        std::string line;
    };
    const QString ip = QStringLiteral("10.77.0.7");
    // answerDelay 30 delays both the discovery and the poll replies by 30 ms of manual time, which
    // is the round trip the status line reports.
    const auto slow = [](FakeSwitch& s) { s.answerDelay = 30; };
    // With rtt 30, --warning 20 and --critical 100 give WARNING and 1, --critical 25 gives
    // CRITICAL and 2, and empty places in rtt=30ms;;;0 are limits not given. Loader mode gives
    // WARNING with rtt 0, as nothing is delayed. The forged name appears cut to 20 characters with
    // its '|' and newline as spaces, "x   rtt=1ms FENWICK ", so the line keeps one '|' and one
    // status.
    const Case cases[] = {
        {"answers", Args("check", ip), slow, 0,
         "FENWICK OK - core (10.77.0.7) answers in 30 ms | rtt=30ms;;;0 loader=0\n"},
        {"slower than the warning", Args("check", ip, "--warning", "20", "--critical", "100"), slow,
         1,
         "FENWICK WARNING - core (10.77.0.7) answers in 30 ms, slower than 20 ms | "
         "rtt=30ms;20;100;0 loader=0\n"},
        {"slower than critical", Args("check", ip, "--critical", "25"), slow, 2,
         "FENWICK CRITICAL - core (10.77.0.7) answers in 30 ms, slower than 25 ms | "
         "rtt=30ms;;25;0 loader=0\n"},
        {"no answer", Args("check", ip, "--wait", "3"),
         [](FakeSwitch& s) {
             s.answersDiscovery = false;
             s.answersPoll = false;
         },
         2, "FENWICK CRITICAL - 10.77.0.7 did not answer within 3 s\n"},
        {"by MAC, in loader mode", Args("check", DeviceMac()),
         [](FakeSwitch& s) { s.agent.code = kCommandLoaderMode; }, 1,
         "in loader mode | rtt=0ms;;;0 loader=1\n"},
        {"a name that would forge the status", Args("check", ip),
         [](FakeSwitch& s) { s.agent.systemName = "x | rtt=1ms\nFENWICK OK"; }, 0,
         // A name holds 20 characters.
         "FENWICK OK - x   rtt=1ms FENWICK  (10.77.0.7) answers in 0 ms | rtt=0ms;;;0 "
         "loader=0\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // device is rebuilt per case so one case's change does not carry into the next.
        device = FakeSwitch{};
        c.change(device);
        const std::size_t before = network.sent.size();
        EXPECT_EQ(Run(c.arguments), c.status) << said;
        // Exactly one line: it begins with "FENWICK " and its only newline is its last character.
        EXPECT_TRUE(printed.ends_with(c.line) && printed.starts_with("FENWICK ") &&
                    printed.find('\n') == printed.size() - 1)
            << printed;
        // Addressed by IP, the first datagram the check sends goes to that address: a direct poll,
        // not a discovery broadcast.
        if (c.arguments[1] == ip) {
            ASSERT_GT(network.sent.size(), before);
            EXPECT_EQ(network.sent[before].address, device.agent.ip) << "polled, not broadcast";
        }
    }
    // check writes neither a log nor a monitor list, whatever the switch answered.
    EXPECT_FALSE(QFile::exists(Folder() + QStringLiteral("/syslog.log"))) << "nothing logged";
    EXPECT_FALSE(QFile::exists(Folder() + QStringLiteral("/monitor.cfg")));

    QFile::remove(Folder() + QStringLiteral("/define.ecf"));
    // Exit 3 is UNKNOWN: without define.ecf the check cannot run at all, and its status line says
    // why.
    EXPECT_EQ(Run(Args("check", ip)), 3);
    EXPECT_TRUE(printed.starts_with("FENWICK UNKNOWN - no define.ecf in")) << printed;
}

TEST_F(CtlCommandTest, ADeviceThatIsNotThereOrCannotTakeASetsIsSaidSo) {
    // With no answer to discovery the command fails before any set is built.
    device.answersDiscovery = false;
    EXPECT_EQ(Run(Args("set", DeviceMac(), "--name", "x")), ctl::kExitDeviceFailed);
    EXPECT_TRUE(Holds(said, "did not answer the discovery"));

    device.answersDiscovery = true;
    // A loader-mode switch answers discovery but is sent no set, so sets stays empty.
    device.agent.code = kCommandLoaderMode;
    EXPECT_EQ(Run(Args("set", DeviceMac(), "--name", "x")), ctl::kExitDeviceFailed);
    EXPECT_TRUE(Holds(said, "is in loader mode"));
    EXPECT_TRUE(sets.empty());

    QFile::remove(Folder() + QStringLiteral("/define.ecf"));
    // Without the definition file the exit is kExitEnvironment, not a device failure.
    EXPECT_EQ(Run(Args("set", DeviceMac(), "--name", "x")), ctl::kExitEnvironment);
    EXPECT_TRUE(Holds(said, "no define.ecf in"));
}

TEST_F(CtlCommandTest, EachEndOfAnUpgradeGivesItsStatusAndReason) {
    struct Case {
        const char* what;
        std::function<void(FakeSwitch&)> change;
        int status;
        std::string reason; // on standard error; empty: none
    };
    // "trigger refused" uses status 2, read as a password error as for sets; "not back" lets the
    // whole transfer finish but keeps the restarted switch silent to discovery.
    const Case cases[] = {
        {"confirmed", [](FakeSwitch&) {}, ctl::kExitDone, {}},
        {"trigger refused", [](FakeSwitch& s) { s.triggerStatus = 2; }, ctl::kExitDeviceFailed,
         "the device refused the trigger: password error"},
        {"trigger unanswered", [](FakeSwitch& s) { s.triggerStatus.reset(); },
         ctl::kExitDeviceFailed, "the device did not acknowledge the trigger"},
        {"transfer refused", [](FakeSwitch& s) { s.tftpError = "flash full"; },
         ctl::kExitDeviceFailed, "the device ended the transfer: flash full"},
        {"not back", [](FakeSwitch& s) { s.backAfterRestart = false; }, ctl::kExitDeviceFailed,
         "the device did not come back"},
    };
    // 1300 bytes take three blocks, the last one short, so the switch counts as restarted only
    // after the whole image arrived.
    const QString image = Image(1300);
    QFile file(image);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        device = FakeSwitch{};
        c.change(device);
        EXPECT_EQ(Run(Args("upgrade", "--image", image, DeviceMac())), c.status) << said;
        // A success writes the whole image and names no reason after the MAC; a failure puts "MAC:
        // reason" on standard error.
        if (c.reason.empty()) {
            EXPECT_EQ(device.image, std::vector<std::uint8_t>(bytes.begin(), bytes.end()));
            EXPECT_FALSE(Holds(said, DeviceMac().toStdString() + ": "));
        } else {
            EXPECT_TRUE(Holds(said, DeviceMac().toStdString() + ": " + c.reason));
        }
        EXPECT_FALSE(Holds(said, "Upgrade fail"));
    }
}

TEST_F(CtlCommandTest, ADryRunFindsAndChecksEveryDeviceAndSendsNoTrigger) {
    const QString image = Image(1300);
    const std::string mac = DeviceMac().toStdString();
    const std::string ip = AddressText(device.agent.ip);
    // Counts triggers over the whole test's network.sent, so the zero below covers both dry runs.
    const auto triggers = [this] {
        return std::count_if(
            network.sent.begin(), network.sent.end(), [](const MemoryNetwork::Sent& sent) {
                return DecodeHeader(sent.bytes).CommandCode == kCommandUpgradeTrigger;
            });
    };
    EXPECT_EQ(Run(Args("upgrade", "--dry-run", "--parallel", "4", "--image", image, DeviceMac())),
              ctl::kExitDone)
        << said;
    // One line per device: the argument as given, then its MAC and IP, then ready.
    EXPECT_EQ(printed, mac + ' ' + mac + ' ' + ip + " ready\n");
    EXPECT_TRUE(Holds(said, "plan: 1 of 1 devices ready for "));
    EXPECT_TRUE(Holds(said, "4 at a time; nothing was sent"));

    EXPECT_EQ(
        Run(Args("--json", "upgrade", "--dry-run", "--image", image, DeviceMac(), "10.77.0.99")),
        ctl::kExitDeviceFailed);
    EXPECT_TRUE(Holds(printed, "\"result\":\"ready\""));
    EXPECT_TRUE(Holds(printed, "\"reason\":\"10.77.0.99 did not answer the discovery\""));
    EXPECT_EQ(triggers(), 0);
    // Nothing was transferred, so the switch's image stays empty.
    EXPECT_TRUE(device.image.empty());
}

TEST_F(CtlCommandTest, MonitorAddAndRemoveWriteTheListAsTheWindowSavesIt) {
    FakeSwitch second;
    second.agent = AgentReply::Numbered(8);
    // second answers discovery too, so adding by its address finds its MAC.
    others = {second};
    const std::string ip7 = AddressText(device.agent.ip);
    const std::string mac7 = MacText(device.agent.mac);
    const std::string ip8 = AddressText(second.agent.ip);
    const std::string mac8 = MacText(second.agent.mac);
    // No switch has this address, so nothing answers for it.
    const std::string silent = "10.77.0.50";
    using Entries = std::vector<std::pair<std::string, std::string>>;
    struct Case {
        const char* what;
        QStringList arguments;
        int status;
        std::string sentence;
        Entries file; // monitor.cfg afterwards
    };
    const Case cases[] = {
        {"add by MAC",
         Args("monitor", "add", DeviceMac()),
         ctl::kExitDone,
         "was added to the monitor list",
         {{ip7, mac7}}},
        {"add an address that does not answer",
         Args("monitor", "add", "10.77.0.50"),
         ctl::kExitDone,
         "added by its address alone",
         {{ip7, mac7}, {silent, ""}}},
        {"add one already there, by its address",
         Args("monitor", "add", Latin1(ip7)),
         ctl::kExitDone,
         "is already in the monitor list",
         {{ip7, mac7}, {silent, ""}}},
        {"add a MAC that does not answer",
         Args("monitor", "add", "00:0a:5b:00:00:63"),
         ctl::kExitDeviceFailed,
         "added by its MAC address only when it answers",
         {{ip7, mac7}, {silent, ""}}},
        {"add an address that answers, and a duplicate",
         Args("monitor", "add", Latin1(ip8), "10.77.0.50"),
         ctl::kExitDone,
         "is already in the monitor list",
         {{ip7, mac7}, {silent, ""}, {ip8, mac8}}},
        {"add an address no device can have",
         Args("monitor", "add", "224.0.0.1"),
         ctl::kExitUsage,
         "is not a device's address",
         {{ip7, mac7}, {silent, ""}, {ip8, mac8}}},
        {"remove by address",
         Args("monitor", "remove", "10.77.0.50"),
         ctl::kExitDone,
         "was removed from the monitor list",
         {{ip7, mac7}, {ip8, mac8}}},
        {"remove by MAC, and one not there",
         Args("monitor", "remove", Latin1(mac8), "10.77.0.99"),
         ctl::kExitDeviceFailed,
         "10.77.0.99 is not in the monitor list",
         {{ip7, mac7}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(Run(c.arguments), c.status) << said;
        EXPECT_TRUE(Holds(said, c.sentence));
        EXPECT_EQ(MonitorListFile(), c.file);
    }
    // The entry added by its address is the window's "Add item" entry, waiting for an answer.
    Run(Args("monitor", "add", "10.77.0.50"));
    QFile file(MonitorFilePath());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    const auto records =
        DecodeMonitorFile(std::span(reinterpret_cast<const std::uint8_t*>(bytes.data()),
                                    static_cast<std::size_t>(bytes.size())));
    ASSERT_TRUE(records && records->size() == 2);
    // The address-only record carries kRemoteAgentKey and the address as a number, not only as
    // text.
    EXPECT_EQ(records->back().AgentKey, kRemoteAgentKey);
    EXPECT_EQ(records->back().IpAddress, 0x0A4D0032u);
}

TEST_F(CtlCommandTest, MonitorCommandsChangeNothingWhileTheListIsHeldOrUnusable) {
    // holder stays bound from the first case into the second case's before, which releases it, so
    // the cases depend on their order.
    std::unique_ptr<DatagramSocket> holder;
    struct Case {
        const char* what;
        std::function<void()> before;
        QByteArray file; // monitor.cfg: empty, as the add below writes it
        std::string sentence;
    };
    const Case cases[] = {
        // The window or `watch` holds the ports as long as it runs.
        {"held",
         [&] { ASSERT_EQ((holder = network.Create())->Bind(kTestBasePort), 0); },
         {},
         "the Fenwick window or fenwickctl watch holds the monitor list and must be closed "
         "first; nothing was changed"},
        {"not a monitor list", [&] { holder.reset(); }, "a note, not records",
         "monitor.cfg cannot be used"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QFile file(MonitorFilePath());
        QFile::remove(MonitorFilePath());
        // In the held case the file is made by a real add before the port is bound, since the add
        // itself would be refused afterwards.
        if (c.file.isEmpty()) {
            ASSERT_EQ(Run(Args("monitor", "add", DeviceMac())), ctl::kExitDone) << said;
        } else {
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write(c.file);
            file.close();
        }
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        const QByteArray before = file.readAll();
        file.close();
        // Binds or releases the port only after the file is in place.
        c.before();
        for (const QStringList& arguments :
             {Args("monitor", "add", "10.77.0.50"), Args("monitor", "remove", DeviceMac())}) {
            SCOPED_TRACE(arguments.join(u' ').toStdString());
            // Both an add and a remove are refused with kExitEnvironment, and monitor.cfg must
            // stay byte for byte as before.
            EXPECT_EQ(Run(arguments), ctl::kExitEnvironment);
            EXPECT_TRUE(Holds(said, c.sentence));
            ASSERT_TRUE(file.open(QIODevice::ReadOnly));
            EXPECT_EQ(file.readAll(), before);
            file.close();
        }
    }
}

TEST_F(CtlCommandTest, MonitorListTellsWhetherEachDeviceAnswersItsPoll) {
    FakeSwitch silent;
    silent.agent = AgentReply::Numbered(8);
    // silent answers discovery but not polls, so it is listed as not alive.
    silent.answersPoll = false;
    others = {silent};
    // As the window saved it: two switches and an entry from a file with no address.
    std::vector<DeviceRecord> records;
    // Records as the window saves them: IP text, MAC text and the address as a number, for both
    // switches.
    for (const FakeSwitch* each : Switches()) {
        DeviceRecord& record = records.emplace_back(ZeroRecord());
        SetFieldText(record.IpText, AddressText(each->agent.ip));
        SetFieldText(record.MacText, MacText(each->agent.mac));
        record.IpAddress = each->agent.ip;
    }
    // This record holds only a MAC text and a zero address, so it is listed with null ip and
    // alive.
    DeviceRecord& unaddressed = records.emplace_back(ZeroRecord());
    SetFieldText(unaddressed.MacText, "000a5b0000aa");
    const std::vector<std::uint8_t> bytes = EncodeMonitorFile(records);
    QFile file(MonitorFilePath());
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    ASSERT_EQ(
        file.write(reinterpret_cast<const char*>(bytes.data()), static_cast<qint64>(bytes.size())),
        static_cast<qint64>(bytes.size()));
    file.close();

    const std::int64_t began = clock.Now();
    ASSERT_EQ(Run(Args("--json", "monitor", "list")), ctl::kExitDone) << said;
    // The list waits the whole default --wait of 2 s for poll answers, even though the one answer
    // arrives at once.
    EXPECT_EQ(clock.Now() - began, 2000) << "the polls' answers are awaited for --wait";
    const QJsonArray listed = QJsonDocument::fromJson(QByteArray::fromStdString(printed)).array();
    ASSERT_EQ(listed.size(), 3) << printed;
    struct Expected {
        QJsonValue ip, mac, alive, systemName;
    };
    const Expected expected[] = {
        {Latin1(AddressText(device.agent.ip)), DeviceMac(), true, QStringLiteral("core")},
        {Latin1(AddressText(silent.agent.ip)), Latin1(MacText(silent.agent.mac)), false,
         QStringLiteral("")},
        {QJsonValue(), QStringLiteral("000a5b0000aa"), QJsonValue(), QStringLiteral("")},
    };
    for (qsizetype i = 0; i < listed.size(); ++i) {
        SCOPED_TRACE(i);
        const QJsonObject object = listed[i].toObject();
        // Every object carries all keys of the monitor key set, with null or empty values where
        // nothing is known.
        EXPECT_EQ(object.keys().size(), ctl::ReportKeys(ctl::ReportKeySet::Monitor).size());
        EXPECT_EQ(object[QStringLiteral("ip")], expected[i].ip);
        EXPECT_EQ(object[QStringLiteral("mac")], expected[i].mac);
        EXPECT_EQ(object[QStringLiteral("alive")], expected[i].alive);
        EXPECT_EQ(object[QStringLiteral("system_name")], expected[i].systemName);
    }

    ASSERT_EQ(Run(Args("monitor", "list", "--terse", "--fields", "alive,ip", "--wait", "3")),
              ctl::kExitDone);
    // --terse prints the chosen fields in the order given, alive then ip, joined by ':' with one
    // line per entry; the third entry has neither, so its line is only ':'.
    EXPECT_EQ(printed, "true:10.77.0.7\nfalse:10.77.0.8\n:\n");
}

} // namespace
} // namespace fenwick::testing
