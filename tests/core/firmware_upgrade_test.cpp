// The firmware upgrade around its transfer: the launch checks on the main window, "Start" with
// its trigger and two-second wait, and the confirmation that the device came back.
#include "config_fixture.h"
#include "core/firmware/firmware_texts.h"
#include "core/firmware/tftp_transfer.h"
#include "core/firmware/upgrade_start.h"

#include <QDir>
#include <QFile>
#include <sys/stat.h>

namespace fenwick::testing {
namespace {

constexpr std::uint16_t kAgentPort = kTestBasePort + 2;
constexpr std::uint16_t kTftpPort = TftpTransfer::kLocalPort;
constexpr int kDevice = kFirstDiscovered;    // the discovered agent upgraded unless said
constexpr std::uint32_t kOther = 0xC0A80114; // 192.168.1.20

class FirmwareUpgradeTest : public ConfigFixture {
protected:
    void SetUp() override {
        ConfigFixture::SetUp();
        // The tests below select rows 0 and 1 of both the monitor list and the discovery list, and
        // they reach discovered agents as kDevice and kDevice + 1.
        Populate(2, 2);
        // Both connections push into the same `states` vector, so a test sees the window's texts
        // and the transfer's texts in the order they were emitted across the handoff from trigger
        // to transfer.
        QObject::connect(&core->Upgrade(), &UpgradeStart::upgradeStateChanged,
                         [this](const QString& text) { states.push_back(text); });
        QObject::connect(&core->Tftp(), &TftpTransfer::upgradeStateChanged,
                         [this](const QString& text) { states.push_back(text); });
        // Each change of the waiting flag is stored with the clock time, so a test can check that
        // the acknowledgement wait lasts exactly 2000 ms.
        QObject::connect(&core->Upgrade(), &UpgradeStart::waitingChanged, [this](bool waiting) {
            waits.push_back({waiting, clock.Now()});
        });
    }

    // Selects the rows and presses "Firmware upgrade".
    bool Launch(const std::vector<int>& monitorRows, const std::vector<int>& discoveryRows) {
        SelectRows(monitorRows, discoveryRows);
        // Returns whether the upgrade window would open. On refusal the reason appears as a box in
        // `prompts`, the main window's prompts, not in `upgradePrompts`.
        return core->ChooseForUpgrade();
    }

    // An image of `size` bytes in the test's folder.
    QString Image(std::size_t size = 1000) {
        const QString path = root.path() + QStringLiteral("/firmware.hex");
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        // With the default size of 1000 bytes, TFTP sends two data blocks of 512 and 488 bytes.
        // That is why a full transfer further down needs the acknowledgements 0, 1 and 2.
        file.write(QByteArray(static_cast<qsizetype>(size), 'x'));
        return path;
    }

    void Start(const char* password = "admin") {
        // The test records the send count first, so that Sent() later holds only the packets that
        // follow this Start.
        sentBefore = network.sent.size();
        core->Upgrade().BeginUpgrade(QString::fromLatin1(password), Image());
    }

    // Agent n's answer to the trigger, with the current sequence.
    void AcknowledgeTrigger(int n = kDevice, std::uint16_t status = 0) {
        AgentReply reply = AgentReply::Numbered(n);
        reply.code = kCommandUpgradeTriggerReply;
        reply.sequence = state->Reply.SetSequence;
        reply.status = status;
        Receive(reply);
    }

    void TftpAck(std::uint16_t block, int n = kDevice) {
        // Builds a TFTP ACK: opcode 4, then the block number in big-endian order. For example,
        // block 2 becomes {0, 4, 0, 2}. The ASSERT fails if nothing is bound to the transfer port
        // when the packet arrives.
        ASSERT_TRUE(network.Deliver(
            kTftpPort,
            {0, 4, static_cast<std::uint8_t>(block >> 8), static_cast<std::uint8_t>(block)},
            AgentReply::Numbered(n).ip));
    }

    std::vector<MemoryNetwork::Sent> Sent() const { return SentSinceChoice(); }

    QStringList UpgradeWindowBoxes() const {
        QStringList texts;
        // Only the upgrade window's boxes are collected here. Main-window boxes are read through
        // BoxTexts().
        for (const RecordingPrompts::Box& box : upgradePrompts.boxes) {
            texts << box.text;
        }
        return texts;
    }

    std::vector<QString> states;
    std::vector<std::pair<bool, std::int64_t>> waits;
};

TEST_F(FirmwareUpgradeTest, LaunchTakesInterfaceZeroAndLoaderModeButNotNewerVersions) {
    struct Case {
        const char* what;
        std::uint16_t protocol;
        std::uint16_t interface;
        std::int32_t agentState;
        QString box; // empty: launched
    };
    // Protocol 2 with interface 0 or 1 launches, and so does loader mode. Interface 2 and protocol
    // 3 are refused, each with its own box.
    const Case cases[] = {
        {"interface 1", 2, 1, 0, {}},
        {"interface 0", 2, 0, 0, {}},
        {"loader mode", 2, 1, kAgentStateLoader, {}},
        {"interface 2", 2, 2, 0, QStringLiteral("agent interface version not support")},
        {"protocol 3", 3, 1, 0, QStringLiteral("agent protocol version not support")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        prompts.boxes.clear();
        // The iteration clears the target MAC and IP first, so a refused launch can be shown not
        // to set them. Otherwise they would still hold the previous case's values.
        SetFieldText(state->Reply.UpgradeTargetMac, {});
        state->Upgrade.UpgradeTargetIp = 0;
        DeviceRecord& device = DiscoveryEntry(kDevice + 1);
        device.ProtocolVersion = c.protocol;
        device.InterfaceVersion = c.interface;
        device.AgentState = c.agentState;

        const bool launched = Launch({}, {1});
        EXPECT_EQ(launched, c.box.isEmpty());
        EXPECT_EQ(BoxTexts(), c.box.isEmpty() ? QStringList() : QStringList{c.box});
        EXPECT_EQ(FieldText(state->Reply.UpgradeTargetMac),
                  launched ? MacOf(kDevice + 1).toStdString() : "");
        EXPECT_EQ(state->Upgrade.UpgradeTargetIp, launched ? device.IpAddress : 0u);
    }
}

TEST_F(FirmwareUpgradeTest, LaunchWithARowInEachListUpgradesTheDiscoveredDevice) {
    // A selection in both lists still launches, and the discovered row wins. The monitor selection
    // is marked kChosenInDiscovery, and the target is the MAC of discovery row 1.
    ASSERT_TRUE(Launch({0}, {1}));
    EXPECT_EQ(state->Selection.SelectedInMonitor, kChosenInDiscovery);
    EXPECT_EQ(FieldText(state->Reply.UpgradeTargetMac), MacOf(kDevice + 1).toStdString());
}

TEST_F(FirmwareUpgradeTest, DuplicateIpIsLookedForInTheChosenListOnly) {
    // The monitored agent 1 shares the discovered agent's address: not a duplicate there.
    MonitorEntry(1).IpAddress = DiscoveryEntry(kDevice).IpAddress;
    // Only the chosen list is searched for duplicates. A monitored agent sharing the address does
    // not block the launch.
    EXPECT_TRUE(Launch({}, {0}));
    EXPECT_TRUE(BoxTexts().isEmpty());

    DiscoveryEntry(kDevice + 1).IpAddress = DiscoveryEntry(kDevice).IpAddress;
    state->Upgrade.UpgradeTargetIp = 0;
    EXPECT_FALSE(Launch({}, {0}));
    EXPECT_EQ(BoxTexts(), QStringList{QStringLiteral("Duplicate IP")});
    EXPECT_EQ(prompts.boxes.back().caption, QStringLiteral("Error"));
    EXPECT_EQ(state->Upgrade.UpgradeTargetIp, 0u);
}

TEST_F(FirmwareUpgradeTest, TheDeviceMustShareASubnetWithOneOfTheManagersAddresses) {
    const InterfaceAddress loopback{"lo", 1, 0x7F000001, 0xFF000000, true, true, false};
    const InterfaceAddress ten{"eth0", 2, 0x0A000005, 0xFF000000, true, false, true};
    const InterfaceAddress lan{"eth1", 3, 0xC0A80105, 0xFFFFFF00, true, false, true};
    // With mask 0, both the device's address and the local address reduce to 0, so every device
    // shares the subnet.
    const InterfaceAddress anyMask{"eth2", 4, 0x0A000005, 0, true, false, true};
    struct Case {
        const char* what;
        std::vector<InterfaceAddress> local;
        bool launched;
    };
    const Case cases[] = {
        {"same /24", {lan}, true},
        {"only another subnet and loopback", {loopback, ten}, false},
        {"the second address matches", {loopback, ten, lan}, true},
        {"mask 0.0.0.0 takes every device", {loopback, anyMask}, true},
        {"no address known", {}, false},
    };
    // The device is 0xC0A80114. Against `lan` with mask 0xFFFFFF00, both sides reduce to
    // 0xC0A80100, so they match. Against `ten` with mask 0xFF000000, the sides give 0xC0000000 and
    // 0x0A000000, so they do not match. With no local addresses, nothing can match and the launch
    // is refused.
    DiscoveryEntry(kDevice).IpAddress = kOther;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        prompts.boxes.clear();
        localAddresses.Set(c.local);
        EXPECT_EQ(Launch({}, {0}), c.launched);
        EXPECT_EQ(BoxTexts(),
                  c.launched ? QStringList()
                             : QStringList{QStringLiteral(
                                   "The device IP and manager IP are not in the same subnet")});
    }
}

TEST_F(FirmwareUpgradeTest, StartRefusesBadPasswordsAndImagesInTheUpgradeWindow) {
    ASSERT_TRUE(Launch({}, {0}));
    const QString image = Image();
    const QString missing = root.path() + QStringLiteral("/none.hex");
    // The root path, a slash, 130 letters and ".hex" together exceed the 127-byte limit named in
    // the expected box.
    const QString tooLong = root.path() + u'/' + QString(130, u'a') + QStringLiteral(".hex");
    const QString fifo = root.path() + QStringLiteral("/pipe.hex");
    // A FIFO and the directory itself (root.path()) are both refused as not regular files.
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    const QString empty = root.path() + QStringLiteral("/empty.hex");
    ASSERT_TRUE(QFile(empty).open(QIODevice::WriteOnly));
    // Sparse: 65535 blocks of 512 bytes would need a block number past 0xFFFF.
    const QString huge = root.path() + QStringLiteral("/huge.hex");
    ASSERT_TRUE(QFile(huge).open(QIODevice::WriteOnly));
    // The file is 0xFFFF * 512 = 33553920 bytes. That is 65535 full blocks, and TFTP would then
    // need an empty block 65536 to mark the end, which does not fit in 16 bits. The limit is
    // therefore 33553919.
    ASSERT_TRUE(QFile::resize(huge, qint64{0xFFFF} * 512));
    struct Case {
        QString password;
        QString path;
        QString box;
    };
    const Case cases[] = {
        {QString(), image, QStringLiteral("Password lengths between 1-20")},
        {QString(21, u'p'), image, QStringLiteral("Password lengths between 1-20")},
        {QStringLiteral("admin"), missing, QStringLiteral("Firmware file not found")},
        {QStringLiteral("admin"), QString(), QStringLiteral("Firmware file not found")},
        {QStringLiteral("admin"), tooLong,
         QStringLiteral("The firmware path is too long; it may have at most 127 bytes")},
        {QStringLiteral("admin"), root.path(),
         QStringLiteral("The firmware path is not a regular file")},
        {QStringLiteral("admin"), fifo, QStringLiteral("The firmware path is not a regular file")},
        {QStringLiteral("admin"), empty, QStringLiteral("The firmware file is empty")},
        {QStringLiteral("admin"), huge,
         QStringLiteral("The firmware file is too large; it may have at most 33553919 bytes")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.box.toStdString());
        upgradePrompts.boxes.clear();
        // Each case resets the send count, so Sent() in this iteration covers only this call.
        // Every refusal must send nothing, emit no state and not enter the wait.
        sentBefore = network.sent.size();
        core->Upgrade().BeginUpgrade(c.password, c.path);
        EXPECT_EQ(UpgradeWindowBoxes(), QStringList{c.box});
        EXPECT_EQ(upgradePrompts.boxes.back().caption, QStringLiteral("Error"));
        EXPECT_TRUE(Sent().empty());
        EXPECT_TRUE(states.empty());
        EXPECT_FALSE(core->Upgrade().Waiting());
    }
    // All of these refusals are shown in the upgrade window only. None reach the main window's
    // prompts.
    EXPECT_TRUE(prompts.boxes.empty());

    // One byte less than the refused size is an image.
    ASSERT_TRUE(QFile::resize(huge, qint64{0xFFFF} * 512 - 1));
    upgradePrompts.boxes.clear();
    core->Upgrade().BeginUpgrade(QStringLiteral("admin"), huge);
    EXPECT_TRUE(upgradePrompts.boxes.empty());
    EXPECT_TRUE(core->Upgrade().Waiting());
}

TEST_F(FirmwareUpgradeTest, TriggersADiscoveredDeviceByBroadcastAndAMonitoredOneByUnicast) {
    struct Case {
        const char* what;
        std::vector<int> monitorRows;
        std::vector<int> discoveryRows;
        int agent;
        std::uint32_t address;
        std::uint16_t fromPort;
    };
    // A discovered device gets a broadcast to 0xFFFFFFFF from kTestBasePort. A monitored one (row
    // 1, agent 2) gets a unicast to its own IP from kTestBasePort + 1. Both are sent to
    // kAgentPort.
    const Case cases[] = {
        {"discovered", {}, {0}, kDevice, 0xFFFFFFFF, kTestBasePort},
        {"monitored", {1}, {}, 2, AgentReply::Numbered(2).ip, kTestBasePort + 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(Launch(c.monitorRows, c.discoveryRows));
        state->Reply.SetSequence = 0x0304;
        Start("admin");
        const std::vector<MemoryNetwork::Sent> sent = Sent();
        ASSERT_EQ(sent.size(), 1u);
        EXPECT_EQ(sent[0].address, c.address);
        EXPECT_EQ(sent[0].port, kAgentPort);
        EXPECT_EQ(sent[0].fromPort, c.fromPort);
        const Bytes& trigger = sent[0].bytes;
        // The trigger is 49 bytes: a 40-byte header, the four bytes checked next, and the 5-byte
        // password "admin".
        ASSERT_EQ(trigger.size(), 49u);
        EXPECT_EQ(Bytes(trigger.begin() + 40, trigger.begin() + 44), (Bytes{0, 9, 0, 9}));
        EXPECT_EQ(std::string(trigger.begin() + 44, trigger.end()), "admin");
        const PacketHeader header = DecodeHeader(trigger);
        EXPECT_EQ(header.CommandCode, kCommandUpgradeTrigger);
        EXPECT_EQ(header.Sequence, 0x0304);
        EXPECT_EQ(header.Mac, AgentReply::Numbered(c.agent).mac);
        EXPECT_EQ(state->Reply.SetSequence, 0x0304); // the sender leaves it
        // The trigger goes unanswered, so the wait ends here after 2000 ms. Without this step, the
        // next case's Start would fall inside a wait still under way.
        clock.Advance(UpgradeStart::kAcknowledgementWaitMilliseconds);
    }
}

TEST_F(FirmwareUpgradeTest, TheTriggerGoesToTheDeviceTheWindowShowsWhateverHappenedSince) {
    struct Case {
        const char* what;
        std::vector<int> monitorRows; // the upgrade's choice
        std::vector<int> discoveryRows;
        std::vector<int> laterMonitorRows; // a configuration command's choice afterwards
        std::vector<int> laterDiscoveryRows;
        int agent;
        std::uint32_t address;
    };
    const Case cases[] = {
        {"discovered, then a monitored one configured", {}, {0}, {1}, {}, kDevice, 0xFFFFFFFF},
        {"monitored, then a discovered one configured",
         {0},
         {},
         {},
         {1},
         1,
         AgentReply::Numbered(1).ip},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(Launch(c.monitorRows, c.discoveryRows));
        SelectRows(c.laterMonitorRows, c.laterDiscoveryRows);
        // A later configuration choice changes the selection. The trigger must still go to the
        // device chosen at launch.
        ASSERT_TRUE(core->ChooseForConfiguration());
        // A discovery refills the Discovery List in another order.
        core->Discovery();
        // The replies arrive in reverse order, so the rows swap places. The trigger is matched to
        // the launch's device by MAC, not by row.
        Receive(AgentReply::Numbered(kDevice + 1));
        Receive(AgentReply::Numbered(kDevice));
        Start();
        const std::vector<MemoryNetwork::Sent> sent = Sent();
        ASSERT_EQ(sent.size(), 1u);
        EXPECT_EQ(sent[0].address, c.address);
        EXPECT_EQ(DecodeHeader(sent[0].bytes).Mac, AgentReply::Numbered(c.agent).mac);
        clock.Advance(UpgradeStart::kAcknowledgementWaitMilliseconds);
    }
}

TEST_F(FirmwareUpgradeTest, WithoutAcknowledgementTheWaitEndsInTriggerFail) {
    struct Case {
        const char* what;
        std::optional<std::uint16_t> answerStatus;
        QStringList mainBoxes;
    };
    const Case cases[] = {
        {"no answer", std::nullopt, {}},
        {"wrong password", 2, {QStringLiteral("Device return : password error")}},
    };
    ASSERT_TRUE(Launch({}, {0}));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        prompts.boxes.clear();
        states.clear();
        waits.clear();
        // The start time is recorded before Start, so the expected waits are exactly {true,
        // started} and {false, started + 2000}.
        const std::int64_t started = clock.Now();
        Start();
        if (c.answerStatus) {
            // Status 2 is a refusal. It adds the main-window box "Device return : password error",
            // but the wait still runs its full 2000 ms and ends in "Trigger fail".
            AcknowledgeTrigger(kDevice, *c.answerStatus);
        }
        EXPECT_TRUE(core->Upgrade().Waiting());
        // At 1999 ms the wait is still on. The failure is emitted only when the full 2000 ms have
        // passed.
        clock.Advance(1999);
        EXPECT_EQ(states, (std::vector<QString>{QStringLiteral("Wait....")}));
        clock.Advance(1);
        EXPECT_EQ(states, (std::vector<QString>{QStringLiteral("Wait...."),
                                                QStringLiteral("Trigger fail")}));
        EXPECT_EQ(waits, (std::vector<std::pair<bool, std::int64_t>>{{true, started},
                                                                     {false, started + 2000}}));
        EXPECT_EQ(BoxTexts(), c.mainBoxes);
        // After a failed trigger, nothing is bound to the TFTP port, so no transfer began.
        EXPECT_EQ(network.BoundTo(kTftpPort), nullptr);
    }
    // An answer after the wait is still taken, but it answers that trigger, not the next: the
    // next "Start" needs an acknowledgement of its own.
    AcknowledgeTrigger();
    // The late answer raises TriggerAcknowledged to 1. The next Start still fails at 2000 ms, so
    // this stored answer does not count for the new trigger's wait.
    EXPECT_EQ(state->Reply.TriggerAcknowledged, 1);
    states.clear();
    Start();
    clock.Advance(2000);
    EXPECT_EQ(states,
              (std::vector<QString>{QStringLiteral("Wait...."), QStringLiteral("Trigger fail")}));
    EXPECT_EQ(network.BoundTo(kTftpPort), nullptr);
}

TEST_F(FirmwareUpgradeTest, AnAcknowledgedTriggerStartsTheTransferAndASecondStartDoesNothing) {
    ASSERT_TRUE(Launch({}, {0}));
    const auto triggers = [this] {
        // Counts every upgrade trigger sent to the agent port since the fixture started, not just
        // those since the last Start.
        return std::count_if(network.sent.begin(), network.sent.end(),
                             [](const MemoryNetwork::Sent& s) {
                                 return s.port == kAgentPort &&
                                        DecodeHeader(s.bytes).CommandCode == kCommandUpgradeTrigger;
                             });
    };
    const auto writeRequests = [this] {
        return std::count_if(network.sent.begin(), network.sent.end(),
                             [](const MemoryNetwork::Sent& s) {
                                 // TFTP write requests go to port 69 with opcode 2 in the second
                                 // byte.
                                 return s.port == 69 && s.bytes.size() > 2 && s.bytes[1] == 2;
                             });
    };
    Start();
    AcknowledgeTrigger();
    core->Upgrade().BeginUpgrade(QStringLiteral("admin"), Image()); // during the wait
    EXPECT_EQ(triggers(), 1);
    // When the wait ends, an acknowledged trigger binds the TFTP port, resets TriggerAcknowledged
    // to 0 and sends one write request to the device's own IP.
    clock.Advance(2000);
    ASSERT_NE(network.BoundTo(kTftpPort), nullptr);
    EXPECT_EQ(state->Reply.TriggerAcknowledged, 0);
    EXPECT_EQ(writeRequests(), 1);
    EXPECT_EQ(network.sent.back().address, AgentReply::Numbered(kDevice).ip);

    // Start during the transfer is ignored without a box. `states` holds only "Wait....", so no
    // "Trigger fail" followed.
    core->Upgrade().BeginUpgrade(QStringLiteral("admin"), Image()); // during the transfer
    EXPECT_EQ(triggers(), 1);
    EXPECT_EQ(writeRequests(), 1);
    EXPECT_TRUE(upgradePrompts.boxes.empty());
    EXPECT_EQ(states, (std::vector<QString>{QStringLiteral("Wait....")}));
}

// A rollout opens its image once and starts each device with that open file: refused, with
// nothing sent, once the file has changed; taken, write request naming its path, while it has not.
TEST_F(FirmwareUpgradeTest, StartWithAnOpenedImageSendsItOnlyWhileItIsUnchanged) {
    ASSERT_TRUE(Launch({}, {0}));
    const QString path = Image(1000);
    FirmwareImage opened;
    ASSERT_EQ(opened.Open(QFile::encodeName(path).toStdString()), ImageOpening::Opened);

    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::Append));
    // Appending one byte makes the file 1001 bytes while `opened` was made at 1000. The start is
    // refused as ImageResized.
    file.write("y");
    file.close();
    sentBefore = network.sent.size();
    const UpgradeBegin refused =
        core->Upgrade().BeginUpgrade(QStringLiteral("admin"), opened.Share());
    ASSERT_TRUE(refused.has_value());
    EXPECT_EQ(refused->kind, ResultKind::CheckFailed);
    EXPECT_EQ(refused->check, FailedCheck::ImageResized);
    EXPECT_EQ(refused->message, texts::kFirmwareFileResized);
    EXPECT_TRUE(UpgradeWindowBoxes().isEmpty()) << "an operation tells nobody";
    EXPECT_EQ(network.sent.size(), sentBefore);
    EXPECT_FALSE(core->Upgrade().Busy());

    // Image(1000) truncates the file back to 1000 bytes, and reopening takes that unchanged file.
    ASSERT_EQ(opened.Open(QFile::encodeName(Image(1000)).toStdString()), ImageOpening::Opened);
    EXPECT_FALSE(core->Upgrade().BeginUpgrade(QStringLiteral("admin"), opened.Share()))
        << "under way";
    AcknowledgeTrigger();
    clock.Advance(2000);
    ASSERT_EQ(core->Tftp().State(), TftpState::Requesting);
    // In a TFTP write request, the file name starts after the two opcode bytes. Here it must be
    // the image's own path.
    const std::vector<std::uint8_t>& request = network.sent.back().bytes;
    const QByteArray name = QFile::encodeName(path);
    EXPECT_EQ(std::string(request.begin() + 2, request.begin() + 2 + name.size()),
              name.toStdString());
}

TEST_F(FirmwareUpgradeTest, ADeviceThatNeverAnswersTheWriteRequestIsNotFoundEightSecondsOn) {
    ASSERT_TRUE(Launch({}, {0}));
    const std::int64_t started = clock.Now();
    Start();
    AcknowledgeTrigger();
    std::int64_t notFoundAt = -1;
    // This connection is made after Start, so it records only the time of the transfer's "Device
    // not found".
    QObject::connect(&core->Tftp(), &TftpTransfer::upgradeStateChanged, [&](const QString& text) {
        if (text == QStringLiteral("Device not found")) {
            notFoundAt = clock.Now();
        }
    });
    clock.Advance(20000);
    // The 2000 ms acknowledgement wait is followed by 6000 ms of unanswered write requests. Six
    // packets go to port 69 before the device is given up.
    EXPECT_EQ(notFoundAt - started, 2000 + 6000);
    EXPECT_EQ(std::count_if(network.sent.begin(), network.sent.end(),
                            [](const MemoryNetwork::Sent& s) { return s.port == 69; }),
              6);
}

TEST_F(FirmwareUpgradeTest, BrowseTakesTheChosenPathAndCancellingEmptiesIt) {
    // The queued names answer two dialogs in turn. The empty second name stands for a cancelled
    // dialog, which empties the path field.
    upgradePrompts.fileNames = {QStringLiteral("/srv/images/es8-2.1.hex"), QString()};
    EXPECT_EQ(core->Upgrade().ChooseImage(), QStringLiteral("/srv/images/es8-2.1.hex"));
    EXPECT_EQ(FieldText(state->Upgrade.FirmwarePath), "/srv/images/es8-2.1.hex");
    EXPECT_EQ(upgradePrompts.fileDialogs.back().filter, QStringLiteral("hex File (*.hex)"));
    EXPECT_EQ(upgradePrompts.fileDialogs.back().proposedName, QStringLiteral("*.hex"));
    EXPECT_EQ(core->Upgrade().ChooseImage(), QString());
    EXPECT_EQ(FieldText(state->Upgrade.FirmwarePath), "");
}

// Runs an acknowledged upgrade of a 1000-byte image to the end; returns when the final block
// was acknowledged.
class ConfirmationTest : public FirmwareUpgradeTest {
protected:
    std::int64_t Upgrade() {
        EXPECT_TRUE(Launch({}, {0}));
        // The 1000-byte image needs ACK 0 for the write request, then ACK 1 and ACK 2 for its
        // 512-byte and 488-byte data blocks. After ACK 2 the transfer is complete.
        Start();
        AcknowledgeTrigger();
        clock.Advance(2000);
        TftpAck(0);
        TftpAck(1);
        TftpAck(2);
        return clock.Now();
    }

    std::vector<MemoryNetwork::Sent> DiscoveryRequests(std::size_t from) const {
        std::vector<MemoryNetwork::Sent> requests;
        for (std::size_t i = from; i < network.sent.size(); ++i) {
            // Only discovery commands to the agent port count, starting from index `from`.
            // Triggers and TFTP packets sent earlier are skipped.
            if (network.sent[i].port == kAgentPort &&
                DecodeHeader(network.sent[i].bytes).CommandCode == kCommandDiscovery) {
                requests.push_back(network.sent[i]);
            }
        }
        return requests;
    }
};

TEST_F(ConfirmationTest, TellsWhetherTheDeviceAnsweredTheDiscoveryAfterItsRestart) {
    struct Case {
        const char* what;
        std::optional<AgentReply> answer;
        QString result;
        UserPrompts::Icon icon;
    };
    AgentReply movedDevice = AgentReply::Numbered(kDevice);
    // The MAC is kept while the address changes. The "answers from another address" case still
    // counts as success, so the returning device is matched by MAC.
    movedDevice.ip = 0x0A4D0050; // back with another address
    const Case cases[] = {
        {"answers", AgentReply::Numbered(kDevice), QStringLiteral("Upgrade successful"),
         UserPrompts::Icon::Information},
        {"answers from another address", movedDevice, QStringLiteral("Upgrade successful"),
         UserPrompts::Icon::Information},
        {"another device answers", AgentReply::Numbered(kDevice + 1),
         QStringLiteral("Upgrade fail"), UserPrompts::Icon::Warning},
        {"still restarting", std::nullopt, QStringLiteral("Upgrade fail"),
         UserPrompts::Icon::Warning},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // This discovery puts the upgraded device in row 0, which is the row Upgrade() selects
        // with Launch({}, {0}).
        core->Discovery(); // the upgraded device in row 0, the other in row 1
        Receive(AgentReply::Numbered(kDevice));
        Receive(AgentReply::Numbered(kDevice + 1));
        const std::size_t before = network.sent.size();
        const std::int64_t finalAck = Upgrade();
        prompts.boxes.clear();

        // One millisecond before 17000 ms after the final ACK, no discovery has gone out yet. A
        // monitored reply arriving now leaves the discovery list's two rows in place.
        clock.Advance(17000 - 1);
        EXPECT_TRUE(DiscoveryRequests(before).empty());
        Receive(AgentReply::Numbered(1)); // a monitored device has just answered
        ASSERT_EQ(MonitorEntry(1).Answered, kAnswered);
        EXPECT_EQ(core->DiscoveryList().RowCount(), 2);
        // At exactly 17000 ms, one broadcast discovery goes out and the discovery list is cleared
        // to 0 rows. The monitored entry keeps its Answered mark.
        clock.Advance(1);
        ASSERT_EQ(DiscoveryRequests(before).size(), 1u);
        EXPECT_EQ(DiscoveryRequests(before)[0].address, 0xFFFFFFFFu);
        EXPECT_EQ(clock.Now() - finalAck, 17000);
        EXPECT_EQ(core->DiscoveryList().RowCount(), 0);
        // Not counted as a request to the monitored devices, which would await a new answer.
        EXPECT_EQ(MonitorEntry(1).Answered, kAnswered);

        if (c.answer) {
            Receive(*c.answer);
        }
        // The answer wait lasts 2000 ms. At 1999 ms there is no box yet, and at 2000 ms exactly
        // one box appears.
        clock.Advance(1999);
        EXPECT_TRUE(prompts.boxes.empty());
        clock.Advance(1);
        ASSERT_EQ(prompts.boxes.size(), 1u);
        EXPECT_EQ(prompts.boxes[0].text, c.result);
        EXPECT_EQ(prompts.boxes[0].caption, QStringLiteral("information"));
        EXPECT_EQ(prompts.boxes[0].icon, c.icon);
        // One row appears whenever any device answered, even the wrong one. The result itself
        // depends only on the upgraded device answering.
        EXPECT_EQ(core->DiscoveryList().RowCount(), c.answer ? 1 : 0);
    }
}

TEST_F(ConfirmationTest, NoOtherUpgradeIsLaunchedWhileOneIsBeingConfirmed) {
    core->Discovery();
    Receive(AgentReply::Numbered(kDevice));
    Receive(AgentReply::Numbered(kDevice + 1));
    Upgrade();
    const std::string confirmed(FieldText(state->Reply.UpgradeTargetMac));
    // At 5000 ms after the final ACK, the confirmation is still pending and no discovery has gone
    // out yet.
    clock.Advance(5000); // the upgrade window has closed; the confirmation waits
    prompts.boxes.clear();
    // While a confirmation is pending, a launch is refused with a box, and the confirmed target's
    // MAC stays as it was.
    EXPECT_FALSE(Launch({}, {1}));
    ASSERT_EQ(prompts.boxes.size(), 1u);
    EXPECT_EQ(prompts.boxes[0].text,
              QStringLiteral("The last upgrade is still being confirmed; wait for its result "
                             "before starting another"));
    EXPECT_EQ(FieldText(state->Reply.UpgradeTargetMac), confirmed);

    // 5000 + 12000 reaches the 17000 ms discovery. The upgraded device answers, and 2000 ms later
    // the result is shown.
    clock.Advance(12000);
    Receive(AgentReply::Numbered(kDevice)); // the upgraded device is back
    Receive(AgentReply::Numbered(kDevice + 1));
    clock.Advance(2000);
    EXPECT_EQ(prompts.boxes.back().text, QStringLiteral("Upgrade successful"));
    // Once the result has been shown, the confirmation no longer blocks a launch, and the target
    // becomes discovery row 1.
    EXPECT_TRUE(Launch({}, {1})); // once told, the next upgrade may begin
    EXPECT_EQ(FieldText(state->Reply.UpgradeTargetMac), MacOf(kDevice + 1).toStdString());
}

// The upgrade as an operation by device key: each way it ends is one result, with the device's
// own words where it gave any.
TEST_F(ConfirmationTest, EachEndOfAnUpgradeOperationIsAResult) {
    enum class End { TriggerRefused, TriggerUnanswered, TransferRefused, Confirmed, NotBack };
    struct Case {
        const char* what;
        End end;
        ResultKind kind;
        QString deviceText;
    };
    const Case cases[] = {
        {"trigger refused", End::TriggerRefused, ResultKind::DeviceError,
         QStringLiteral("password error")},
        {"trigger unanswered", End::TriggerUnanswered, ResultKind::NoReply, {}},
        {"transfer refused", End::TransferRefused, ResultKind::DeviceError,
         QStringLiteral("flash full")},
        {"back after its restart", End::Confirmed, ResultKind::Success, {}},
        {"not back", End::NotBack, ResultKind::NoReply, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        core->Discovery();
        Receive(AgentReply::Numbered(kDevice));
        std::vector<std::pair<QString, OperationResult>> ends;
        // `watcher` is the connection's context object. When it is destroyed at the end of the
        // iteration, Qt drops the connection, so each case counts only its own ends.
        QObject watcher;
        QObject::connect(&core->Upgrade(), &UpgradeStart::upgradeFinished, &watcher,
                         [&ends](const QString& mac, const OperationResult& result) {
                             ends.emplace_back(mac, result);
                         });
        FirmwareImage image;
        ASSERT_EQ(image.Open(QFile::encodeName(Image(1000)).toStdString()), ImageOpening::Opened);
        const DeviceKey key{false, MacOf(kDevice).toStdString()};
        const UpgradeBegin begun =
            core->UpgradeDevice(key, QStringLiteral("admin"), std::move(image));
        // An empty UpgradeBegin means the upgrade began. Otherwise its message is printed with the
        // failure.
        ASSERT_FALSE(begun.has_value()) << begun->message.toStdString();

        if (c.end != End::TriggerUnanswered) {
            // Status 2 makes the trigger refused, with the device's text "password error". Status
            // 0 acknowledges it.
            AcknowledgeTrigger(kDevice, c.end == End::TriggerRefused ? 2 : 0);
        }
        // This ends the acknowledgement wait. For the two trigger cases, the single result is
        // already out at this point.
        clock.Advance(2000);
        if (c.end == End::TransferRefused) {
            TftpAck(0);
            // A TFTP ERROR packet: opcode 5, an error code, then the device's NUL-terminated text.
            // The result carries "flash full" as deviceText.
            ASSERT_TRUE(network.Deliver(
                kTftpPort, {0, 5, 0, 3, 'f', 'l', 'a', 's', 'h', ' ', 'f', 'u', 'l', 'l', 0},
                AgentReply::Numbered(kDevice).ip));
        } else if (c.end == End::Confirmed || c.end == End::NotBack) {
            TftpAck(0);
            TftpAck(1);
            TftpAck(2);
            EXPECT_TRUE(ends.empty()) << "not ended before its confirmation";
            // The upgrade ends only after the 17000 ms discovery and its 2000 ms answer wait.
            // Success requires the device's answer within that window.
            clock.Advance(17000);
            if (c.end == End::Confirmed) {
                Receive(AgentReply::Numbered(kDevice));
            }
            clock.Advance(2000);
        }
        ASSERT_EQ(ends.size(), 1u);
        EXPECT_EQ(ends[0].first, MacOf(kDevice));
        EXPECT_EQ(ends[0].second.kind, c.kind);
        EXPECT_EQ(ends[0].second.deviceText, c.deviceText);
        // Thirty more seconds show that no second upgradeFinished follows and that the upgrade is
        // no longer busy.
        clock.Advance(30000);
        EXPECT_EQ(ends.size(), 1u) << "one end per upgrade";
        EXPECT_FALSE(core->Upgrade().Busy());
    }
}

} // namespace
} // namespace fenwick::testing
