/*
 * Tests TftpTransfer, which uploads a firmware image to a device as a TFTP write. It sends a write
 * request, then 512-byte DATA blocks, each after the device acknowledges the one before. The first
 * block shorter than 512 bytes, possibly empty, is final, and its acknowledgement starts a
 * five-second pause before transferEnded. The fixture starts and then shuts down the core so only
 * the transfer's timers run, and records the transfer's signals with fake-clock times. Helpers
 * forge device ACK and ERROR packets and decode the WRQ and DATA packets sent. Tests advance the
 * clock to drive resends and timeouts, then check boxes, the log, UpgradeBytesSent, sockets and
 * timers.
 */
#include "codec/device_record.h"
#include "core/firmware/tftp_transfer.h"
#include "core/monitor/event_log.h"
#include "core_fixture.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <string>
#include <unistd.h>
#include <vector>

namespace fenwick::testing {
namespace {

using Bytes = std::vector<std::uint8_t>;

constexpr std::uint32_t kDevice = 0x0A4D0101;   // 10.77.1.1
constexpr std::uint32_t kStranger = 0x0A4D0102; // another host on the segment
// The transfer's fixed local port: replies are delivered to it, and every packet sent must come
// from it.
constexpr std::uint16_t kPort = TftpTransfer::kLocalPort;
// This notice is appended to the device's error text in the failure box.
const QString kRebootNotice =
    QStringLiteral("\nThe device will reboot, please wait for a few seconds");

// The file's byte at `offset`, different in every block and in every image.
std::uint8_t ImageByte(std::size_t offset, std::uint8_t seed) {
    // The byte wraps to the low eight bits. With seed 0, offset 0 gives 0 and offset 1 gives 31.
    // Offset 512 gives 512*31+1 = 15873, which wraps to 1, so block 2 differs from block 1 even at
    // its first byte.
    return static_cast<std::uint8_t>(offset * 31 + offset / 512 + seed);
}

class TftpTransferTest : public CoreFixture {
protected:
    void SetUp() override {
        CoreFixture::SetUp();
        // The transfer alone: with the polling stopped, every timer running is the upgrade's.
        Start().Shutdown();
        // The target address is what the transfer sends to and what the log lines name as
        // 10.77.1.1.
        state->Upgrade.UpgradeTargetIp = kDevice;
        // Each signal is stored with clock.Now(), so tests can check both what happened and
        // exactly when.
        QObject::connect(&transfer(), &TftpTransfer::upgradeStateChanged,
                         [this](const QString& text) {
                             upgradeStates.push_back({text, clock.Now()});
                         });
        QObject::connect(&transfer(), &TftpTransfer::finalAcknowledged,
                         [this] { finalAcknowledgedAt.push_back(clock.Now()); });
        QObject::connect(&transfer(), &TftpTransfer::transferEnded, [this](bool completed) {
            ended.push_back({completed, clock.Now()});
        });
    }

    // Writes an image of `size` bytes and makes it the FirmwarePath.
    std::string UseImage(std::size_t size, std::uint8_t seed = 0, const char* name = "image.hex") {
        // The file goes under the test's temporary root; name lets one test keep two images apart.
        const std::string path = root.path().toStdString() + "/" + name;
        Bytes bytes(size);
        for (std::size_t i = 0; i < size; ++i) {
            bytes[i] = ImageByte(i, seed);
        }
        QFile file(QString::fromStdString(path));
        // EXPECT is used, not ASSERT, because gtest's ASSERT macros only compile in functions
        // returning void.
        EXPECT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        // The QFile closes when it goes out of scope at return, so the bytes are on disk before
        // the transfer opens the path.
        file.write(reinterpret_cast<const char*>(bytes.data()), static_cast<qint64>(size));
        SetFieldText(state->Upgrade.FirmwarePath, path);
        return path;
    }

    // The image FirmwarePath names, opened as "Start" opens it.
    FirmwareImage OpenImage() const {
        // An image that fails to open is flagged here, but it is still returned so the test can go
        // on.
        FirmwareImage image;
        EXPECT_EQ(image.Open(FieldText(state->Upgrade.FirmwarePath)), ImageOpening::Opened);
        return image;
    }
    // A fatal failure inside this helper returns only from the helper, not from the calling test.
    void StartTransfer() { ASSERT_TRUE(transfer().StartTftpTransfer(OpenImage())); }

    // The packet reaches the transfer's port as if sent from source:port. By default it comes from
    // kDevice and the fake network's usual sender port.
    void Reply(Bytes bytes, std::uint32_t source = kDevice,
               std::uint16_t port = MemoryNetwork::kSenderPort) {
        ASSERT_TRUE(network.Deliver(kPort, std::move(bytes), source, port));
    }
    void Ack(std::uint16_t block, std::uint32_t source = kDevice,
             std::uint16_t port = MemoryNetwork::kSenderPort) {
        // An ACK is opcode 4 followed by the block number, big-endian; block 0x0102 becomes {0, 4,
        // 1, 2}.
        Reply({0, 4, static_cast<std::uint8_t>(block >> 8), static_cast<std::uint8_t>(block)},
              source, port);
    }
    void DeviceError(const std::string& text, std::uint32_t source = kDevice,
                     std::uint16_t port = MemoryNetwork::kSenderPort) {
        // An ERROR packet is opcode 5, the error code bytes, the text and a closing zero byte.
        Bytes bytes{0, 5, 0, 2};
        bytes.insert(bytes.end(), text.begin(), text.end());
        bytes.push_back(0);
        Reply(std::move(bytes), source, port);
    }

    // Every packet goes from the fixed local port to port 69 of the device.
    void ExpectAllSentToDevicePort69() const {
        for (const MemoryNetwork::Sent& sent : network.sent) {
            // This holds even after the device answers from another port; the sends still go to
            // port 69.
            EXPECT_EQ(sent.fromPort, kPort);
            EXPECT_EQ(sent.address, kDevice);
            EXPECT_EQ(sent.port, 69);
        }
    }

    struct DataSent {
        std::uint16_t block;
        Bytes data;
    };
    std::vector<DataSent> DataPackets() const {
        std::vector<DataSent> packets;
        for (const MemoryNetwork::Sent& sent : network.sent) {
            // A DATA packet has opcode 3, then the block number big-endian, then the payload from
            // byte 4 on.
            if (sent.bytes.size() >= 4 && sent.bytes[0] == 0 && sent.bytes[1] == 3) {
                packets.push_back({static_cast<std::uint16_t>(sent.bytes[2] << 8 | sent.bytes[3]),
                                   Bytes(sent.bytes.begin() + 4, sent.bytes.end())});
            }
        }
        return packets;
    }
    // How many packets with `opcode` (and `block`, when given) were sent.
    int CountSent(std::uint8_t opcode, std::optional<std::uint16_t> block = std::nullopt) const {
        int count = 0;
        for (const MemoryNetwork::Sent& sent : network.sent) {
            // Only the second byte is compared as the opcode. The block, when one is given, is
            // read big-endian from bytes 2 and 3.
            if (sent.bytes.size() >= 4 && sent.bytes[1] == opcode &&
                (!block || (sent.bytes[2] << 8 | sent.bytes[3]) == *block)) {
                ++count;
            }
        }
        return count;
    }

    // Advances half a second at a time over `milliseconds` and notes when each write
    // request was sent.
    std::vector<std::int64_t> WriteRequestTimes(std::int64_t milliseconds) {
        std::vector<std::int64_t> times;
        const std::int64_t start = clock.Now();
        std::size_t seen = 0;
        auto note = [&] {
            for (; seen < network.sent.size(); ++seen) {
                if (network.sent[seen].bytes[1] == 2) {
                    times.push_back(clock.Now() - start);
                }
            }
        };
        // The first call catches the request StartTransfer already sent, which is recorded at 0.
        note();
        for (std::int64_t t = 0; t < milliseconds; t += 500) {
            clock.Advance(500);
            note();
        }
        return times;
    }

    // This is the payload the transfer should send for image bytes [from, from + count).
    Bytes ImageSlice(std::size_t from, std::size_t count, std::uint8_t seed = 0) const {
        Bytes bytes(count);
        for (std::size_t i = 0; i < count; ++i) {
            bytes[i] = ImageByte(from + i, seed);
        }
        return bytes;
    }

    std::string LogContents() const {
        QFile file(core->Log().Path());
        // A log file that was never written reads as empty, which tests use to mean "nothing
        // logged".
        if (!file.open(QIODevice::ReadOnly)) {
            return {};
        }
        return file.readAll().toStdString();
    }
    // The upgrade failure line, stamped `at` milliseconds into the test.
    std::string FailureLine(const std::string& text, std::int64_t at) const {
        // The stamp is the fake clock's start plus at, in MM/dd/yyyy hh:mm:ss. The line ends with
        // a space, CR and LF.
        const QString stamp =
            clock.Start().addMSecs(at).toString(QStringLiteral("MM/dd/yyyy hh:mm:ss"));
        return stamp.toStdString() + " 10.77.1.1 " + text + " \r\n";
    }

    std::vector<QString> StateTexts() const {
        std::vector<QString> texts;
        for (const auto& [text, at] : upgradeStates) {
            texts.push_back(text);
        }
        return texts;
    }

    bool SocketOpen() const { return network.BoundTo(kPort) != nullptr; }

    // Makes every later read of the image open at `path` fail while the file stays the same
    // file, as when the medium holding it is pulled: its descriptor becomes one of the same file
    // opened for writing only.
    static void MakeOpenImageUnreadable(const std::string& path) {
        // The loop finds the descriptor whose /proc link names path; if several do, the last one
        // found is used.
        const QDir descriptors(QStringLiteral("/proc/self/fd"));
        int found = -1;
        for (const QString& name : descriptors.entryList(QDir::Files | QDir::System)) {
            if (QFile::symLinkTarget(descriptors.filePath(name)).toStdString() == path) {
                found = name.toInt();
            }
        }
        ASSERT_GE(found, 0) << "the image is not open";
        // The same file is opened write-only. dup3 then puts that open file on the transfer's
        // descriptor number, so its later reads fail while size and time stamp stay unchanged.
        const int writeOnly = ::open(path.c_str(), O_WRONLY | O_CLOEXEC);
        ASSERT_GE(writeOnly, 0);
        ASSERT_EQ(::dup3(writeOnly, found, O_CLOEXEC), found);
        ::close(writeOnly);
    }

    // The upgrade's transfer, whose boxes belong to the upgrade window.
    TftpTransfer& transfer() { return core->Tftp(); }
    // Every Upgrade State text, with the clock time at which it was shown.
    std::vector<std::pair<QString, std::int64_t>> upgradeStates;
    std::vector<std::int64_t> finalAcknowledgedAt;
    // One entry per transferEnded: whether the transfer completed, and when.
    std::vector<std::pair<bool, std::int64_t>> ended;
};

TEST_F(TftpTransferTest, WritesTheImageBlockByBlockAndFinishesAfterThePause) {
    struct Case {
        std::size_t size;
        std::vector<std::size_t> blockSizes;
        std::vector<QString> statesAfterEachBlock; // what Upgrade State shows after each send
    };
    // 1000 bytes split into 512 and 488, and the short block ends the upload. For 1024 and 512 the
    // last full block is not final, so an empty block follows. After block 1 no state text is
    // shown yet.
    const Case cases[] = {
        {1000, {512, 488}, {{}, QStringLiteral("Complete...1000/1000 bytes")}},
        {1024,
         {512, 512, 0},
         {{},
          QStringLiteral("Upgrade...1024/1024 bytes"),
          QStringLiteral("Complete...1024/1024 bytes")}},
        {512, {512, 0}, {{}, QStringLiteral("Complete...512/512 bytes")}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.size);
        network.sent.clear();
        upgradeStates.clear();
        finalAcknowledgedAt.clear();
        ended.clear();
        const std::string path = UseImage(c.size);
        std::vector<std::array<quint32, 3>> progress; // bytes, size, blocks
        // Connecting with watcher as context drops the connection when watcher is destroyed, so no
        // later pass writes into this pass's progress.
        QObject watcher;
        QObject::connect(&transfer(), &TftpTransfer::progressChanged, &watcher,
                         [&progress](quint32 sent, quint32 size, quint32 blocks) {
                             progress.push_back({sent, size, blocks});
                         });
        StartTransfer();
        ASSERT_EQ(network.sent.size(), 1u);
        // Tracing the loop gives 0,2, path, 0, then "octet", 0, 0. pop_back removes the last zero,
        // leaving the path and "octet", each ending in a single zero.
        Bytes request{0, 2};
        request.insert(request.end(), path.begin(), path.end());
        for (const char* tail : {"", "octet", ""}) {
            request.insert(request.end(), tail, tail + std::strlen(tail));
            request.push_back(0);
        }
        request.pop_back(); // "octet" is followed by exactly one zero
        EXPECT_EQ(network.sent[0].bytes, request);
        EXPECT_EQ(transfer().State(), TftpState::Requesting);

        // Acknowledging block n must send block n+1, whose bytes start at n*512.
        for (std::uint16_t acked = 0; acked < c.blockSizes.size(); ++acked) {
            Ack(acked);
            EXPECT_EQ(transfer().State(), TftpState::Sending);
            const std::vector<DataSent> packets = DataPackets();
            ASSERT_EQ(packets.size(), acked + 1u);
            EXPECT_EQ(packets.back().block, acked + 1);
            EXPECT_EQ(packets.back().data, ImageSlice(acked * 512u, c.blockSizes[acked]));
            const QString shown = upgradeStates.empty() ? QString() : upgradeStates.back().first;
            EXPECT_EQ(shown, c.statesAfterEachBlock[acked]) << "block " << acked + 1;
            ASSERT_EQ(progress.size(), acked + 1u);
            // Each progress signal reports the bytes counted so far, the image size and the number
            // of blocks sent.
            EXPECT_EQ(progress.back()[0], state->Upgrade.UpgradeBytesSent);
            EXPECT_EQ(progress.back()[1], c.size);
            EXPECT_EQ(progress.back()[2], acked + 1u);
        }
        EXPECT_EQ(state->Upgrade.UpgradeBytesSent, c.size);
        const auto finalBlock = static_cast<std::uint16_t>(c.blockSizes.size());
        // The clock does not move during Ack, so this is the time of the final acknowledgement.
        const std::int64_t acknowledgedAt = clock.Now();
        Ack(finalBlock);
        EXPECT_EQ(transfer().State(), TftpState::Complete);
        EXPECT_EQ(finalAcknowledgedAt, std::vector<std::int64_t>{acknowledgedAt});
        EXPECT_EQ(state->Upgrade.UpgradeBytesSent, 0u);
        // 4999 ms and then 1 ms pin the pause at exactly 5000 ms.
        clock.Advance(4999);
        EXPECT_TRUE(ended.empty());
        EXPECT_TRUE(SocketOpen());
        clock.Advance(1);
        EXPECT_EQ(ended,
                  (std::vector<std::pair<bool, std::int64_t>>{{true, acknowledgedAt + 5000}}));
        EXPECT_EQ(transfer().State(), TftpState::Idle);
        EXPECT_FALSE(SocketOpen());
        // One write request plus one packet per block, with no resend.
        EXPECT_EQ(network.sent.size(), c.blockSizes.size() + 1); // nothing resent
        EXPECT_EQ(clock.ActiveTimers(), 1); // the confirmation's wait for the restart
        ExpectAllSentToDevicePort69();
        EXPECT_TRUE(upgradePrompts.boxes.empty());
    }
}

TEST_F(TftpTransferTest, AnUnansweredWriteRequestIsSentSixTimesThenDeviceNotFound) {
    // The first try sends at 0 and then resends at 2000 through 6000, six sends in all. Device not
    // found comes at 6000.
    UseImage(1000);
    StartTransfer();
    // Timer 2 lets its first tick pass, then resends on each tick.
    EXPECT_EQ(WriteRequestTimes(10000),
              (std::vector<std::int64_t>{0, 2000, 3000, 4000, 5000, 6000}));
    EXPECT_EQ(StateTexts(), std::vector<QString>{QStringLiteral("Device not found")});
    EXPECT_EQ(upgradeStates.back().second, 6000);
    EXPECT_EQ(transfer().State(), TftpState::Idle);
    EXPECT_FALSE(SocketOpen());
    EXPECT_EQ(clock.ActiveTimers(), 0);

    // A later try resends on its first tick already, and gives up a second earlier.
    upgradeStates.clear();
    network.sent.clear();
    // The second try's times are measured from again so they can be compared with the first try's.
    const std::int64_t again = clock.Now();
    StartTransfer();
    EXPECT_EQ(WriteRequestTimes(10000),
              (std::vector<std::int64_t>{0, 1000, 2000, 3000, 4000, 5000}));
    EXPECT_EQ(StateTexts(), std::vector<QString>{QStringLiteral("Device not found")});
    EXPECT_EQ(upgradeStates.back().second - again, 5000);
    ExpectAllSentToDevicePort69();
    EXPECT_TRUE(LogContents().empty()); // "Device not found" is not logged
}

TEST_F(TftpTransferTest, AnUnacknowledgedBlockIsResentFiveTimesThenTheTransferFailsAndIsLogged) {
    struct Case {
        std::vector<std::uint16_t> acks; // before the device falls silent
        std::uint16_t silentBlock;
        QString failure;
    };
    // Silent after block 1: only 512 bytes are counted. Silent after block 2: all 1000 bytes are
    // counted, though the acknowledgement never came.
    const Case cases[] = {
        {{0}, 1, QStringLiteral("Upgrade fail, translate 512/1000 bytes")},
        {{0, 1}, 2, QStringLiteral("Upgrade fail, translate 1000/1000 bytes")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.silentBlock);
        network.sent.clear();
        upgradeStates.clear();
        UseImage(1000);
        StartTransfer();
        const std::int64_t blockOneAt = clock.Now();
        for (const std::uint16_t block : c.acks) {
            Ack(block);
        }
        std::vector<std::int64_t> sendTimes;
        // Every half-second, the test notes whether the silent block was sent again.
        for (int t = 0; t < 20000; t += 500) {
            const int before = CountSent(3, c.silentBlock);
            clock.Advance(500);
            if (CountSent(3, c.silentBlock) > before) {
                sendTimes.push_back(clock.Now() - blockOneAt);
            }
        }
        // Timer 1 runs from block 1 on: one tick passes after each send, the next resends.
        EXPECT_EQ(sendTimes, (std::vector<std::int64_t>{2000, 4000, 6000, 8000, 10000}));
        // Six sends of the block: the first and five resends.
        EXPECT_EQ(CountSent(3, c.silentBlock), 6);
        ASSERT_FALSE(upgradeStates.empty());
        EXPECT_EQ(upgradeStates.back().first, c.failure); // resent bytes are not counted again
        // The fifth resend is at 10000. The tick at 11000 passes and the one at 12000 gives up.
        EXPECT_EQ(upgradeStates.back().second - blockOneAt, 12000);
        EXPECT_EQ(transfer().State(), TftpState::Idle);
        EXPECT_FALSE(SocketOpen());
        EXPECT_EQ(state->Upgrade.UpgradeBytesSent, 0u);
        EXPECT_EQ(clock.ActiveTimers(), 0);
        EXPECT_TRUE(ended.empty()); // the window stays open for another "Start"
        ExpectAllSentToDevicePort69();
    }
    // Both failures are in the log, each stamped when it happened.
    const std::string contents = LogContents();
    // The first failure is only searched for; the last is checked with its exact stamp at the end
    // of the log.
    EXPECT_NE(contents.find(" 10.77.1.1 Upgrade fail, translate 512/1000 bytes \r\n"),
              std::string::npos);
    EXPECT_TRUE(contents.ends_with(
        FailureLine("Upgrade fail, translate 1000/1000 bytes", upgradeStates.back().second)));
}

TEST_F(TftpTransferTest, AFailedTransferCanStartAgainFromBlockOne) {
    UseImage(1000);
    StartTransfer();
    Ack(0);
    // 20000 ms is more than the 12000 ms a silent block takes to fail.
    clock.Advance(20000);
    ASSERT_EQ(transfer().State(), TftpState::Idle);
    network.sent.clear();
    StartTransfer();
    Ack(0);
    Ack(1);
    Ack(2);
    EXPECT_EQ(transfer().State(), TftpState::Complete);
    const std::vector<DataSent> packets = DataPackets();
    // The two DATA packets after the restart are numbered 1 and 2, so nothing carries over from
    // the failed try.
    ASSERT_EQ(packets.size(), 2u);
    EXPECT_EQ(packets[0].block, 1);
    EXPECT_EQ(packets[1].block, 2);
}

TEST_F(TftpTransferTest, DuplicateAndStaleAcknowledgementsSendNothingButResetTheRetries) {
    UseImage(2048);
    StartTransfer();
    const std::int64_t blockOneAt = clock.Now();
    Ack(0);
    clock.Advance(2500); // block 1 resent once, at 2000
    ASSERT_EQ(CountSent(3, 1), 2);
    Ack(1);
    clock.Advance(8000); // block 2 resent at 4000, 6000, 8000 and 10000
    // Five sends of block 2 is one short of giving up.
    ASSERT_EQ(CountSent(3, 2), 5);
    const std::size_t sentBefore = network.sent.size();
    Ack(1); // duplicate
    Ack(0); // stale
    EXPECT_EQ(network.sent.size(), sentBefore);
    EXPECT_EQ(transfer().State(), TftpState::Sending);
    // The retry count starts again: five more resends before the failure.
    clock.Advance(30000);
    // 5 + 5 sends. After the reset at 10500, resends go out at 12000 through 20000, 21000 passes,
    // and 22000 gives up.
    EXPECT_EQ(CountSent(3, 2), 10);
    EXPECT_EQ(CountSent(3, 3), 0);
    ASSERT_FALSE(upgradeStates.empty());
    EXPECT_EQ(upgradeStates.back().first,
              QStringLiteral("Upgrade fail, translate 1024/2048 bytes"));
    EXPECT_EQ(upgradeStates.back().second - blockOneAt, 22000);
}

TEST_F(TftpTransferTest, RepliesFromAnotherAddressAreIgnored) {
    UseImage(1000);
    StartTransfer();
    Ack(0, kStranger);
    // A stranger's ACK of the request starts no block, and the transfer keeps waiting in
    // Requesting.
    EXPECT_EQ(CountSent(3), 0);
    EXPECT_EQ(transfer().State(), TftpState::Requesting);
    Ack(0);
    ASSERT_EQ(CountSent(3, 1), 1);
    Ack(1, kStranger); // would skip a block
    EXPECT_EQ(CountSent(3, 2), 0);
    DeviceError("Abort", kStranger); // would abort the upgrade
    EXPECT_TRUE(upgradePrompts.boxes.empty());
    EXPECT_TRUE(ended.empty());
    Ack(1);
    Ack(2);
    EXPECT_EQ(transfer().State(), TftpState::Complete);
    // Nothing failed, so nothing may be logged.
    EXPECT_TRUE(LogContents().empty());
}

TEST_F(TftpTransferTest, OnceTheWriteRequestIsAnsweredOnlyThatPortIsHeard) {
    constexpr std::uint16_t kDevicePort = 1069; // devices answer from a port other than 69
    constexpr std::uint16_t kOtherPort = 40000; // a host sending as the device's address
    struct Case {
        const char* what;
        std::function<void()> forge; // after block 1 went out
    };
    const Case cases[] = {
        {"an acknowledgement that would skip a block", [&] { Ack(1, kDevice, kOtherPort); }},
        {"an error that would abort the upgrade",
         [&] { DeviceError("Abort", kDevice, kOtherPort); }},
        {"an acknowledgement of the write request again", [&] { Ack(0, kDevice, kOtherPort); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        network.sent.clear();
        upgradePrompts.boxes.clear();
        ended.clear();
        UseImage(1000);
        StartTransfer();
        // The device answers the request from 1069. From then on only kDevice:1069 is heard.
        Ack(0, kDevice, kDevicePort);
        ASSERT_EQ(CountSent(3, 1), 1);
        c.forge();
        EXPECT_EQ(CountSent(3, 2), 0);
        EXPECT_EQ(CountSent(3, 1), 1);
        EXPECT_TRUE(upgradePrompts.boxes.empty());
        EXPECT_EQ(transfer().State(), TftpState::Sending);
        Ack(1, kDevice, kDevicePort);
        Ack(2, kDevice, kOtherPort); // would complete a transfer the device never finished
        EXPECT_EQ(transfer().State(), TftpState::Sending);
        Ack(2, kDevice, kDevicePort);
        EXPECT_EQ(transfer().State(), TftpState::Complete);
        clock.Advance(5000);
        // The transfer ends exactly 5000 ms after the real final acknowledgement.
        EXPECT_EQ(ended, (std::vector<std::pair<bool, std::int64_t>>{{true, clock.Now()}}));
        ExpectAllSentToDevicePort69();
    }
}

TEST_F(TftpTransferTest, AWriteRequestBoxEndsOnlyATransferStillWaitingForItsFirstAnswer) {
    struct Case {
        const char* what;
        std::vector<std::uint16_t> acksUnderTheBox; // after timer 2 resent the request
        bool started;                               // what Start reports
        TftpState after;
    };
    const Case cases[] = {
        {"no answer yet", {}, false, TftpState::Idle},
        {"blocks flowing", {0}, true, TftpState::Sending},
        {"in the pause", {0, 1, 2}, true, TftpState::Complete},
    };
    UseImage(1000);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        network.sent.clear();
        upgradePrompts.boxes.clear();
        upgradeStates.clear();
        ended.clear();
        network.sendError = 101; // the link flaps as the first request goes out
        // The hook runs while the send-error box is open, inside StartTftpTransfer. The clock and
        // the acks therefore move the transfer before Start returns.
        upgradePrompts.whileOpen = [&](const RecordingPrompts::Box&) {
            network.sendError = 0;
            clock.Advance(2000);
            EXPECT_GE(CountSent(2), 1); // resent by timer 2 while the box waits
            for (const std::uint16_t block : c.acksUnderTheBox) {
                Ack(block);
            }
        };
        // Start reports false only when the request was still unanswered once the box closed.
        EXPECT_EQ(transfer().StartTftpTransfer(OpenImage()), c.started);
        upgradePrompts.whileOpen = nullptr;
        ASSERT_EQ(upgradePrompts.boxes.size(), 1u);
        EXPECT_EQ(upgradePrompts.boxes[0].text, QStringLiteral("Write request send error"));
        EXPECT_EQ(transfer().State(), c.after);
        // The transfer that gave up leaves no timer and shows no state text.
        if (c.after == TftpState::Idle) {
            EXPECT_EQ(clock.ActiveTimers(), 0);
            EXPECT_TRUE(upgradeStates.empty());
            continue;
        }
        // The transfer that went on under the box runs to its end and its confirmation.
        for (std::uint16_t block = 1; block <= 2; ++block) {
            if (transfer().State() == TftpState::Sending) {
                Ack(block);
            }
        }
        EXPECT_EQ(upgradeStates.back().first, QStringLiteral("Complete...1000/1000 bytes"));
        clock.Advance(5000);
        EXPECT_EQ(ended.size(), 1u);
        EXPECT_TRUE(!ended.empty() && ended.front().first);
        EXPECT_EQ(transfer().State(), TftpState::Idle);
    }
}

TEST_F(TftpTransferTest, ABlockThatCannotBeReadEndsTheTransferAsAFailure) {
    struct Case {
        std::uint16_t acknowledged; // the last block acknowledged before the next cannot be read
        QString failure;
    };
    // With 0 acknowledged, reading block 1 fails and 0 bytes are counted. With blocks 0 and 1
    // acknowledged, Ack(2) fails reading block 3 after 1024 bytes.
    const Case cases[] = {
        {0, QStringLiteral("Upgrade fail, translate 0/2048 bytes")},
        {2, QStringLiteral("Upgrade fail, translate 1024/2048 bytes")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.acknowledged);
        network.sent.clear();
        upgradePrompts.boxes.clear();
        upgradeStates.clear();
        const std::string path = UseImage(2048);
        StartTransfer();
        for (std::uint16_t block = 0; block < c.acknowledged; ++block) {
            Ack(block);
        }
        // The descriptor is spoiled only after the earlier acks, so the earlier blocks read
        // normally.
        MakeOpenImageUnreadable(path);
        Ack(c.acknowledged);
        ASSERT_EQ(upgradePrompts.boxes.size(), 1u);
        EXPECT_EQ(upgradePrompts.boxes[0].text, QStringLiteral("Open firmware file error"));
        EXPECT_EQ(upgradePrompts.boxes[0].caption, QStringLiteral("Error"));
        ASSERT_FALSE(upgradeStates.empty());
        EXPECT_EQ(upgradeStates.back().first, c.failure);
        // The failure is logged with the time it happened, which is now because the clock has not
        // moved.
        EXPECT_TRUE(LogContents().ends_with(FailureLine(c.failure.toStdString(), clock.Now())));
        EXPECT_EQ(transfer().State(), TftpState::Idle);
        EXPECT_FALSE(SocketOpen());
        EXPECT_EQ(clock.ActiveTimers(), 0);
        // No resend of the block before is left for the device to acknowledge again and again.
        const std::size_t sent = network.sent.size();
        clock.Advance(20000);
        EXPECT_EQ(network.sent.size(), sent);
    }
}

TEST_F(TftpTransferTest, AnErrorPacketIsShownWithTheRebootNoticeLoggedAndEndsTheWindow) {
    struct Case {
        std::string text;
        std::string used; // at most 45 characters
        std::vector<std::uint16_t> acks;
    };
    const std::string longText = "Flash programming failed at sector 17 of 64, image rejected";
    // The long text passes 45 characters and appears cut to its first 45. With no acks, the error
    // answers the write request itself.
    const Case cases[] = {
        {"Checksum error", "Checksum error", {0, 1}},
        {longText, longText.substr(0, 45), {0}},
        {"No space", "No space", {}}, // answering the write request
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        upgradePrompts.boxes.clear();
        upgradeStates.clear();
        ended.clear();
        network.sent.clear();
        UseImage(2048);
        StartTransfer();
        for (const std::uint16_t block : c.acks) {
            Ack(block);
        }
        std::vector<bool> openWhileBoxShown;
        // Records whether the socket is still bound while the box is shown.
        upgradePrompts.whileOpen = [&](const RecordingPrompts::Box&) {
            openWhileBoxShown.push_back(SocketOpen());
        };
        DeviceError(c.text);
        upgradePrompts.whileOpen = nullptr;
        ASSERT_EQ(upgradePrompts.boxes.size(), 1u);
        EXPECT_EQ(upgradePrompts.boxes[0].text, QString::fromStdString(c.used) + kRebootNotice);
        EXPECT_EQ(upgradePrompts.boxes[0].caption, QStringLiteral("upgrade fail"));
        EXPECT_EQ(upgradePrompts.boxes[0].icon, UserPrompts::Icon::Error);
        // false means the socket was closed before the box opened.
        EXPECT_EQ(openWhileBoxShown, std::vector<bool>{false});
        EXPECT_TRUE(LogContents().ends_with(FailureLine(c.used, clock.Now())));
        // The state text is set to a single space.
        EXPECT_EQ(StateTexts().back(), QStringLiteral(" "));
        // transferEnded reports false at once, which closes the upgrade window.
        EXPECT_EQ(ended, (std::vector<std::pair<bool, std::int64_t>>{{false, clock.Now()}}));
        EXPECT_EQ(transfer().State(), TftpState::Idle);
        EXPECT_EQ(state->Upgrade.UpgradeBytesSent, 0u);
        EXPECT_EQ(clock.ActiveTimers(), 0);
        const std::size_t sent = network.sent.size();
        clock.Advance(20000);
        EXPECT_EQ(network.sent.size(), sent);
    }
}

TEST_F(TftpTransferTest, EveryWayATransferEndsLeavesNothingForTheNext) {
    struct Case {
        const char* what;
        std::function<void()> end; // from a transfer of a 1000-byte image just started
    };
    const Case cases[] = {
        {"completed", [&] { Ack(0), Ack(1), Ack(2), clock.Advance(5000); }},
        {"failed for want of acknowledgements", [&] { Ack(0), Ack(1), clock.Advance(20000); }},
        {"device error", [&] { Ack(0), Ack(1), DeviceError("Abort"); }},
        {"device error while a box of the transfer is open",
         [&] {
             Ack(0);
             network.sendError = 101; // the final block's send fails and its box opens
             // The device error arrives while the send-error box is still open, inside Ack(1).
             upgradePrompts.whileOpen = [&](const RecordingPrompts::Box& box) {
                 if (box.text == QStringLiteral("Upgrade fail!!!!")) {
                     network.sendError = 0;
                     DeviceError("Abort");
                 }
             };
             Ack(1);
             upgradePrompts.whileOpen = nullptr;
         }},
        {"cancelled", [&] { Ack(0), Ack(1), transfer().Cancel(); }},
        {"device not found", [&] { clock.Advance(10000); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        UseImage(1000, 0, "first.hex");
        StartTransfer();
        c.end();
        EXPECT_EQ(transfer().State(), TftpState::Idle);
        EXPECT_FALSE(SocketOpen());
        EXPECT_EQ(state->Upgrade.UpgradeBytesSent, 0u);

        // A longer image next: block 2, final in the first, must not end it.
        network.sent.clear();
        upgradeStates.clear();
        ended.clear();
        UseImage(2048, 3, "second.hex");
        StartTransfer();
        // Acks 0 to 4 send blocks 1 to 5. Block 5 is empty because 2048 = 4 × 512, so the state
        // stays Sending until block 5 is acknowledged.
        for (std::uint16_t block = 0; block <= 4; ++block) {
            Ack(block);
            EXPECT_EQ(transfer().State(), TftpState::Sending) << "after block " << block;
        }
        Ack(5);
        EXPECT_EQ(transfer().State(), TftpState::Complete);
        const std::vector<DataSent> packets = DataPackets();
        ASSERT_EQ(packets.size(), 5u);
        // Block 3 must hold bytes 1024 to 1535 of the seed-3 image, not data left from the first
        // one.
        EXPECT_EQ(packets[2].data, ImageSlice(1024, 512, 3));
        clock.Advance(5000);
        EXPECT_EQ(ended.size(), 1u);
        EXPECT_EQ(transfer().State(), TftpState::Idle);
        network.sent.clear();
        upgradePrompts.boxes.clear();
    }
}

TEST_F(TftpTransferTest, TheImageIsTheFileOpenedAtStartWhateverThePathNamesSince) {
    UseImage(2048, 0, "first.hex");
    StartTransfer();
    Ack(0);
    UseImage(1500, 7, "second.hex"); // a path chosen meanwhile
    Ack(1);
    Ack(2);
    Ack(3);
    Ack(4);
    const std::vector<DataSent> packets = DataPackets();
    ASSERT_EQ(packets.size(), 5u);
    for (std::size_t i = 0; i < 4; ++i) {
        // All four full blocks come from the seed-0 image opened at start; the 1500-byte file
        // written later is never read.
        EXPECT_EQ(packets[i].data, ImageSlice(i * 512, 512, 0)) << "block " << i + 1;
    }
    // 2048 is a multiple of 512, so an empty fifth block ends the upload.
    EXPECT_TRUE(packets[4].data.empty());
    EXPECT_EQ(upgradeStates.back().first, QStringLiteral("Complete...2048/2048 bytes"));
}

TEST_F(TftpTransferTest, AnImageRewrittenDuringTheTransferStopsItAndNothingMoreIsSent) {
    struct Case {
        const char* what;
        std::function<void(const std::string&)> rewrite;
        QString box;
    };
    const Case cases[] = {
        {"grown",
         [](const std::string& path) {
             QFile file(QString::fromStdString(path));
             ASSERT_TRUE(file.open(QIODevice::Append));
             // The file grows by four bytes.
             file.write("more");
         },
         QStringLiteral("The firmware file changed size during the upgrade; nothing more is sent")},
        {"same size, new bytes",
         [](const std::string& path) {
             QFile file(QString::fromStdString(path));
             ASSERT_TRUE(file.open(QIODevice::ReadWrite));
             // The first four bytes are overwritten, so the size stays the same.
             file.write("XXXX");
             file.close();
             // Even within the file system's clock tick, the time stamp moves.
             ASSERT_TRUE(file.open(QIODevice::ReadWrite));
             ASSERT_TRUE(file.setFileTime(QDateTime::currentDateTime().addSecs(60),
                                          QFileDevice::FileModificationTime));
         },
         QStringLiteral(
             "The firmware file was rewritten during the upgrade; nothing more is sent")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        upgradePrompts.boxes.clear();
        network.sent.clear();
        const std::string path = UseImage(2048);
        StartTransfer();
        Ack(0);
        c.rewrite(path);
        Ack(1);
        // Ack(1) sees the change before block 2 is read, so block 2 is never sent.
        EXPECT_EQ(CountSent(3, 2), 0);
        ASSERT_EQ(upgradePrompts.boxes.size(), 1u);
        EXPECT_EQ(upgradePrompts.boxes[0].text, c.box);
        EXPECT_EQ(upgradeStates.back().first,
                  QStringLiteral("Upgrade fail, translate 512/2048 bytes"));
        EXPECT_EQ(transfer().State(), TftpState::Idle);
        EXPECT_FALSE(SocketOpen());
        const std::size_t sent = network.sent.size();
        clock.Advance(20000);
        EXPECT_EQ(network.sent.size(), sent);
    }
}

TEST_F(TftpTransferTest, AnUnreadableImageIsToldAndEndsTheTransfer) {
    UseImage(1000);
    // A default FirmwareImage lets Start succeed; the failure comes at the first read, on Ack(0).
    ASSERT_TRUE(transfer().StartTftpTransfer(FirmwareImage())); // nothing open to read
    Ack(0);
    ASSERT_EQ(upgradePrompts.boxes.size(), 1u);
    EXPECT_EQ(upgradePrompts.boxes[0].text, QStringLiteral("Open firmware file error"));
    EXPECT_EQ(upgradePrompts.boxes[0].caption, QStringLiteral("Error"));
    EXPECT_EQ(CountSent(3), 0);
    EXPECT_EQ(transfer().State(), TftpState::Idle);
    EXPECT_FALSE(SocketOpen());
    EXPECT_EQ(clock.ActiveTimers(), 0);
    // After the failure, StartTftpTransfer succeeds again.
    StartTransfer(); // "Start" works again
}

TEST_F(TftpTransferTest, AStartThatFailsTellsWhyAndLeavesNothingRunning) {
    struct Case {
        const char* text;
        std::function<void()> spoil;
    };
    std::unique_ptr<DatagramSocket> holder;
    const Case cases[] = {
        {"Creat tftp socket error", [&] { network.failCreate = true; }},
        {"Bind tftps socket error", [&] { network.failBind = true; }},
        {"Bind tftps socket error",
         [&] {
             holder = network.Create(); // a transfer still running holds the port
             ASSERT_EQ(holder->Bind(kPort), 0);
         }},
        {"Write request send error", [&] { network.sendError = 101; }},
    };
    UseImage(1000);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        upgradePrompts.boxes.clear();
        c.spoil();
        // Each spoiled start returns false with exactly one Error box, leaving the transfer Idle
        // and no timer running.
        EXPECT_FALSE(transfer().StartTftpTransfer(OpenImage()));
        ASSERT_EQ(upgradePrompts.boxes.size(), 1u);
        EXPECT_EQ(upgradePrompts.boxes[0].text, QString::fromLatin1(c.text));
        EXPECT_EQ(upgradePrompts.boxes[0].caption, QStringLiteral("Error"));
        EXPECT_EQ(transfer().State(), TftpState::Idle);
        EXPECT_EQ(clock.ActiveTimers(), 0);
        // The spoilers are undone before the next case so each case sees only its own failure.
        network.failCreate = false;
        network.failBind = false;
        network.sendError = 0;
        holder.reset();
        EXPECT_FALSE(SocketOpen());
    }
    StartTransfer(); // nothing was left behind
}

TEST_F(TftpTransferTest, AFailedDataSendIsToldAndResentByTheTimer) {
    UseImage(1000);
    StartTransfer();
    network.sendError = 101;
    Ack(0);
    ASSERT_EQ(upgradePrompts.boxes.size(), 1u);
    EXPECT_EQ(upgradePrompts.boxes[0].text, QStringLiteral("Upgrade fail!!!!"));
    network.sendError = 0;
    // The failed send is told with a box but not sent. The single DATA 1 seen is the timer's
    // resend at 2000.
    clock.Advance(2000);
    EXPECT_EQ(CountSent(3, 1), 1);
    // The block's 512 bytes are counted even though its first send failed.
    EXPECT_EQ(state->Upgrade.UpgradeBytesSent, 512u);
}

TEST_F(TftpTransferTest, OnlyTheFinalBlockSentCompletesTheTransfer) {
    UseImage(2048);
    StartTransfer();
    Ack(0);
    // An ACK for a block that was never sent neither completes the transfer nor emits
    // finalAcknowledged.
    Ack(0xFFFF); // no short block has been sent yet
    EXPECT_EQ(transfer().State(), TftpState::Sending);
    EXPECT_TRUE(finalAcknowledgedAt.empty());
    clock.Advance(10000);
    EXPECT_TRUE(ended.empty());
}

TEST_F(TftpTransferTest, CancelStopsTheTransferButNotThePauseAfterTheFinalAcknowledgement) {
    UseImage(1000);
    StartTransfer();
    Ack(0);
    transfer().Cancel();
    EXPECT_EQ(transfer().State(), TftpState::Idle);
    EXPECT_FALSE(SocketOpen());
    EXPECT_EQ(state->Upgrade.UpgradeBytesSent, 0u);
    const std::size_t sent = network.sent.size();
    // After a cancel, nothing is sent and no state text is shown while the clock runs on.
    clock.Advance(20000);
    EXPECT_EQ(network.sent.size(), sent);
    EXPECT_TRUE(upgradeStates.empty());

    StartTransfer();
    Ack(0);
    Ack(1);
    Ack(2);
    transfer().Cancel(); // the device is writing the image; the confirmation must follow
    EXPECT_EQ(transfer().State(), TftpState::Complete);
    clock.Advance(5000);
    EXPECT_EQ(ended.size(), 1u);
    EXPECT_TRUE(ended.front().first);
}

} // namespace
} // namespace fenwick::testing
