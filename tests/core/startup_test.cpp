/*
 * Drives the manager core's startup through the CoreFixture fakes: a memory network, recorded
 * prompt boxes, a settable clock and the config folders. Each test writes files or sets failure
 * flags on the fake network, then calls Start or StartForCommands. It then checks the keys and
 * ports copied into ProgramState, the sockets that are bound and watched, the boxes raised and the
 * datagrams sent. Tests that loop over cases clear prompts.boxes and reset core, and sometimes
 * state, at the end of each pass. That way the next start sees none of the previous one's boxes or
 * keys.
 */
#include "codec/monitor_records.h"
#include "core_fixture.h"

#include <algorithm>

namespace fenwick::testing {
namespace {

class Startup : public CoreFixture {};

// Start is called with no extra setup, so it must raise no box, copy kTestKey into both Protocol
// and Reply, and bind and watch kTestBasePort and the port after it.
TEST_F(Startup, OpensBothSocketsOnTheDefinitionFilesPorts) {
    Start();
    EXPECT_TRUE(prompts.boxes.empty());
    EXPECT_EQ(state->Protocol.AgentKey, kTestKey);
    EXPECT_EQ(state->Reply.AgentKey, kTestKey);
    // The cast is needed because kTestBasePort + 1 is promoted to int, and a braced list in a
    // range-for must hold one element type.
    for (std::uint16_t port : {kTestBasePort, static_cast<std::uint16_t>(kTestBasePort + 1)}) {
        // ASSERT stops the test before the next line dereferences a null socket; streaming the
        // port shows which of the two failed.
        ASSERT_NE(network.BoundTo(port), nullptr) << port;
        EXPECT_TRUE(network.BoundTo(port)->Watched()) << port;
    }
}

TEST_F(Startup, ARejectedDefinitionFileStillStartsWithZeroKeyAndPorts) {
    WriteDefinition({1, 2, 3, 4}); // wrong byte sum
    // Start still runs after the rejection and reports it with two boxes, the checksum box and
    // then the error box that names Folder().
    Start();
    EXPECT_EQ(BoxTexts(), (QStringList{QStringLiteral("define.ecf checksum error"),
                                       QStringLiteral("It will cause the application fail\n \n"
                                                      "define.ecf looked for in:\n") +
                                           Folder()}));
    EXPECT_EQ(prompts.boxes[1].caption, QStringLiteral("Error"));
    // A rejected file leaves key and port at zero instead of stopping the startup.
    EXPECT_EQ(state->Protocol.AgentKey, 0u);
    EXPECT_EQ(state->Protocol.AgentPort, 0);
    // Port 0 lets the system choose a port for each socket; both are open.
    MemoryNetwork::Socket* first = network.BoundTo(49152);
    ASSERT_NE(first, nullptr);
    EXPECT_NE(network.BoundTo(49153), nullptr);
    // Only replies carrying the key 0 are accepted now.
    AgentReply agent;
    // The key-0 reply is delivered first. The kTestKey reply follows, with mac[5] changed so that
    // it names another device. A single row afterwards therefore means the second reply was
    // refused, not merged.
    agent.key = 0;
    ASSERT_TRUE(network.Deliver(first->Port(), agent.Datagram(), agent.ip));
    agent.key = kTestKey;
    agent.mac[5] = 2;
    ASSERT_TRUE(network.Deliver(first->Port(), agent.Datagram(), agent.ip));
    EXPECT_EQ(core->DiscoveryList().RowCount(), 1);
}

TEST_F(Startup, AMissingDefinitionFileIsTakenFromTheSiteFolder) {
    // The operator's folder holds no define.ecf: the site's is read, never written; when
    // neither has one, the box names both folders, in the order they were searched.
    const QString own = root.path() + QStringLiteral("/own");
    // nowhere is never created, so a site folder can be given that holds no define.ecf.
    const QString nowhere = root.path() + QStringLiteral("/nowhere");
    struct Case {
        const char* what;
        QString site;
        bool accepted;
        // lookedIn is the expected tail after "define.ecf looked for in:\n", one searched folder
        // per line.
        QString lookedIn;
    };
    // Site folder with the file: accepted. Site folder without it: both folders are listed, own
    // first. Empty site path: only own is listed, so the site folder is not searched.
    const Case cases[] = {
        {"site holds it", Folder(), true, {}},
        {"site holds none", nowhere, false, own + u'\n' + nowhere},
        {"no site folder", QString(), false, own},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        prompts.boxes.clear();
        // Both folders are set before Start, which searches configFolder first and then
        // siteFolder.
        configFolder = own;
        siteFolder = c.site;
        Start();
        if (c.accepted) {
            EXPECT_TRUE(prompts.boxes.empty());
            EXPECT_EQ(state->Protocol.AgentKey, kTestKey);
        } else {
            ASSERT_EQ(prompts.boxes.size(), 2u);
            // startsWith is used because the missing-file box carries more text after the path.
            EXPECT_TRUE(prompts.boxes[0].text.startsWith(QStringLiteral("define.ecf is missing: ") +
                                                         own + QStringLiteral("/define.ecf")));
            EXPECT_EQ(prompts.boxes[1].text,
                      QStringLiteral("It will cause the application fail\n \n"
                                     "define.ecf looked for in:\n") +
                          c.lookedIn);
        }
        // own must still not exist after Start, so reading the site's file copies nothing into the
        // operator's folder.
        EXPECT_FALSE(QFileInfo::exists(own)) << "starting makes no folder";
        // A fresh ProgramState keeps the key accepted in the first case from passing the second
        // case's check.
        core.reset();
        state = std::make_unique<ProgramState>();
    }
}

TEST_F(Startup, SocketFailuresAreToldAndTheProgramGoesOn) {
    struct Case {
        bool failCreate;
        bool failBind;
        const char* message;
    };
    // The create failure and the bind failure each give the same message twice.
    for (const Case& c :
         {Case{true, false, "Creat Socket error"}, Case{false, true, "Bind socket error"}}) {
        prompts.boxes.clear();
        network.failCreate = c.failCreate;
        network.failBind = c.failBind;
        Start();
        EXPECT_EQ(BoxTexts(), QStringList(2, QString::fromLatin1(c.message))) << c.message;
        // The base port stays unbound, yet Start returns and the test goes on.
        EXPECT_EQ(network.BoundTo(kTestBasePort), nullptr);
        core.reset();
    }
}

// A command from a script starts the definition file and the sockets only: it reads no
// monitor list and polls nothing, and it learns whether it can go on.
TEST_F(Startup, ACommandStartSaysWhetherItCanGoOnAndLeavesTheMonitorListAlone) {
    struct Case {
        const char* what;
        bool definition;
        bool failBind;
        ManagerCore::CommandStart start;
        const char* told; // how a box begins; empty: no box
        // Only the last case asks for Restore; the others leave the monitor list unread.
        ManagerCore::MonitorListUse use = ManagerCore::MonitorListUse::Leave;
    };
    const Case cases[] = {
        {"ready", true, false, ManagerCore::CommandStart::Ready, ""},
        {"no definition file", false, false, ManagerCore::CommandStart::NoDefinition,
         "It will cause the application fail"},
        {"a port in use", true, true, ManagerCore::CommandStart::SocketsUnusable,
         "Bind socket error"},
        // A command that would work on it must not go on with an empty list in its place.
        {"an unusable monitor list restored", true, false,
         ManagerCore::CommandStart::MonitorListUnusable, "Config File Error",
         ManagerCore::MonitorListUse::Restore},
    };
    for (const Case& c : cases) {
        prompts.boxes.clear();
        network.failBind = c.failBind;
        // define.ecf is removed each pass so the "no definition file" case does not find the file
        // an earlier case wrote.
        QFile::remove(Folder() + QStringLiteral("/define.ecf"));
        if (c.definition) {
            WriteDefinition(EncodeDefinitionFile(kTestKey, kTestBasePort));
        }
        // monitor.cfg is filled with bytes that are not a monitor list. With Leave, no "Config
        // File Error" box may appear. With Restore, the start must report MonitorListUnusable.
        QFile list(Folder() + QStringLiteral("/monitor.cfg")); // a window would report it
        ASSERT_TRUE(list.open(QIODevice::WriteOnly | QIODevice::Truncate));
        list.write("not a monitor list");
        list.close();

        // BuildCore gets an empty site folder, so only Folder() is searched.
        EXPECT_EQ(BuildCore(ConfigFolders{Folder(), {}}, kApplicationName).StartForCommands(c.use),
                  c.start)
            << c.what;
        // Even with a good definition file, the Restore case must leave the sockets closed once it
        // refuses the list.
        EXPECT_EQ(network.BoundTo(kTestBasePort) != nullptr,
                  c.start == ManagerCore::CommandStart::Ready)
            << c.what << ": the sockets open only for a command that goes on";
        const QStringList boxes = BoxTexts();
        // An empty told means no box at all. Otherwise it is enough that one box begins with it,
        // since other boxes may come alongside.
        if (QLatin1String(c.told).isEmpty()) {
            EXPECT_TRUE(boxes.isEmpty()) << c.what << ": " << boxes.join(u'|').toStdString();
        } else {
            EXPECT_TRUE(std::any_of(
                boxes.begin(), boxes.end(),
                [&](const QString& box) { return box.startsWith(QLatin1String(c.told)); }))
                << c.what << ": " << boxes.join(u'|').toStdString();
        }
        const std::size_t sent = network.sent.size();
        // Five minutes on the fake clock with no new datagram shows that no poll timer was armed.
        clock.Advance(5 * 60 * 1000);
        EXPECT_EQ(network.sent.size(), sent) << c.what << ": nothing polled";
        core.reset();
    }
}

TEST_F(Startup, ACommandThatTakesTrapsRestoresTheMonitorListAndStillPollsNothing) {
    WriteDefinition(EncodeDefinitionFile(kTestKey, kTestBasePort));
    DeviceRecord record = ZeroRecord();
    SetFieldText(record.IpText, "10.77.1.5");
    SetFieldText(record.MacText, "02000a4d0105");
    // EncodeMonitorFile over a one-record span gives the bytes of a valid monitor.cfg.
    const std::vector<std::uint8_t> bytes = EncodeMonitorFile(std::span(&record, 1));
    QFile list(Folder() + QStringLiteral("/monitor.cfg"));
    ASSERT_TRUE(list.open(QIODevice::WriteOnly));
    list.write(reinterpret_cast<const char*>(bytes.data()), static_cast<qint64>(bytes.size()));
    list.close();

    ManagerCore& started = BuildCore(ConfigFolders{Folder(), {}}, kApplicationName);
    EXPECT_EQ(started.StartForCommands(ManagerCore::MonitorListUse::Restore),
              ManagerCore::CommandStart::Ready);
    // The restored list has exactly the written record, readable both from MonitorList and from
    // state->MonitorTable.
    ASSERT_EQ(started.MonitorList().RowCount(), 1);
    EXPECT_EQ(FieldText(state->MonitorTable[0].IpText), "10.77.1.5");
    clock.Advance(5 * 60 * 1000);
    EXPECT_TRUE(network.sent.empty()) << "nothing polled";
    EXPECT_TRUE(prompts.boxes.empty());
}

TEST_F(Startup, ShutdownClosesBothSockets) {
    Start();
    // The socket is kept so that it can be checked after Shutdown unbinds it.
    MemoryNetwork::Socket* broadcast = network.BoundTo(kTestBasePort);
    // After Shutdown, both the base port and the port after it must be free.
    core->Shutdown();
    EXPECT_EQ(network.BoundTo(kTestBasePort), nullptr);
    EXPECT_EQ(network.BoundTo(kTestBasePort + 1), nullptr);
    EXPECT_TRUE(broadcast->Closed()); // still a valid object for a handler up the stack
}

} // namespace
} // namespace fenwick::testing
