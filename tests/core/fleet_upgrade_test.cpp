// Many devices upgraded at once: transfers on one port kept apart by the device's address, the
// rollout's policy (how many in flight, the canary, a failure, Stop), one discovery confirming
// several devices, and the single upgrade never on a device the rollout holds.
#include "codec/tftp_packets.h"
#include "config_fixture.h"
#include "core/config/config_texts.h"
#include "core/firmware/firmware_texts.h"
#include "core/firmware/fleet_upgrade.h"
#include "core/firmware/tftp_transfer.h"
#include "core/firmware/upgrade_confirmation.h"
#include "core/firmware/upgrade_start.h"

#include <QFile>
#include <algorithm>
#include <map>

namespace fenwick::testing {
namespace {

constexpr std::uint16_t kAgentPort = kTestBasePort + 2;
constexpr std::uint16_t kTftpPort = TftpTransfer::kLocalPort;
constexpr int kRestartAndPause =
    TftpTransfer::kCompletionPauseMilliseconds + UpgradeConfirmation::kRestartWaitMilliseconds;

struct Ended {
    QString mac;
    FleetEnd end;
    FleetStep stage;
    QString message;
};

class FleetUpgradeTest : public ConfigFixture {
protected:
    void SetUp() override {
        ConfigFixture::SetUp();
        Populate(1, 6);
        QObject::connect(&core->Fleet(), &FleetUpgrade::deviceFinished,
                         [this](const QString& mac, const FleetDeviceEnd& end) {
                             ended.push_back({mac, end.end, end.stage, end.result.message});
                         });
        QObject::connect(&core->Fleet(), &FleetUpgrade::rolloutFinished,
                         [this] { ++rolloutsFinished; });
    }

    static int Agent(int k) { return kFirstDiscovered + k; } // the k-th discovered, from 0
    static std::uint32_t Ip(int k) { return AgentReply::Numbered(Agent(k)).ip; }

    FirmwareImage Image(qsizetype size, const QString& name = QStringLiteral("rack.hex")) {
        const QString path = root.path() + QLatin1Char('/') + name;
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        image.clear();
        for (qsizetype i = 0; i < size; ++i) {
            image.push_back(static_cast<char>(i * 7 + i / 251));
        }
        file.write(image);
        file.close();
        FirmwareImage opened;
        EXPECT_EQ(opened.Open(QFile::encodeName(path).toStdString()), ImageOpening::Opened);
        return opened;
    }

    OperationResult StartRollout(std::vector<int> devices, FleetPolicy policy,
                                 qsizetype size = 1300) {
        std::vector<DeviceKey> keys;
        for (const int k : devices) {
            keys.push_back({false, MacOf(Agent(k)).toStdString()});
        }
        sentBefore = network.sent.size();
        return core->Fleet().Start(keys, QStringLiteral("admin"), Image(size), policy);
    }

    // Agent k's acknowledgement of the trigger that waits for it.
    void AcknowledgeTrigger(int k) {
        AgentReply reply = AgentReply::Numbered(Agent(k));
        reply.code = kCommandUpgradeTriggerReply;
        reply.sequence = state->Reply.SetSequence;
        Receive(reply);
    }

    // Agent k's acknowledgement with the sequence number its own trigger carried, as a device
    // answers.
    void AnswerOwnTrigger(int k) {
        AgentReply reply = AgentReply::Numbered(Agent(k));
        reply.code = kCommandUpgradeTriggerReply;
        for (const MemoryNetwork::Sent& sent : SentSinceChoice()) {
            const PacketHeader header = DecodeHeader(sent.bytes);
            if (sent.port == kAgentPort && header.CommandCode == kCommandUpgradeTrigger &&
                Latin1(MacText(header.Mac)) == MacOf(Agent(k))) {
                reply.sequence = header.Sequence;
            }
        }
        Receive(reply);
    }

    bool WriteRequestSentTo(int k) const {
        const std::vector<MemoryNetwork::Sent> sent = SentSinceChoice();
        return std::any_of(sent.begin(), sent.end(), [k](const MemoryNetwork::Sent& s) {
            return s.fromPort == kTftpPort && s.address == Ip(k) && s.bytes.size() >= 2 &&
                   s.bytes[1] == 2;
        });
    }

    void TftpAck(int k, std::uint16_t block, std::uint32_t from = 0) {
        network.Deliver(
            kTftpPort,
            {0, 4, static_cast<std::uint8_t>(block >> 8), static_cast<std::uint8_t>(block)},
            from == 0 ? Ip(k) : from);
    }

    // The triggers sent since the rollout started, by the MAC address in their header.
    QStringList Triggered() const {
        QStringList macs;
        for (const MemoryNetwork::Sent& sent : SentSinceChoice()) {
            if (sent.port == kAgentPort &&
                DecodeHeader(sent.bytes).CommandCode == kCommandUpgradeTrigger) {
                macs << Latin1(MacText(DecodeHeader(sent.bytes).Mac));
            }
        }
        return macs;
    }

    int Discoveries() const {
        int count = 0;
        for (const MemoryNetwork::Sent& sent : SentSinceChoice()) {
            count += sent.port == kAgentPort &&
                     DecodeHeader(sent.bytes).CommandCode == kCommandDiscovery;
        }
        return count;
    }

    // The image as agent k received it: every data block sent to it, in order, each block
    // number once (a resend repeats the block it follows).
    QByteArray Received(int k) const {
        std::map<int, QByteArray> blocks;
        for (const MemoryNetwork::Sent& sent : SentSinceChoice()) {
            if (sent.fromPort == kTftpPort && sent.address == Ip(k) && sent.bytes.size() >= 4 &&
                sent.bytes[1] == 3) {
                blocks[sent.bytes[2] * 256 + sent.bytes[3]] =
                    QByteArray(reinterpret_cast<const char*>(sent.bytes.data()) + 4,
                               static_cast<qsizetype>(sent.bytes.size()) - 4);
            }
        }
        QByteArray whole;
        for (const auto& [block, data] : blocks) {
            whole += data;
        }
        return whole;
    }

    // Triggers acknowledged in turn, then the two-second wait: every write request is out.
    void TriggerAll(const std::vector<int>& devices) {
        for (const int k : devices) {
            AcknowledgeTrigger(k);
        }
        clock.Advance(UpgradeStart::kAcknowledgementWaitMilliseconds);
    }

    QStringList Macs(const std::vector<int>& devices) const {
        QStringList macs;
        for (const int k : devices) {
            macs << MacOf(Agent(k));
        }
        return macs;
    }

    QStringList EndedMacs(FleetEnd end) const {
        QStringList macs;
        for (const Ended& e : ended) {
            if (e.end == end) {
                macs << e.mac;
            }
        }
        return macs;
    }

    QByteArray image;
    std::vector<Ended> ended;
    int rolloutsFinished = 0;
};

TEST_F(FleetUpgradeTest, InterleavedTransfersEachSendTheWholeImageToTheirOwnDevice) {
    ASSERT_TRUE(StartRollout({0, 1, 2}, {3, false, false}, 1300).Succeeded());
    // One trigger at a time: the next goes out once the one before is answered.
    EXPECT_EQ(Triggered(), Macs({0}));
    AcknowledgeTrigger(0);
    EXPECT_EQ(Triggered(), Macs({0, 1}));
    TriggerAll({1, 2});
    EXPECT_EQ(Triggered(), Macs({0, 1, 2}));
    EXPECT_EQ(core->Fleet().Holds(MacOf(Agent(1))), true);

    // The devices answer in every order; a stranger's acknowledgements reach no transfer.
    const std::vector<std::vector<int>> rounds = {{2, 0, 1}, {1, 2, 0}, {0, 1, 2}, {2, 1, 0}};
    for (std::uint16_t block = 0; block < rounds.size(); ++block) {
        const std::size_t sent = network.sent.size();
        TftpAck(0, block, 0x0A4D0199); // the very block they await
        for (std::size_t i = sent; i < network.sent.size(); ++i) {
            const std::vector<std::uint8_t>& bytes = network.sent[i].bytes;
            EXPECT_FALSE(bytes.size() >= 2 && bytes[1] == 3)
                << "a stranger's ack moved a transfer on";
        }
        for (const int k : rounds[block]) {
            TftpAck(k, block);
        }
    }
    for (const int k : {0, 1, 2}) {
        EXPECT_EQ(Received(k), image) << "device " << k;
    }

    // The three restarts end together: one discovery confirms them all.
    clock.Advance(kRestartAndPause);
    EXPECT_EQ(Discoveries(), 1);
    Receive(AgentReply::Numbered(Agent(2)));
    Receive(AgentReply::Numbered(Agent(0)));
    EXPECT_EQ(EndedMacs(FleetEnd::Upgraded), Macs({2, 0}));
    EXPECT_EQ(rolloutsFinished, 0);
    // The one that did not answer is asked once more when the second is over, and waited for.
    clock.Advance(1000);
    EXPECT_EQ(Discoveries(), 2);
    clock.Advance(UpgradeConfirmation::kAnswerWaitMilliseconds - 1);
    EXPECT_EQ(ended.size(), 2u);
    clock.Advance(1);
    ASSERT_EQ(ended.size(), 3u);
    EXPECT_EQ(ended[2].mac, MacOf(Agent(1)));
    EXPECT_EQ(ended[2].end, FleetEnd::Failed);
    EXPECT_EQ(ended[2].stage, FleetStep::Confirming);
    EXPECT_EQ(ended[2].message, QStringLiteral("Upgrade fail"));
    EXPECT_EQ(rolloutsFinished, 1);
    EXPECT_FALSE(core->Fleet().Running());
}

TEST_F(FleetUpgradeTest, ADeviceStillRestartingAtAnothersDiscoveryIsAskedAgainASecondAfter) {
    ASSERT_TRUE(StartRollout({0, 1}, {2, false, false}).Succeeded());
    TriggerAll({0, 1});
    for (std::uint16_t block = 0; block <= 3; ++block) {
        TftpAck(0, block);
    }
    clock.Advance(500);
    for (std::uint16_t block = 0; block <= 3; ++block) {
        TftpAck(1, block);
    }
    clock.Advance(kRestartAndPause - 500);
    ASSERT_EQ(Discoveries(), 1);
    Receive(AgentReply::Numbered(Agent(0)));
    EXPECT_EQ(EndedMacs(FleetEnd::Upgraded), Macs({0}));

    // Device 1 was still restarting when device 0's discovery went out: it never answered it.
    clock.Advance(500);
    EXPECT_EQ(Discoveries(), 1) << "one discovery a second at most";
    clock.Advance(500);
    EXPECT_EQ(Discoveries(), 2);
    Receive(AgentReply::Numbered(Agent(1)));
    EXPECT_EQ(EndedMacs(FleetEnd::Upgraded), Macs({0, 1}));
    EXPECT_EQ(rolloutsFinished, 1);
}

TEST_F(FleetUpgradeTest, AFailureStopsNewDevicesUnlessKeepGoingWhileThoseInFlightFinish) {
    struct Case {
        const char* what;
        FleetPolicy policy;
        QStringList triggered; // once the first device's trigger has gone unanswered
        QStringList skipped;
    };
    const Case cases[] = {
        {"stop", {2, false, false}, Macs({0, 1}), Macs({2, 3})},
        {"keep going", {2, false, true}, Macs({0, 1, 2}), {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ended.clear();
        ASSERT_TRUE(StartRollout({0, 1, 2, 3}, c.policy).Succeeded());
        clock.Advance(UpgradeStart::kAcknowledgementWaitMilliseconds); // 0 never answers
        AcknowledgeTrigger(1);
        EXPECT_EQ(Triggered(), c.triggered);
        EXPECT_EQ(EndedMacs(FleetEnd::Failed), Macs({0}));
        EXPECT_EQ(ended.front().message, QStringLiteral("Trigger fail"));
        EXPECT_EQ(EndedMacs(FleetEnd::Skipped), c.skipped);
        EXPECT_TRUE(core->Fleet().Holds(MacOf(Agent(1)))) << "in flight, it goes on";
        core->Fleet().Stop();
        EXPECT_FALSE(core->Fleet().Running());
    }
}

TEST_F(FleetUpgradeTest, TheCanaryGoesAloneAndTheRestFollowOnceItIsConfirmed) {
    ASSERT_TRUE(StartRollout({0, 1, 2}, {4, true, false}, 100).Succeeded());
    TriggerAll({0});
    TftpAck(0, 0);
    TftpAck(0, 1);
    clock.Advance(kRestartAndPause);
    EXPECT_EQ(Triggered(), Macs({0})) << "nothing more before the canary is back";
    Receive(AgentReply::Numbered(Agent(0)));
    EXPECT_EQ(EndedMacs(FleetEnd::Upgraded), Macs({0}));
    AcknowledgeTrigger(1);
    EXPECT_EQ(Triggered(), Macs({0, 1, 2}));
}

TEST_F(FleetUpgradeTest, StopEndsEveryDeviceWhereItStandsAndSendsNothingMore) {
    ASSERT_TRUE(StartRollout({0, 1, 2, 3}, {2, false, false}).Succeeded());
    TriggerAll({0, 1});
    TftpAck(0, 0);
    const auto rolloutSends = [this] {
        return std::count_if(network.sent.begin(), network.sent.end(),
                             [](const MemoryNetwork::Sent& sent) {
                                 const int code = DecodeHeader(sent.bytes).CommandCode;
                                 return sent.fromPort == kTftpPort ||
                                        code == kCommandUpgradeTrigger || code == kCommandDiscovery;
                             });
    };
    const auto sentAtStop = rolloutSends();
    core->Fleet().Stop();
    clock.Advance(60000); // the liveness polls go on
    TftpAck(0, 1);
    EXPECT_EQ(rolloutSends(), sentAtStop);
    ASSERT_EQ(ended.size(), 4u);
    for (const Ended& e : ended) {
        EXPECT_EQ(e.end, FleetEnd::Interrupted);
    }
    EXPECT_EQ(ended[0].stage, FleetStep::Sending);
    EXPECT_EQ(ended[3].stage, FleetStep::Waiting);
    EXPECT_EQ(rolloutsFinished, 1);
    EXPECT_EQ(network.BoundTo(kTftpPort), nullptr) << "the port is given back";
}

TEST_F(FleetUpgradeTest, TheSingleUpgradeAndTheRolloutNeverHoldOneDevice) {
    ASSERT_TRUE(StartRollout({0, 1}, {2, false, true}).Succeeded());
    const UpgradeBegin single = core->UpgradeDevice({false, MacOf(Agent(0)).toStdString()},
                                                    QStringLiteral("admin"), Image(100));
    ASSERT_TRUE(single.has_value());
    EXPECT_EQ(single->check, FailedCheck::UpgradeUnderWay);
    EXPECT_EQ(single->message, QString(texts::kDeviceInRollout));
    // "Firmware upgrade" on the main window says so, and its window does not open.
    SelectRows({}, {0});
    EXPECT_FALSE(core->ChooseForUpgrade());
    EXPECT_EQ(BoxTexts(), QStringList{QString(texts::kDeviceInRollout)});
    core->Fleet().Stop();

    // The other way round: the single upgrade waits for its trigger's answer.
    ASSERT_FALSE(core->UpgradeDevice({false, MacOf(Agent(2)).toStdString()},
                                     QStringLiteral("admin"), Image(100))
                     .has_value());
    ended.clear();
    ASSERT_TRUE(StartRollout({2, 3}, {2, false, true}).Succeeded());
    ASSERT_FALSE(ended.empty());
    EXPECT_EQ(ended.front().mac, MacOf(Agent(2)));
    EXPECT_EQ(ended.front().end, FleetEnd::Failed);
    // One sequence number for both triggers: the rollout's waits for the window's to end.
    EXPECT_TRUE(Triggered().isEmpty());
    clock.Advance(UpgradeStart::kAcknowledgementWaitMilliseconds);
    EXPECT_EQ(Triggered(), Macs({3}));
    core->Fleet().Stop();

    // The upgrade window opened on a device that a rollout took since: its Start says so.
    SelectRows({}, {4});
    ASSERT_TRUE(core->ChooseForUpgrade());
    ASSERT_TRUE(StartRollout({4}, {1, false, false}).Succeeded());
    core->Upgrade().BeginUpgrade(QStringLiteral("admin"),
                                 root.path() + QStringLiteral("/rack.hex"));
    ASSERT_FALSE(upgradePrompts.boxes.empty());
    EXPECT_EQ(upgradePrompts.boxes.back().text, QString(texts::kDeviceInRollout));
    EXPECT_EQ(Triggered(), Macs({4})) << "the rollout's trigger only";
}

TEST_F(FleetUpgradeTest, TheUpgradeWindowsTriggerWaitsItsTurnWhileARolloutsAwaitsItsAnswer) {
    // Each device answers with the number its own trigger carried, and the first answer moves
    // the number on: two triggers out at once would leave one device unheard.
    ASSERT_TRUE(StartRollout({0, 1}, {2, false, false}).Succeeded());
    ASSERT_EQ(Triggered(), Macs({0}));
    ASSERT_FALSE(core->UpgradeDevice({false, MacOf(Agent(2)).toStdString()},
                                     QStringLiteral("admin"), Image(100, QStringLiteral("one.hex")))
                     .has_value());
    EXPECT_EQ(Triggered(), Macs({0})) << "held back while the rollout's awaits its answer";
    EXPECT_TRUE(core->Upgrade().Waiting());

    AnswerOwnTrigger(0);
    EXPECT_EQ(Triggered(), Macs({0, 2}));
    AnswerOwnTrigger(2);
    EXPECT_EQ(Triggered(), Macs({0, 2})) << "the rollout's next waits for the window's wait";
    clock.Advance(UpgradeStart::kAcknowledgementWaitMilliseconds);
    EXPECT_TRUE(WriteRequestSentTo(0));
    EXPECT_TRUE(WriteRequestSentTo(2)) << "the window's device was heard";
    EXPECT_EQ(Triggered(), Macs({0, 2, 1}));
    EXPECT_TRUE(ended.empty());

    // Stopped while held back: the window's upgrade ends, its trigger never sent.
    core->Upgrade().Stop();
    core->Fleet().Stop();
    ended.clear();
    ASSERT_TRUE(StartRollout({3}, {1, false, false}).Succeeded());
    SelectRows({}, {4});
    ASSERT_TRUE(core->ChooseForUpgrade());
    core->Upgrade().BeginUpgrade(QStringLiteral("admin"), root.path() + QStringLiteral("/one.hex"));
    ASSERT_TRUE(core->Upgrade().Waiting());
    core->Upgrade().Stop();
    EXPECT_FALSE(core->Upgrade().Waiting());
    AnswerOwnTrigger(3);
    EXPECT_EQ(Triggered(), Macs({3}));
}

TEST_F(FleetUpgradeTest, ASetAndATriggerNeverAwaitTheirAnswersAtOnce) {
    // A set while a trigger awaits its answer is refused, and the dialog stays for another try.
    ASSERT_TRUE(StartRollout({0}, {1, false, false}).Succeeded());
    ChooseForConfiguration({}, {4});
    EXPECT_EQ(core->Configuration().SetConfiguration(ChosenInput()), SetOutcome::CheckFailed);
    EXPECT_EQ(BoxTexts(), QStringList{QString(texts::kTriggerAwaitsAnswer)});
    EXPECT_TRUE(SentSinceChoice().empty());
    AnswerOwnTrigger(0);
    ASSERT_EQ(core->Configuration().SetConfiguration(ChosenInput()), SetOutcome::Sent);
    core->Fleet().Stop();

    // A trigger while the set awaits its answer waits for it, as the device answers with the
    // number its set carried.
    const std::uint16_t setSequence = DecodeHeader(SentSinceChoice().back().bytes).Sequence;
    ended.clear();
    ASSERT_TRUE(StartRollout({1}, {1, false, false}).Succeeded());
    EXPECT_TRUE(Triggered().isEmpty());
    AgentReply answer = AgentReply::Numbered(Agent(4));
    answer.code = kCommandSetBroadcastReply;
    answer.sequence = setSequence;
    Receive(answer);
    EXPECT_EQ(BoxTexts().back(), QStringLiteral("Set Successful"));
    EXPECT_EQ(Triggered(), Macs({1}));
    AnswerOwnTrigger(1);
    clock.Advance(UpgradeStart::kAcknowledgementWaitMilliseconds);
    EXPECT_TRUE(WriteRequestSentTo(1)) << "its answer was heard";
}

} // namespace
} // namespace fenwick::testing
