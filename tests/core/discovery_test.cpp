/*
 * Tests how the core's discovery fills the Discovery List and discovery table from agents'
 * replies, and how it handles monitored devices, error statuses, the 256-device limit, set
 * confirmations, selections and bursts. Each test feeds replies through the fixture's Receive,
 * then reads back list rows, records in `state`, the boxes collected by `prompts` and the
 * datagrams held by the in-memory `network`. Monitor writes a record and a row directly, so
 * replies for monitored devices can be checked without the add command. Row, AddressTextOf and
 * MacTextOf turn rows, addresses and MACs into the strings the expectations compare.
 */
#include "codec/device_tables.h"
#include "core_fixture.h"

namespace fenwick::testing {
namespace {

class Discovery : public CoreFixture {
protected:
    // The base SetUp runs first and Start follows, so every test body begins with the core already
    // started and none calls Start itself.
    void SetUp() override {
        CoreFixture::SetUp();
        Start();
    }

    // Gathers every column of one Discovery List row in column order, so a whole row compares
    // against a single QStringList.
    QStringList Row(int row) const {
        QStringList texts;
        for (int column = 0; column < core->DiscoveryList().columnCount(); ++column) {
            texts << core->DiscoveryList().Text(row, column);
        }
        return texts;
    }

    // Puts a device into the monitor table and list, as adding it to the monitor list will.
    void Monitor(const AgentReply& agent) {
        // Starting from ZeroRecord leaves every field not set below at its zero value.
        DeviceRecord record = ZeroRecord();
        record.IpAddress = agent.ip;
        // The address and MAC texts use the same forms the core shows, so later replies from this
        // agent can be matched against the record.
        SetFieldText(record.IpText, AddressTextOf(agent.ip));
        SetFieldText(record.MacText, MacTextOf(agent));
        record.ListState = kListStateHasRow;
        // The record goes at the index equal to the current row count, so the table slot, the row
        // and its item data all share one number.
        const int index = core->MonitorList().RowCount();
        state->MonitorTable[static_cast<std::size_t>(index)] = record;
        core->MonitorList().InsertRow(index, index, QString());
    }

    static std::string AddressTextOf(std::uint32_t ip) {
        return std::to_string(ip >> 24) + "." + std::to_string((ip >> 16) & 255) + "." +
               std::to_string((ip >> 8) & 255) + "." + std::to_string(ip & 255);
    }
    static std::string MacTextOf(const AgentReply& agent) {
        // Twelve lowercase hex digits plus the terminating NUL, with no separators, as in
        // "000a5b000001".
        char text[13];
        std::snprintf(text, sizeof text, "%02x%02x%02x%02x%02x%02x", agent.mac[0], agent.mac[1],
                      agent.mac[2], agent.mac[3], agent.mac[4], agent.mac[5]);
        return text;
    }
};

// One device is stored first, so the test can show that Discovery clears both its row and its
// table slot before sending a single broadcast. The whole 40-byte request is compared.
TEST_F(Discovery, BroadcastsTheRequestAfterEmptyingListAndTable) {
    Receive(AgentReply::Numbered(1));
    ASSERT_EQ(core->DiscoveryList().RowCount(), 1);
    core->Discovery();
    EXPECT_EQ(core->DiscoveryList().RowCount(), 0);
    EXPECT_EQ(FieldText(state->DiscoveryTable[0].MacText), "");
    ASSERT_EQ(network.sent.size(), 1u);
    const MemoryNetwork::Sent& request = network.sent.front();
    EXPECT_EQ(request.fromPort, kTestBasePort);
    EXPECT_EQ(request.address, 0xFFFFFFFFu);
    EXPECT_EQ(request.port, kTestBasePort + 2);
    EXPECT_TRUE(request.broadcastPermitted);
    Bytes expected(40, 0);
    expected[1] = 2;
    expected[13] = 1;
    expected[16] = 0x1A;
    expected[17] = 0x2B;
    expected[18] = 0x3C;
    expected[19] = 0x4D;
    EXPECT_EQ(request.bytes, expected);
}

// When broadcasting cannot be enabled, the failure is reported, nothing is sent and the existing
// row stays. A send failure is then checked by its box text and caption only.
TEST_F(Discovery, RequestFailuresAreTold) {
    Receive(AgentReply::Numbered(1));
    network.failSetBroadcast = true;
    core->Discovery();
    EXPECT_EQ(BoxTexts(), QStringList{QStringLiteral("Set socketopt error")});
    EXPECT_EQ(core->DiscoveryList().RowCount(), 1) << "the list stays when nothing is sent";
    EXPECT_TRUE(network.sent.empty());

    prompts.boxes.clear();
    network.failSetBroadcast = false;
    network.sendError = 101; // ENETUNREACH
    core->Discovery();
    EXPECT_EQ(BoxTexts(), QStringList{QStringLiteral("Discovery sento fail")});
    EXPECT_EQ(prompts.boxes.front().caption, QStringLiteral("Error"));
}

// Sending device 1 again with a new name updates its row and record in place instead of adding a
// row. Device 2, arriving on the other socket, takes row 1 with item data 1.
TEST_F(Discovery, ShowsEachDeviceOnceWithItsColumns) {
    AgentReply first = AgentReply::Numbered(1);
    first.bodyIp = first.ip;
    Receive(first);
    AgentReply second = AgentReply::Numbered(2);
    Receive(second, kTestBasePort + 1); // either socket feeds the same store
    first.systemName = "renamed";
    Receive(first);

    ASSERT_EQ(core->DiscoveryList().RowCount(), 2);
    EXPECT_EQ(Row(0), (QStringList{QStringLiteral("000a5b000001"), QStringLiteral("10.77.0.1"),
                                   QStringLiteral("2.001.001"), QStringLiteral("ES-8"),
                                   QStringLiteral("renamed"), QStringLiteral("rack 2"),
                                   QStringLiteral("10.77.0.1"), QStringLiteral("255.255.0.0"),
                                   QStringLiteral("10.77.0.1")}));
    EXPECT_EQ(core->DiscoveryList().ItemData(1), 1);
    EXPECT_EQ(core->DiscoveryList().Text(1, 0), QStringLiteral("000a5b000002"));
    EXPECT_EQ(FieldText(state->DiscoveryTable[0].SystemName), "renamed");
    EXPECT_EQ(state->DiscoveryTable[0].ListState, kListStateHasRow);
    EXPECT_EQ(state->DiscoveryTable[1].Answered, 1);
    EXPECT_EQ(state->DiscoveryTable[1].StatusImage, -1);
    EXPECT_EQ(state->DiscoveryTable[1].AgentKey, kTestKey);
    EXPECT_TRUE(prompts.boxes.empty());
}

TEST_F(Discovery, FilesAReplyUnderTheAddressItsBodyReports) {
    AgentReply agent = AgentReply::Numbered(1);
    agent.bodyIp = 0xC0A80164; // 192.168.1.100, not the source
    Receive(agent);
    EXPECT_EQ(core->DiscoveryList().Text(0, 1), QStringLiteral("192.168.1.100"));
    EXPECT_EQ(state->DiscoveryTable[0].IpAddress, 0xC0A80164u);
}

// A version 3 reply fills a row whatever its code, and so does a loader-mode reply. Both show only
// the MAC, the address and a version text built from the version number, and the loader one is
// marked with kAgentStateLoader.
TEST_F(Discovery, ForeignVersionAndLoaderModeGiveRowsWithoutNames) {
    AgentReply foreign = AgentReply::Numbered(1);
    foreign.version = 3;
    foreign.code = kCommandTrap; // whatever the code
    AgentReply loader = AgentReply::Numbered(2);
    loader.code = kCommandLoaderMode;
    Receive(foreign);
    Receive(loader);
    ASSERT_EQ(core->DiscoveryList().RowCount(), 2);
    EXPECT_EQ(Row(0), (QStringList{QStringLiteral("000a5b000001"), QStringLiteral("10.77.0.1"),
                                   QStringLiteral("3.001.001"), QStringLiteral(""),
                                   QStringLiteral(""), QStringLiteral(""), QStringLiteral(""),
                                   QStringLiteral(""), QStringLiteral("")}));
    EXPECT_EQ(Row(1), (QStringList{QStringLiteral("000a5b000002"), QStringLiteral("10.77.0.2"),
                                   QStringLiteral("2.001.001"), QStringLiteral(""),
                                   QStringLiteral(""), QStringLiteral(""), QStringLiteral(""),
                                   QStringLiteral(""), QStringLiteral("")}));
    EXPECT_EQ(state->DiscoveryTable[0].AgentState, 0);
    EXPECT_EQ(state->DiscoveryTable[1].AgentState, kAgentStateLoader);
    EXPECT_EQ(state->DiscoveryTable[1].LastCommand, 0);
}

// A switch reachable through two of the manager's interfaces hears the broadcast on each and
// answers both copies: whatever it answers with, it stands in one row.
TEST_F(Discovery, ASwitchAnsweringTwiceStandsInOneRow) {
    // Each case gives the code and version of the reply that device 7 sends twice.
    struct Case {
        const char* what;
        std::uint16_t code;
        std::uint16_t version;
    };
    const Case cases[] = {
        {"device information", kCommandDeviceInfo, 2},
        {"loader mode", kCommandLoaderMode, 2},
        {"another protocol version", kCommandDeviceInfo, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Discovery empties the list at the start of each case, so the two rows counted belong to
        // this case alone.
        core->Discovery();
        AgentReply twice = AgentReply::Numbered(7);
        twice.code = c.code;
        twice.version = c.version;
        Receive(twice);
        Receive(twice);
        // Device 8 must land in row 1 and table slot 1, which shows that the duplicate of device 7
        // took neither.
        Receive(AgentReply::Numbered(8));
        ASSERT_EQ(core->DiscoveryList().RowCount(), 2);
        EXPECT_EQ(core->DiscoveryList().Text(0, 0), QStringLiteral("000a5b000007"));
        EXPECT_EQ(core->DiscoveryList().Text(1, 0), QStringLiteral("000a5b000008"));
        EXPECT_EQ(FieldText(state->DiscoveryTable[1].MacText), "000a5b000008");
    }
    EXPECT_TRUE(prompts.boxes.empty());
}

// Status 2 gives the password text, and the other status tried here, 9, gives the generic one.
// Neither reply adds a row.
TEST_F(Discovery, ErrorRepliesAreToldAndStoreNothing) {
    AgentReply agent = AgentReply::Numbered(1);
    agent.status = 2;
    Receive(agent);
    agent.status = 9;
    Receive(agent);
    EXPECT_EQ(BoxTexts(), (QStringList{QStringLiteral("Device return : password error"),
                                       QStringLiteral("Device return : unknow error")}));
    EXPECT_EQ(core->DiscoveryList().RowCount(), 0);
}

// 256 devices fill the list without any box.
TEST_F(Discovery, The257thDeviceIsRefusedEachTimeItAnswers) {
    for (int n = 1; n <= 256; ++n) {
        Receive(AgentReply::Numbered(n));
    }
    EXPECT_TRUE(prompts.boxes.empty());
    // Each new device beyond the limit gets its own box, whether it is a normal reply or a
    // loader-mode one.
    Receive(AgentReply::Numbered(257));
    AgentReply loader = AgentReply::Numbered(258);
    loader.code = kCommandLoaderMode;
    Receive(loader);
    EXPECT_EQ(BoxTexts(), QStringList(2, QStringLiteral("Add fail, out of 256 devices")));
    EXPECT_EQ(core->DiscoveryList().RowCount(), 256);
    // A device that already has a row is still updated at the limit, and no box follows.
    Receive(AgentReply::Numbered(256)); // a known device still updates
    EXPECT_EQ(prompts.boxes.size(), 2u);
}

TEST_F(Discovery, MonitoredDevicesAreRefreshedInTheMonitorTableOnly) {
    Monitor(AgentReply::Numbered(1));
    // Device 2 is kept as a variable because it answers again later from a new address with the
    // same MAC.
    AgentReply moved = AgentReply::Numbered(2);
    Monitor(moved);
    state->MonitorTable[1].StatusImage = 1; // declared not alive
    state->MonitorTable[0].StatusImage = 1;

    Receive(AgentReply::Numbered(1)); // same address: refreshed, image cleared
    moved.ip = 0x0A4D0063;            // new address, same MAC: refreshed, image kept
    Receive(moved);
    // Device 3's MAC and product, sent from the address that device 1 is monitored under.
    AgentReply impostor = AgentReply::Numbered(3);
    impostor.ip = AgentReply::Numbered(1).ip; // the monitored address, another MAC
    impostor.product = "other";

    // No reply here came from an unmonitored device, so the Discovery List stays empty throughout.
    EXPECT_EQ(core->DiscoveryList().RowCount(), 0);
    EXPECT_EQ(FieldText(state->MonitorTable[0].ProductName), "ES-8");
    EXPECT_EQ(state->MonitorTable[0].StatusImage, -1);
    EXPECT_EQ(state->MonitorTable[0].Answered, 1);
    EXPECT_EQ(FieldText(state->MonitorTable[1].IpText), "10.77.0.99");
    EXPECT_EQ(state->MonitorTable[1].StatusImage, 1);

    // A reply from the monitored address carrying another MAC overwrites that record's MAC and
    // product, and still adds no Discovery List row.
    Receive(impostor);
    EXPECT_EQ(FieldText(state->MonitorTable[0].MacText), "000a5b000003");
    EXPECT_EQ(FieldText(state->MonitorTable[0].ProductName), "other");
    EXPECT_EQ(core->DiscoveryList().RowCount(), 0);
}

// A set reply carries the core's current SetSequence and matches the pending MAC or the pending
// address, and it is confirmed with one "Set Successful" box. After that, both pending values read
// empty.
TEST_F(Discovery, ASetReplyIsConfirmedOnce) {
    struct Case {
        const char* what;
        bool byMac;
        std::uint16_t code;
    };
    for (const Case& c : {Case{"unicast reply by MAC", true, kCommandSetUnicastReply},
                          Case{"broadcast reply by address", false, kCommandSetBroadcastReply}}) {
        prompts.boxes.clear();
        AgentReply agent = AgentReply::Numbered(5);
        agent.code = c.code;
        agent.sequence = state->Reply.SetSequence;
        agent.bodyIp = 0x0A4D0105;
        if (c.byMac) {
            state->Pending.WritePendingSetMac("000a5b000005");
        } else {
            state->Pending.WritePendingSetIp(0x0A4D0105);
        }
        Receive(agent);
        // The sequence is read again so that the second reply carries a current one. It still
        // brings no second box, since no pending value is left to match.
        agent.sequence = state->Reply.SetSequence;
        Receive(agent);
        EXPECT_EQ(BoxTexts(), QStringList{QStringLiteral("Set Successful")}) << c.what;
        EXPECT_EQ(prompts.boxes.front().caption, QStringLiteral("Information"));
        EXPECT_EQ(state->Pending.ReadPendingSetMac(), "");
        EXPECT_EQ(state->Pending.ReadPendingSetIp(), 0u);
    }
    // A discovery answer from the pending device is no set reply.
    state->Pending.WritePendingSetMac("000a5b000005");
    prompts.boxes.clear();
    Receive(AgentReply::Numbered(5));
    EXPECT_TRUE(prompts.boxes.empty());
}

// Row 1 stays selected while a later row is updated and a new row is appended.
TEST_F(Discovery, SelectionsSurviveTheStore) {
    for (int n = 1; n <= 3; ++n) {
        Receive(AgentReply::Numbered(n));
    }
    core->DiscoverySelection().SelectRow(1);
    AgentReply update = AgentReply::Numbered(3);
    update.location = "moved";
    Receive(update);
    Receive(AgentReply::Numbered(4));
    EXPECT_EQ(core->DiscoverySelection().SelectedRows(), std::vector<int>{1});

    Monitor(AgentReply::Numbered(9));
    core->MonitorSelection().SelectRow(0);
    EXPECT_TRUE(core->DiscoverySelection().SelectedRows().empty()) << "one list at a time";
    Receive(AgentReply::Numbered(5)); // a new Discovery List row would clear the Monitor selection
    EXPECT_EQ(core->MonitorSelection().SelectedRows(), std::vector<int>{0});
    EXPECT_TRUE(core->DiscoverySelection().SelectedRows().empty());
}

TEST_F(Discovery, ABurstIsReadInBoundedBatches) {
    // 300 replies are queued on the base-port socket before a single ready report.
    MemoryNetwork::Socket* socket = network.BoundTo(kTestBasePort);
    for (int n = 1; n <= 300; ++n) {
        socket->Queue(AgentReply::Numbered(n).Datagram(),
                      {AgentReply::Numbered(n).ip, MemoryNetwork::kSenderPort});
    }
    socket->ReportReady();
    // The first report stores 256 devices and leaves 300 - 256 = 44 datagrams queued. The second
    // report reads those 44.
    EXPECT_EQ(core->DiscoveryList().RowCount(), 256);
    EXPECT_EQ(socket->Pending(), 44u);
    socket->ReportReady();
    EXPECT_EQ(socket->Pending(), 0u);
}

} // namespace
} // namespace fenwick::testing
