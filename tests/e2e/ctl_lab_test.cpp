// fenwickctl as a script runs it, against the lab's switches: what it prints, what it changes
// on the switches, and its exit status. Switches by position in the lab's settings: 0 and 1 are
// upgraded, 2 refuses images, 3 is configured, 4 is in loader mode.
#include "codec/device_record.h"
#include "codec/monitor_records.h"
#include "codec/text_forms.h"
#include "core/support/file_descriptor.h"
#include "e2e/image_files.h"
#include "e2e/link_capture.h"
#include "e2e/terminal_stderr.h"
#include "fenwick-switch/settings_file.h"
#include "fenwick-switch/switch_control.h"
#include "support/core_rig.h"
#include "support/wait_until.h"

#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QThread>
#include <cstdio>
#include <cstdlib>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <optional>
#include <signal.h>
#include <sys/socket.h>
#include <sys/un.h>

namespace fenwick::testing {
namespace {

// Exit status, standard output and standard error of one finished run. exitCode stays -1 when the
// process did not exit normally, for instance when a signal ended it.
struct CtlRun {
    int exitCode = -1;
    QString out;
    QString err;
};

// Each test gets a fresh temporary folder that holds the config dir, the discovery cache, the
// images and the copies of stored images. Outside the lab, every test is skipped in SetUp.
class CtlInTheLab : public ::testing::Test {
protected:
    void SetUp() override {
        // Switches reads the lab's current settings. No control path, or no answer to list, means
        // the test is not running inside the lab.
        const std::optional<sim::NetworkSettings> settings = Switches();
        if (!settings) {
            GTEST_SKIP() << "not inside the lab (FENWICK_LAB_CONTROL)";
        }
        lab = *settings;
        // Tests address switches by position 0 to 4; the eight-switch test checks for ten itself.
        ASSERT_GE(lab.switches.size(), 5u);
        // Every command needs the definition file in its config dir. The cases that point
        // --config-dir at an empty folder end with status 3 and the words no define.ecf in.
        ASSERT_TRUE(WriteDefinitionFile(ConfigFolder(), lab.agentKey, lab.basePort));
    }

    QString ConfigFolder() const { return folder.path() + QStringLiteral("/cfg"); }
    std::string IpText(std::size_t position) const {
        // at() throws on a position past the lab's switches instead of reading beyond them.
        return AddressText(lab.switches.at(position).ip);
    }
    QString Ip(std::size_t position) const { return QString::fromStdString(IpText(position)); }

    // The switches as they are now, their stored values included.
    static std::optional<sim::NetworkSettings> Switches() {
        // FENWICK_LAB_CONTROL names the lab's control channel; an empty value means the test is
        // not in the lab.
        const std::string path = qEnvironmentVariable("FENWICK_LAB_CONTROL").toStdString();
        if (path.empty()) {
            return std::nullopt;
        }
        const std::optional<std::string> listed = sim::SwitchControl(path).Run("list");
        if (!listed) {
            return std::nullopt;
        }
        std::string error;
        // The settings text is rebuilt from the agent key and base port the environment gives,
        // plus the switch lines the control channel lists, and then parsed as one text. A parse
        // failure returns nullopt like the other failures.
        const std::string text =
            "agent-key = " + qEnvironmentVariable("FENWICK_LAB_AGENT_KEY").toStdString() +
            "\nbase-port = " + qEnvironmentVariable("FENWICK_LAB_BASE_PORT").toStdString() + "\n" +
            *listed;
        return sim::ParseSettingsText(text, error);
    }

    void Control(const std::string& command) {
        // EXPECT rather than ASSERT: a control command without an answer fails the test but lets
        // it go on to its clean-up.
        EXPECT_TRUE(sim::SwitchControl(qEnvironmentVariable("FENWICK_LAB_CONTROL").toStdString())
                        .Run(command)
                        .has_value())
            << command;
    }

    // fenwickctl with `arguments` after --config-dir, its passwords only from `environment`;
    // its standard error on `terminal` when one is given. With a `journal` folder it runs in a
    // mount namespace of its own whose /run (a fresh tmpfs) has that folder as
    // /run/systemd/journal: what it sends to the journal reaches the test, never the machine's.
    QProcess* Start(const QStringList& arguments, const QStringList& environment = {},
                    const TerminalStderr* terminal = nullptr, const QString& journal = {}) {
        // Parented to processes, so a process a test starts and never deletes is destroyed with
        // the fixture.
        auto* process = new QProcess(&processes);
        if (terminal != nullptr) {
            terminal->Attach(*process);
        }
        QProcessEnvironment variables = QProcessEnvironment::systemEnvironment();
        // Passwords reach the command only through environment, never from the shell that runs the
        // tests.
        variables.remove(QStringLiteral("FENWICK_PASSWORD"));
        variables.remove(QStringLiteral("FENWICK_NEW_PASSWORD"));
        // discover remembers what it found for completion: in the test's folder.
        variables.insert(QStringLiteral("XDG_CACHE_HOME"),
                         folder.path() + QStringLiteral("/cache"));
        for (const QString& variable : environment) {
            // Split at the first '=': section 0 is the name and everything from section 1 on is
            // the value, so a value may itself hold '='.
            variables.insert(variable.section(u'=', 0, 0), variable.section(u'=', 1));
        }
        process->setProcessEnvironment(variables);
        // The test's arguments come after the fixture's --config-dir. The cases that give a
        // --config-dir of their own expect that later one to be the one used.
        const QStringList command = QStringList{QStringLiteral(FENWICK_CTL),
                                                QStringLiteral("--config-dir"), ConfigFolder()} +
                                    arguments;
        // With a journal folder, sh receives the folder as $0 and the whole command line as $@.
        // The tmpfs over /run hides the machine's /run from the command, and private propagation
        // keeps both mounts out of the machine's namespace.
        if (journal.isEmpty()) {
            process->start(command.first(), command.mid(1));
        } else {
            // Nothing runs unless each mount took: the program replaces the shell, so that a
            // signal to the process reaches fenwickctl.
            process->start(QStringLiteral("unshare"),
                           QStringList{QStringLiteral("--mount"), QStringLiteral("--propagation"),
                                       QStringLiteral("private"), QStringLiteral("sh"),
                                       QStringLiteral("-c"),
                                       QStringLiteral("mount -t tmpfs tmpfs /run && "
                                                      "mkdir -p /run/systemd/journal && "
                                                      "mount --bind \"$0\" /run/systemd/journal "
                                                      "&& exec \"$@\""),
                                       journal} +
                               command);
        }
        // A program that cannot be started fails the test here rather than at the first read.
        EXPECT_TRUE(process->waitForStarted());
        return process;
    }

    CtlRun Run(const QStringList& arguments, const QStringList& environment = {}) {
        QProcess* process = Start(arguments, environment);
        // Standard input reads end of file at once, so a command that wanted to ask for a password
        // ends instead of waiting.
        process->closeWriteChannel(); // no terminal to ask on
        EXPECT_TRUE(process->waitForFinished(300000)) << arguments.join(u' ').toStdString();
        CtlRun run{process->exitStatus() == QProcess::NormalExit ? process->exitCode() : -1,
                   QString::fromUtf8(process->readAllStandardOutput()),
                   QString::fromUtf8(process->readAllStandardError())};
        // Deleted now rather than with the fixture, so a test that runs many commands does not
        // keep all their processes.
        delete process;
        return run;
    }

    QString Image(const QString& name, qsizetype size) {
        // The last argument is the size XOR the name's hash, so it depends on the name and the
        // size alone.
        return WriteRandomImage(folder.path() + u'/' + name, size,
                                static_cast<quint32>(size) ^ qHash(name));
    }

    static QByteArray Read(const QString& path) { return ReadFileBytes(path); }

    // The monitor list the window would have saved: the switch at `position` only.
    [[nodiscard]] bool WriteMonitorList(std::size_t position) {
        // The record holds the address both as text and as the binary IpAddress, plus the MAC
        // text. These are the same three fields the monitor test decodes back.
        DeviceRecord record = ZeroRecord();
        SetFieldText(record.IpText, IpText(position));
        SetFieldText(record.MacText, MacText(lab.switches.at(position).mac));
        record.IpAddress = lab.switches.at(position).ip;
        const std::vector<std::uint8_t> bytes = EncodeMonitorFile(std::span(&record, 1));
        QFile monitor(ConfigFolder() + QStringLiteral("/monitor.cfg"));
        // True only if the file opened and every byte of the encoding was written.
        return monitor.open(QIODevice::WriteOnly) &&
               monitor.write(reinterpret_cast<const char*>(bytes.data()),
                             static_cast<qint64>(bytes.size())) ==
                   static_cast<qint64>(bytes.size());
    }

    // Until `watch` says it receives traps, its sockets bound.
    static ::testing::AssertionResult WaitUntilWatching(QProcess& watch) {
        // Standard error is gathered across polls because the phrase can arrive split over two
        // reads. Each poll waits at most 50 ms for new output.
        QString err;
        if (WaitUntil([&] {
                watch.waitForReadyRead(50);
                err += QString::fromUtf8(watch.readAllStandardError());
                return err.contains(QStringLiteral("receiving traps"));
            })) {
            return ::testing::AssertionSuccess();
        }
        return ::testing::AssertionFailure() << "watch did not start: " << err.toStdString();
    }

    // The image the switch stored last (empty when none came yet), through the control channel.
    QByteArray StoredImage(std::size_t position) {
        // The earlier copy is removed first, so a control command that writes nothing cannot leave
        // a previous call's image to be compared.
        const QString path = folder.path() + QStringLiteral("/stored-") + Ip(position);
        QFile::remove(path);
        sim::SwitchControl(qEnvironmentVariable("FENWICK_LAB_CONTROL").toStdString())
            .Run("image " + IpText(position) + " " + path.toStdString());
        return Read(path);
    }

    // Waits until the switch has come back from the restart after an image: a test that ends
    // while one restarts leaves the lab as it found it.
    bool WaitUntilBack(std::size_t position) {
        return WaitUntil(
            [&] {
                // A missing answer counts as not back. Only an answer without state restarting
                // ends the wait, which lasts up to 30 s.
                const std::optional<std::string> info =
                    sim::SwitchControl(qEnvironmentVariable("FENWICK_LAB_CONTROL").toStdString())
                        .Run("image " + IpText(position));
                return info && info->find("state restarting") == std::string::npos;
            },
            30000);
    }

    // How many replies switch `position` still holds back (answer-delay); -1 when it cannot say.
    int HeldAnswers(std::size_t position) {
        const std::optional<std::string> told =
            sim::SwitchControl(qEnvironmentVariable("FENWICK_LAB_CONTROL").toStdString())
                .Run("late-answers " + IpText(position));
        int held = -1;
        // The answer must start with late-answers and a number. Anything else, or no answer, gives
        // -1, which WaitUntilAnswered never takes for 0.
        return told && std::sscanf(told->c_str(), "late-answers %d", &held) == 1 ? held : -1;
    }

    // Until the slow switch has sent every answer it held back: fenwickctl listens on a fixed
    // port and matches no sequence in discovery answers, so a late one would reach the next run.
    bool WaitUntilAnswered(std::size_t position) {
        // Up to 10 s for the held answers to reach zero.
        return WaitUntil([&] { return HeldAnswers(position) == 0; }, 10000);
    }

    // upgrade --json: one object a line, each written as its device ended.
    static QJsonArray JsonLines(const QString& text) {
        // A line that is not a JSON object fails the expectation but is still appended as an empty
        // object, so the callers' counts include it.
        QJsonArray objects;
        for (const QString& line : text.split(u'\n', Qt::SkipEmptyParts)) {
            const QJsonDocument document = QJsonDocument::fromJson(line.toUtf8());
            EXPECT_TRUE(document.isObject()) << line.toStdString();
            objects.append(document.object());
        }
        return objects;
    }

    static QJsonArray JsonArray(const QString& text) {
        // discover --json and monitor list --json each print one array, which is read whole.
        const QJsonDocument document = QJsonDocument::fromJson(text.toUtf8());
        EXPECT_TRUE(document.isArray()) << text.toStdString();
        return document.array();
    }

    // The settings as SetUp found them. Tests compare the switches they change against this
    // snapshot.
    sim::NetworkSettings lab;
    QTemporaryDir folder;
    // Declared last, so destroyed first: its QProcess children end before folder removes the files
    // they use.
    QObject processes;
};

// Position i of the JSON array is compared with switch i of the settings, so this holds while the
// settings list the switches in ascending address order.
TEST_F(CtlInTheLab, DiscoverJsonHoldsEverySwitchAsItsSettingsSaySortedByAddress) {
    const CtlRun run = Run({QStringLiteral("--json"), QStringLiteral("discover")});
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    const QJsonArray devices = JsonArray(run.out);
    ASSERT_EQ(devices.size(), static_cast<qsizetype>(lab.switches.size())) << run.out.toStdString();
    for (qsizetype i = 0; i < devices.size(); ++i) {
        const QJsonObject device = devices[i].toObject();
        const sim::SwitchSettings& expected = lab.switches[static_cast<std::size_t>(i)];
        SCOPED_TRACE(device[QStringLiteral("ip")].toString().toStdString());
        EXPECT_EQ(device[QStringLiteral("ip")].toString().toStdString(), AddressText(expected.ip));
        EXPECT_EQ(device[QStringLiteral("mac")].toString().toStdString(), MacText(expected.mac));
        EXPECT_EQ(device[QStringLiteral("loader_mode")].toBool(), expected.loader);
        if (expected.loader) {
            // A loader answers without its names and settings: unknown, so null, never "".
            for (const QString& key : device.keys()) {
                // For a switch in loader mode, no field may be the empty string; an unknown value
                // must be null.
                EXPECT_NE(device[key], QJsonValue(QString())) << key.toStdString();
            }
            EXPECT_TRUE(device[QStringLiteral("gateway")].isNull());
            continue;
        }
        EXPECT_EQ(device[QStringLiteral("product")].toString().toStdString(), expected.product);
        EXPECT_EQ(device[QStringLiteral("system_name")].toString().toStdString(),
                  expected.systemName);
        EXPECT_EQ(device[QStringLiteral("location")].toString().toStdString(), expected.location);
        EXPECT_EQ(device[QStringLiteral("trap_ip")].toString().toStdString(),
                  AddressText(expected.trapReceiver));
        EXPECT_EQ(device[QStringLiteral("subnet_mask")].toString().toStdString(),
                  AddressText(expected.subnetMask));
        EXPECT_EQ(device[QStringLiteral("gateway")].toString().toStdString(),
                  AddressText(expected.gateway));
        // Every switch not in loader mode reports the same version text.
        EXPECT_EQ(device[QStringLiteral("version")].toString(), QStringLiteral("2.001.001"));
    }

    const CtlRun shown = Run({QStringLiteral("show"), QStringLiteral("--json"),
                              QString::fromStdString(MacText(lab.switches[1].mac)).toUpper()});
    ASSERT_EQ(shown.exitCode, 0) << shown.err.toStdString();
    EXPECT_EQ(QJsonDocument::fromJson(shown.out.toUtf8()).object(), devices[1].toObject());

    const CtlRun terse = Run({QStringLiteral("discover"), QStringLiteral("--terse"),
                              QStringLiteral("--fields"), QStringLiteral("ip,mac,loader_mode")});
    ASSERT_EQ(terse.exitCode, 0) << terse.err.toStdString();
    QString expectedLines;
    for (const sim::SwitchSettings& device : lab.switches) {
        // --terse prints the chosen fields in the order given, joined by ':', one device per line
        // in discover's order.
        expectedLines += QStringLiteral("%1:%2:%3\n")
                             .arg(QString::fromStdString(AddressText(device.ip)),
                                  QString::fromStdString(MacText(device.mac)),
                                  device.loader ? QStringLiteral("true") : QStringLiteral("false"));
    }
    EXPECT_EQ(terse.out, expectedLines);
}

TEST_F(CtlInTheLab, SetAndPasswordChangeWhatTheSwitchStores) {
    const QString password = folder.path() + QStringLiteral("/password");
    QFile file(password);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // Only the first line is the password; the second line shows that the rest of the file is
    // ignored.
    file.write(QByteArray(lab.switches[3].password.c_str()) + "\nnot this line\n");
    file.close();

    const CtlRun set =
        Run({QStringLiteral("set"), Ip(3), QStringLiteral("--name"), QStringLiteral("core-7"),
             QStringLiteral("--location"), QStringLiteral("rack 7"), QStringLiteral("--trap-ip"),
             QStringLiteral("10.77.0.9"), QStringLiteral("--password-file"), password});
    EXPECT_EQ(set.exitCode, 0) << set.err.toStdString();
    EXPECT_TRUE(set.err.contains(QStringLiteral("took the setting"))) << set.err.toStdString();
    std::optional<sim::NetworkSettings> now = Switches();
    ASSERT_TRUE(now);
    EXPECT_EQ(now->switches[3].systemName, "core-7");
    EXPECT_EQ(now->switches[3].location, "rack 7");
    EXPECT_EQ(AddressText(now->switches[3].trapReceiver), "10.77.0.9");
    // set changes only the options it names, so the address and the mask stay as SetUp found them.
    EXPECT_EQ(now->switches[3].ip, lab.switches[3].ip) << "a value not named stays";
    EXPECT_EQ(now->switches[3].subnetMask, lab.switches[3].subnetMask);

    // password takes the current password from FENWICK_PASSWORD and the new one from
    // FENWICK_NEW_PASSWORD.
    const CtlRun changed =
        Run({QStringLiteral("password"), Ip(3)},
            {QStringLiteral("FENWICK_PASSWORD=") + QString::fromStdString(lab.switches[3].password),
             QStringLiteral("FENWICK_NEW_PASSWORD=s3cret")});
    EXPECT_EQ(changed.exitCode, 0) << changed.err.toStdString();
    now = Switches();
    ASSERT_TRUE(now);
    EXPECT_EQ(now->switches[3].password, "s3cret");
    EXPECT_EQ(now->switches[3].systemName, "core-7") << "the password change keeps the rest";

    // The old password no longer works: the command ends with status 1 and a password error, and
    // the name from the earlier set stays.
    const CtlRun refused = Run(
        {QStringLiteral("set"), Ip(3), QStringLiteral("--name"), QStringLiteral("other")},
        {QStringLiteral("FENWICK_PASSWORD=") + QString::fromStdString(lab.switches[3].password)});
    EXPECT_EQ(refused.exitCode, 1);
    EXPECT_TRUE(refused.err.contains(QStringLiteral("password error")))
        << refused.err.toStdString();
    now = Switches();
    ASSERT_TRUE(now);
    EXPECT_EQ(now->switches[3].systemName, "core-7");
}

TEST_F(CtlInTheLab, UpgradesTwoSwitchesInTurnEachWithTheWholeImage) {
    // 40 * 1024 + 77 = 41037 bytes. Being odd, the image cannot end on a whole block of any
    // power-of-two size.
    const QString image = Image(QStringLiteral("rack.hex"), 40 * 1024 + 77);
    const CtlRun run =
        Run({QStringLiteral("upgrade"), QStringLiteral("--json"), QStringLiteral("--image"), image,
             Ip(0), QString::fromStdString(MacText(lab.switches[1].mac))},
            {QStringLiteral("FENWICK_PASSWORD=admin")});
    EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
    const QJsonArray results = JsonLines(run.out);
    ASSERT_EQ(results.size(), 2);
    for (qsizetype i = 0; i < 2; ++i) {
        const QJsonObject result = results[i].toObject();
        EXPECT_EQ(result[QStringLiteral("result")].toString(), QStringLiteral("ok"))
            << result[QStringLiteral("reason")].toString().toStdString();
        // Results come in the order the devices were named, each carrying its address even when it
        // was named by MAC.
        EXPECT_EQ(result[QStringLiteral("ip")].toString(), Ip(static_cast<std::size_t>(i)));
        // A flashed device takes measurable time; compare this with the 0 seconds of a device
        // named twice.
        EXPECT_GT(result[QStringLiteral("seconds")].toDouble(), 0.0);
    }
    // The switch stored every byte of the image, compared whole.
    EXPECT_EQ(StoredImage(0), Read(image));
    EXPECT_EQ(StoredImage(1), Read(image));
}

TEST_F(CtlInTheLab, EightSwitchesFromStandardInputFourAtATimeEachGetTheWholeImage) {
    ASSERT_GE(lab.switches.size(), 10u);
    // 24 * 1024 + 5 = 24581 bytes.
    const QString image = Image(QStringLiteral("fleet.hex"), 24 * 1024 + 5);
    const std::vector<std::size_t> rack = {0, 1, 2, 5, 6, 7, 8, 9}; // not the loader-mode one
    // The list opens with a comment line and an empty line, and both must be skipped.
    QByteArray list = "# rack 7, top to bottom\n\n";
    for (const std::size_t position : rack) {
        // One by its MAC address, the others by address, one with a comment after it.
        list += (position == 6 ? MacText(lab.switches[position].mac) : IpText(position)) +
                std::string(position == 7 ? "  # the spare\n" : "\n");
    }
    QElapsedTimer wall;
    wall.start();
    // '-' makes the command read its devices from standard input. The write channel is closed
    // after the list so the command sees where it ends.
    QProcess* upgrade =
        Start({QStringLiteral("upgrade"), QStringLiteral("--json"), QStringLiteral("--parallel"),
               QStringLiteral("4"), QStringLiteral("--image"), image, QStringLiteral("-")},
              {QStringLiteral("FENWICK_PASSWORD=admin")});
    upgrade->write(list);
    upgrade->closeWriteChannel();
    // Each device's line is written as it ends: the first comes while the rest still run.
    QString out;
    ASSERT_TRUE(WaitUntil(
        [&] {
            upgrade->waitForReadyRead(50);
            out += QString::fromUtf8(upgrade->readAllStandardOutput());
            return out.contains(u'\n');
        },
        120000))
        << upgrade->readAllStandardError().toStdString();
    // Still running at the first line: each result is written as its device ends, not gathered
    // until exit.
    EXPECT_EQ(upgrade->state(), QProcess::Running) << "the first line came at the end";
    ASSERT_TRUE(upgrade->waitForFinished(240000));
    // The wall time runs from before Start to the command's end.
    const double wallSeconds = static_cast<double>(wall.elapsed()) / 1000.0;
    out += QString::fromUtf8(upgrade->readAllStandardOutput());
    EXPECT_EQ(upgrade->exitCode(), 0) << upgrade->readAllStandardError().toStdString();
    const QJsonArray results = JsonLines(out);
    ASSERT_EQ(results.size(), 8) << out.toStdString();
    QStringList ips;
    // Example: eight devices of 10 s each, run four at a time, take about 20 s of wall time but
    // add up to 80 s, four times as much. Run one at a time, they take at least 80 s, and the
    // check above fails.
    double deviceSeconds = 0;
    for (const QJsonValue& result : results) {
        EXPECT_EQ(result.toObject()[QStringLiteral("result")].toString(), QStringLiteral("ok"))
            << result.toObject()[QStringLiteral("reason")].toString().toStdString();
        ips << result.toObject()[QStringLiteral("ip")].toString();
        deviceSeconds += result.toObject()[QStringLiteral("seconds")].toDouble();
    }
    // Each device's time runs from its own trigger: one at a time they add up to less than the
    // command's, four at a time to nearly four times it.
    EXPECT_GT(deviceSeconds, 2 * wallSeconds) << "the devices did not overlap: " << deviceSeconds
                                              << " s of devices in " << wallSeconds << " s";
    // Results come in the order the devices end, so each address is looked up rather than found by
    // position.
    for (const std::size_t position : rack) {
        EXPECT_TRUE(ips.contains(Ip(position))) << IpText(position);
        EXPECT_EQ(StoredImage(position), Read(image)) << IpText(position);
    }
}

TEST_F(CtlInTheLab, AFailureMidRackStopsTheRestUnlessKeepGoing) {
    // Switch 2 answers the image transfer with an error carrying the text Disk full, until that is
    // turned off at the end.
    Control("tftp-error " + IpText(2) + " 3 Disk full");
    const QString image = Image(QStringLiteral("next.hex"), 20 * 1024);
    // The image switch 1 holds now, to show that a skipped switch receives nothing.
    const QByteArray before = StoredImage(1);
    // The failing switch comes first, so switch 1 is still to come when it fails.
    const QStringList rack = {QStringLiteral("upgrade"),
                              QStringLiteral("--json"),
                              QStringLiteral("--image"),
                              image,
                              Ip(2),
                              Ip(1)};
    const QStringList password = {QStringLiteral("FENWICK_PASSWORD=admin")};

    const CtlRun stopped = Run(rack, password);
    // Without --keep-going, the failure stops the rollout: the rest are reported skipped and the
    // status is 1.
    EXPECT_EQ(stopped.exitCode, 1);
    QJsonArray results = JsonLines(stopped.out);
    ASSERT_EQ(results.size(), 2);
    EXPECT_EQ(results[0].toObject()[QStringLiteral("result")].toString(), QStringLiteral("failed"));
    EXPECT_TRUE(results[0].toObject()[QStringLiteral("reason")].toString().contains(
        QStringLiteral("Disk full")))
        << stopped.out.toStdString();
    EXPECT_EQ(results[1].toObject()[QStringLiteral("result")].toString(),
              QStringLiteral("skipped"));
    EXPECT_EQ(StoredImage(1), before) << "nothing went to the skipped switch";

    const CtlRun kept = Run(rack + QStringList{QStringLiteral("--keep-going")}, password);
    // --keep-going upgrades switch 1 as well, but the status stays 1 because one device failed.
    EXPECT_EQ(kept.exitCode, 1);
    results = JsonLines(kept.out);
    ASSERT_EQ(results.size(), 2);
    EXPECT_EQ(results[0].toObject()[QStringLiteral("result")].toString(), QStringLiteral("failed"));
    EXPECT_EQ(results[1].toObject()[QStringLiteral("result")].toString(), QStringLiteral("ok"))
        << kept.err.toStdString();
    EXPECT_EQ(StoredImage(1), Read(image));
    Control("tftp-error " + IpText(2) + " off");
}

TEST_F(CtlInTheLab, WatchPrintsEachTrapOfTheMonitorListAsJsonAndLogsIt) {
    // Only switch 0 is in the monitor list.
    ASSERT_TRUE(WriteMonitorList(0));
    QProcess* watch = Start({QStringLiteral("--json"), QStringLiteral("watch")});
    ASSERT_TRUE(WaitUntilWatching(*watch));
    // Switch 1's trap is sent first. Had it been printed, its line would come first, and the
    // single-line check below would catch it.
    Control("trap " + IpText(1) + " not monitored");
    Control("trap " + IpText(0) + " port 3 link up");
    QString out;
    // A newline arriving while the command still runs shows that each trap is written out as it
    // comes.
    ASSERT_TRUE(WaitUntil([&] {
        watch->waitForReadyRead(50);
        out += QString::fromUtf8(watch->readAllStandardOutput());
        return out.contains(u'\n');
    })) << "the line came only at the end, or never";
    // SIGTERM must end watch normally with status 0, not kill it.
    kill(static_cast<pid_t>(watch->processId()), SIGTERM);
    ASSERT_TRUE(watch->waitForFinished(10000));
    EXPECT_EQ(watch->exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(watch->exitCode(), 0);
    out += QString::fromUtf8(watch->readAllStandardOutput());

    const QStringList lines = out.split(u'\n', Qt::SkipEmptyParts);
    // One line only, so the trap from the switch outside the list was dropped.
    ASSERT_EQ(lines.size(), 1) << out.toStdString();
    const QJsonObject trap = QJsonDocument::fromJson(lines[0].toUtf8()).object();
    EXPECT_EQ(trap[QStringLiteral("ip")].toString(), Ip(0));
    EXPECT_EQ(trap[QStringLiteral("event")].toString(), QStringLiteral("port 3 link up"));
    // The test runs five and a half hours east of UTC (see lab_test_main.cpp).
    EXPECT_TRUE(QRegularExpression(QStringLiteral(R"(^\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d\+05:30$)"))
                    .match(trap[QStringLiteral("time")].toString())
                    .hasMatch())
        << trap[QStringLiteral("time")].toString().toStdString();
    // Each trap is also appended to syslog.log in the config dir, after the device's address and
    // Trap :, with the line ending in CR LF.
    const QByteArray log = Read(ConfigFolder() + QStringLiteral("/syslog.log"));
    EXPECT_TRUE(log.endsWith(QByteArray(" ") + IpText(0).c_str() + " Trap :port 3 link up\r\n"))
        << log.toStdString();
    // The unmonitored trap is not logged either.
    EXPECT_FALSE(log.contains("not monitored"));
}

TEST_F(CtlInTheLab, WatchWithSyslogSendsEachTrapToTheJournalWithTheDevicesAddress) {
    ASSERT_TRUE(WriteMonitorList(0));
    const QTemporaryDir journalFolder;
    ASSERT_TRUE(journalFolder.isValid());
    // Start mounts journalFolder as /run/systemd/journal inside the command's namespace. This
    // socket is therefore what the command sees at /run/systemd/journal/socket, the journal's
    // native socket.
    const std::string socketPath = (journalFolder.path() + QStringLiteral("/socket")).toStdString();
    const FileDescriptor journal(socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC, 0));
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    ASSERT_LT(socketPath.size(), sizeof address.sun_path);
    socketPath.copy(address.sun_path, socketPath.size());
    ASSERT_EQ(bind(journal.Get(), reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);

    QProcess* watch = Start({QStringLiteral("watch"), QStringLiteral("--syslog")}, {}, nullptr,
                            journalFolder.path());
    ASSERT_TRUE(WaitUntilWatching(*watch));
    Control("trap " + IpText(1) + " not monitored");
    Control("trap " + IpText(0) + " port 5 link down");
    // 4096 bytes for the datagram; once one arrives, the string is cut to its size.
    std::string entry(4096, '\0');
    ASSERT_TRUE(WaitUntil([&] {
        const ssize_t size = recv(journal.Get(), entry.data(), entry.size(), MSG_DONTWAIT);
        if (size > 0) {
            entry.resize(static_cast<std::size_t>(size));
        }
        return size > 0;
    })) << "no entry reached the journal";
    kill(static_cast<pid_t>(watch->processId()), SIGTERM);
    ASSERT_TRUE(watch->waitForFinished(10000));
    EXPECT_EQ(watch->exitCode(), 0);
    // --syslog changes nothing in the printed line.
    EXPECT_TRUE(
        QString::fromUtf8(watch->readAllStandardOutput())
            .endsWith(QString::fromStdString(" " + IpText(0) + " Trap :port 5 link down\n")))
        << "the printed line as without --syslog";

    // Each field is looked for together with its line end, so a value followed by more text on the
    // same line does not match.
    for (const std::string& field :
         {"MESSAGE=" + IpText(0) + " Trap :port 5 link down\n",
          "FENWICK_DEVICE_IP=" + IpText(0) + "\n", std::string("SYSLOG_IDENTIFIER=fenwickctl\n"),
          std::string("PRIORITY=5\n")}) {
        EXPECT_NE(entry.find(field), std::string::npos) << field << " not in " << entry;
    }
    // No second datagram: watch has already ended, and switch 1's trap produced no entry.
    EXPECT_EQ(recv(journal.Get(), entry.data(), entry.size(), MSG_DONTWAIT), -1)
        << "an entry for the device outside the monitor list";
}

// check as a monitoring system runs it, one case for each of its exit statuses.
TEST_F(CtlInTheLab, CheckGivesEachMonitoringStatus) {
    // The loader-mode switch is found in the settings rather than assumed to be at position 4.
    std::size_t loader = 0;
    while (loader < lab.switches.size() && !lab.switches[loader].loader) {
        ++loader;
    }
    ASSERT_LT(loader, lab.switches.size()) << "the lab has a switch in loader mode";
    // A folder that is never created, used as a config dir that has no define.ecf.
    const QString empty = folder.path() + QStringLiteral("/nothing");
    struct Case {
        const char* what;
        QStringList arguments;
        int exitCode;
        const char* starts;
    };
    // One case for each status from 0 to 3. Status 3 comes from two causes: a missing definition
    // file and a bad option value.
    const Case cases[] = {
        {"answers its poll", {QStringLiteral("check"), Ip(0)}, 0, "FENWICK OK - "},
        {"in loader mode",
         {QStringLiteral("check"), QString::fromStdString(MacText(lab.switches[loader].mac))},
         1,
         "FENWICK WARNING - "},
        {"nothing there",
         {QStringLiteral("check"), QStringLiteral("10.77.1.250"), QStringLiteral("--wait"),
          QStringLiteral("1")},
         2,
         "FENWICK CRITICAL - 10.77.1.250 did not answer within 1 s"},
        {"no define.ecf",
         {QStringLiteral("--config-dir"), empty, QStringLiteral("check"), Ip(0)},
         3,
         "FENWICK UNKNOWN - no define.ecf in"},
        {"a mistake",
         {QStringLiteral("check"), QStringLiteral("--warning"), QStringLiteral("x"), Ip(0)},
         3,
         "FENWICK UNKNOWN - --warning takes whole milliseconds"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const CtlRun run = Run(c.arguments);
        EXPECT_EQ(run.exitCode, c.exitCode) << run.err.toStdString();
        EXPECT_TRUE(run.out.startsWith(QString::fromLatin1(c.starts))) << run.out.toStdString();
        // Exactly one line of output, whatever the status.
        EXPECT_EQ(run.out.count(u'\n'), 1) << run.out.toStdString();
        // Response time data follows only when the device answered, that is, for statuses 0 and 1.
        EXPECT_EQ(run.out.contains(QStringLiteral(" | rtt=")), c.exitCode < 2)
            << run.out.toStdString();
    }
}

TEST_F(CtlInTheLab, ASlowSwitchIsFoundWithinTheWaitGivenAndAnsweredWithinTheTimeout) {
    // Switch 1 is made slow below, and the guard restores its settings as SetUp found them.
    const sim::SwitchSettings& slow = lab.switches[1];
    const QString password =
        QStringLiteral("FENWICK_PASSWORD=") + QString::fromStdString(slow.password);
    // However the test ends, the tests after it find the switch as it was, with no late answer
    // of it still to come.
    const auto restored = qScopeGuard([&] {
        // Runs however the test ends. The delay goes back to the settings' value, every held
        // answer is drained, and the name and location that the cases changed are set back. The
        // whole switch is then compared with the snapshot.
        Control("answer-delay " + IpText(1) + " " + std::to_string(slow.answerDelayMs));
        EXPECT_TRUE(WaitUntilAnswered(1)) << "the slow switch kept an answer back";
        const CtlRun back =
            Run({QStringLiteral("set"), Ip(1), QStringLiteral("--name"),
                 QString::fromStdString(slow.systemName), QStringLiteral("--location"),
                 QString::fromStdString(slow.location)},
                {password});
        EXPECT_EQ(back.exitCode, 0) << back.err.toStdString();
        const std::optional<sim::NetworkSettings> now = Switches();
        EXPECT_TRUE(now && now->switches[1] == slow) << "the switch was not restored";
    });
    // Every answer of switch 1 is now held back 2500 ms.
    Control("answer-delay " + IpText(1) + " 2500");
    struct Case {
        const char* what;
        QStringList arguments;
        int exitCode;
        const char* says;
    };
    // With the default wait, show gives up before the 2.5 s answer arrives; with --wait 4, it
    // finds the switch. --timeout 1 bounds the wait for the set's own answer, which is still held
    // back at 1 s. check with a 1000 ms warning threshold sees a response time of about 2.5 s and
    // warns.
    const Case cases[] = {
        {"show within the default wait", {QStringLiteral("show"), Ip(1)}, 1, "did not answer"},
        {"show --wait 4",
         {QStringLiteral("show"), Ip(1), QStringLiteral("--wait"), QStringLiteral("4")},
         0,
         ""},
        {"set --wait 4",
         {QStringLiteral("set"), Ip(1), QStringLiteral("--name"), QStringLiteral("slow-1"),
          QStringLiteral("--wait"), QStringLiteral("4")},
         0,
         "took the setting"},
        {"set --wait 4 --timeout 1",
         {QStringLiteral("set"), Ip(1), QStringLiteral("--location"), QStringLiteral("late"),
          QStringLiteral("--wait"), QStringLiteral("4"), QStringLiteral("--timeout"),
          QStringLiteral("1")},
         1,
         "did not answer the set request within 1 s"},
        {"check slower than --warning",
         {QStringLiteral("check"), Ip(1), QStringLiteral("--wait"), QStringLiteral("4"),
          QStringLiteral("--warning"), QStringLiteral("1000")},
         1,
         ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const CtlRun run = Run(c.arguments, {password});
        if (c.arguments.contains(QStringLiteral("--timeout"))) {
            // Gave up 1 s after the set, its answer due 2.5 s after it: still held back.
            EXPECT_GT(HeldAnswers(1), 0) << "the wait below would have nothing to wait for";
        }
        // Every held answer must have arrived before the next case runs.
        ASSERT_TRUE(WaitUntilAnswered(1)) << "a late answer could reach the next case";
        EXPECT_EQ(run.exitCode, c.exitCode) << run.err.toStdString();
        EXPECT_TRUE(run.err.contains(QString::fromLatin1(c.says))) << run.err.toStdString();
        // A show that succeeds prints the switch's MAC.
        if (c.arguments.front() == QStringLiteral("show") && c.exitCode == 0) {
            EXPECT_TRUE(run.out.contains(QString::fromStdString(MacText(lab.switches[1].mac))))
                << run.out.toStdString();
        }
    }
    const std::optional<sim::NetworkSettings> now = Switches();
    ASSERT_TRUE(now);
    EXPECT_EQ(now->switches[1].systemName, "slow-1");
    // Even the set that was given up on after 1 s was applied by the switch.
    EXPECT_EQ(now->switches[1].location, "late") << "a slow switch still takes what it is sent";
}

TEST_F(CtlInTheLab, BadInputEndsWithItsStatusAndChangesNothing) {
    // The agents' port, where every request goes.
    const auto agentPort = static_cast<std::uint16_t>(lab.basePort + 2);
    // A folder that is never created, for the case without a definition file.
    const QString empty = folder.path() + QStringLiteral("/empty");
    const QString password = QStringLiteral("FENWICK_PASSWORD=admin");
    struct Case {
        const char* what;
        QStringList arguments;
        QStringList environment;
        int exitCode;
        const char* said;
        bool sendsDiscovery; // the mistake shows only once the device is found
    };
    const Case cases[] = {
        {"bad MAC",
         {QStringLiteral("show"), QStringLiteral("00:11:22:33:44")},
         {},
         2,
         "neither a MAC",
         false},
        {"bad address",
         {QStringLiteral("set"), Ip(3), QStringLiteral("--ip"), QStringLiteral("10.77.1.300")},
         {password},
         2,
         "is not a dotted",
         false},
        {"unknown option",
         {QStringLiteral("discover"), QStringLiteral("--colour")},
         {},
         2,
         "'colour'",
         false},
        {"missing password",
         {QStringLiteral("set"), Ip(3), QStringLiteral("--name"), QStringLiteral("x")},
         {},
         2,
         "no password",
         false},
        {"device in loader mode",
         {QStringLiteral("set"), Ip(4), QStringLiteral("--name"), QStringLiteral("x")},
         {password},
         1,
         "is in loader mode",
         true},
        {"name too long",
         {QStringLiteral("set"), Ip(3), QStringLiteral("--name"), QString(21, u'n')},
         {password},
         2,
         "--name is longer than 20 characters",
         true},
        {"no definition file",
         {QStringLiteral("--config-dir"), empty, QStringLiteral("discover")},
         {},
         3,
         "no define.ecf in",
         false},
    };
    const std::optional<sim::NetworkSettings> before = Switches();
    ASSERT_TRUE(before);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh capture on the first link listed in FENWICK_LAB_MANAGER_LINKS for each case, so
        // only this run's datagrams are counted.
        LinkCapture capture(
            qEnvironmentVariable("FENWICK_LAB_MANAGER_LINKS").section(u' ', 0, 0).toStdString());
        ASSERT_TRUE(capture.IsOpen());
        const CtlRun run = Run(c.arguments, c.environment);
        EXPECT_EQ(run.exitCode, c.exitCode) << run.err.toStdString();
        EXPECT_TRUE(run.err.contains(QLatin1String(c.said))) << run.err.toStdString();
        EXPECT_TRUE(run.out.isEmpty()) << run.out.toStdString();
        const std::size_t sent = capture.Take(agentPort).size();
        // A discovery counts as one datagram to the agents' port, so any further request would
        // raise the count.
        EXPECT_EQ(sent, c.sendsDiscovery ? 1u : 0u) << "datagrams to the agents";
    }
    const std::optional<sim::NetworkSettings> after = Switches();
    ASSERT_TRUE(after);
    // After all the cases, no switch has changed.
    EXPECT_EQ(after->switches, before->switches);

    // A port held by another program (fenwick itself, most likely).
    const int holder = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    // The socket is bound to basePort on every local address, since sin_addr is left zero, while
    // the command runs, and closed right after.
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(lab.basePort);
    ASSERT_EQ(bind(holder, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
    const CtlRun held = Run({QStringLiteral("discover")});
    close(holder);
    // A port taken by another program gives status 3, with text naming who may hold it.
    EXPECT_EQ(held.exitCode, 3);
    EXPECT_TRUE(held.err.contains(
        QStringLiteral("the Fenwick window or another fenwickctl watch may hold them")))
        << held.err.toStdString();
}

TEST_F(CtlInTheLab, CtrlCStopsARolloutAndStillSaysWhatBecameOfEachDevice) {
    // 16 * 1024 = 16384 bytes, the total that the reason below must name.
    const QString image = Image(QStringLiteral("stopped.hex"), 16 * 1024);
    const QByteArray before = StoredImage(1);
    // So that the transfer is still going at the stop.
    Control("loss " + IpText(0) + " 30 1");
    // Loss is turned off however the test ends.
    const auto lossless = qScopeGuard([this] { Control("loss " + IpText(0) + " 0"); });
    // The command's standard error goes to this terminal, so it draws its progress bar there.
    TerminalStderr terminal;
    ASSERT_TRUE(terminal.IsOpen());
    QProcess* upgrade = Start({QStringLiteral("upgrade"), QStringLiteral("--json"),
                               QStringLiteral("--image"), image, Ip(0), Ip(1)},
                              {QStringLiteral("FENWICK_PASSWORD=admin")}, &terminal);
    upgrade->closeWriteChannel();
    // Into the first device's transfer: its progress bar, drawn on a terminal, shows bytes sent.
    const QRegularExpression sending(QStringLiteral(R"(\] +\d+% [1-9]\d*/\d+ bytes)"));
    // Matches a progress line with a non-zero byte count, meaning at least one byte of the first
    // device has gone.
    ASSERT_TRUE(WaitUntil(
        [&] { return QString::fromLocal8Bit(terminal.Written()).contains(sending); }, 60000))
        << "no progress: " << terminal.Written().toStdString();
    // SIGINT, as Ctrl+C at a terminal sends.
    kill(static_cast<pid_t>(upgrade->processId()), SIGINT);
    ASSERT_TRUE(upgrade->waitForFinished(10000)) << "Ctrl+C did not stop it";
    // NormalExit with status 1 means the command caught the signal and ended itself.
    EXPECT_EQ(upgrade->exitStatus(), QProcess::NormalExit) << "it died instead of ending";
    EXPECT_EQ(upgrade->exitCode(), 1);
    const QJsonArray results = JsonLines(QString::fromUtf8(upgrade->readAllStandardOutput()));
    ASSERT_EQ(results.size(), 2);
    EXPECT_EQ(results[0].toObject()[QStringLiteral("result")].toString(),
              QStringLiteral("interrupted"));
    const QString reason = results[0].toObject()[QStringLiteral("reason")].toString();
    // The reason states how many of the 16384 bytes went, at least one.
    EXPECT_TRUE(
        QRegularExpression(
            QStringLiteral(R"(^interrupted while sending \([1-9]\d* of 16384 bytes sent\)$)"))
            .match(reason)
            .hasMatch())
        << reason.toStdString();
    // Switch 1 was not reached before the stop, so it is skipped.
    EXPECT_EQ(results[1].toObject()[QStringLiteral("result")].toString(),
              QStringLiteral("skipped"));
    EXPECT_EQ(StoredImage(1), before) << "nothing went to the device after the stop";
    // Up to 30 s for switch 0 to leave its restart before the next test.
    EXPECT_TRUE(WaitUntilBack(0));
}

TEST_F(CtlInTheLab, MistakesInTheCommandOrItsImageAreRefusedWithNothingSent) {
    const auto agentPort = static_cast<std::uint16_t>(lab.basePort + 2);
    // An image of 0 bytes.
    const QString empty = Image(QStringLiteral("empty.hex"), 0);
    const QString huge = folder.path() + QStringLiteral("/huge.hex");
    QFile sparse(huge);
    // qint64{64} << 20 is 67108864 bytes, or 64 MiB. resize extends the new file to that length
    // without writing any data.
    ASSERT_TRUE(sparse.open(QIODevice::WriteOnly) && sparse.resize(qint64{64} << 20));
    sparse.close();
    struct Case {
        const char* what;
        QStringList arguments;
        const char* said;
    };
    // Each mistake is found before any datagram goes out, giving status 2 and no output. u'0' +
    // Ip(3) puts a zero before the address's first number, so 10.x becomes 010.x.
    const Case cases[] = {
        {"a set that sets nothing", {QStringLiteral("set"), Ip(3)}, "set needs at least one of"},
        {"a device with a leading zero", {QStringLiteral("show"), u'0' + Ip(3)}, "neither a MAC"},
        {"an address with a leading zero",
         {QStringLiteral("set"), Ip(3), QStringLiteral("--gateway"), QStringLiteral("010.0.0.1")},
         "is not a dotted"},
        {"an empty image",
         {QStringLiteral("upgrade"), QStringLiteral("--image"), empty, Ip(0)},
         "it is empty"},
        {"a folder as the image",
         {QStringLiteral("upgrade"), QStringLiteral("--image"), folder.path(), Ip(0)},
         "not a regular file"},
        {"an image too large",
         {QStringLiteral("upgrade"), QStringLiteral("--image"), huge, Ip(0)},
         "larger than"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        LinkCapture capture(
            qEnvironmentVariable("FENWICK_LAB_MANAGER_LINKS").section(u' ', 0, 0).toStdString());
        ASSERT_TRUE(capture.IsOpen());
        const CtlRun run = Run(c.arguments, {QStringLiteral("FENWICK_PASSWORD=admin")});
        EXPECT_EQ(run.exitCode, 2) << run.err.toStdString();
        EXPECT_TRUE(run.err.contains(QLatin1String(c.said))) << run.err.toStdString();
        EXPECT_TRUE(run.out.isEmpty()) << run.out.toStdString();
        // Not even a discovery reached the agents' port.
        EXPECT_TRUE(capture.Take(agentPort).empty()) << "a datagram went to the agents";
    }
}

TEST_F(CtlInTheLab, ASwitchNamedTwiceIsUpgradedOnce) {
    const QString image = Image(QStringLiteral("once.hex"), 8 * 1024);
    // The same switch named twice, once by address and once by MAC.
    const CtlRun run =
        Run({QStringLiteral("upgrade"), QStringLiteral("--json"), QStringLiteral("--image"), image,
             Ip(0), QString::fromStdString(MacText(lab.switches[0].mac))},
            {QStringLiteral("FENWICK_PASSWORD=admin")});
    EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
    const QJsonArray results = JsonLines(run.out);
    ASSERT_EQ(results.size(), 2);
    EXPECT_EQ(results[0].toObject()[QStringLiteral("result")].toString(), QStringLiteral("ok"));
    const QJsonObject twice = results[1].toObject();
    // The second naming still counts as ok, with a reason naming the first and 0 seconds, because
    // nothing was sent to the switch again.
    EXPECT_EQ(twice[QStringLiteral("result")].toString(), QStringLiteral("ok"));
    EXPECT_EQ(twice[QStringLiteral("reason")].toString(),
              QStringLiteral("the same device as %1, which is not upgraded twice").arg(Ip(0)));
    EXPECT_EQ(twice[QStringLiteral("seconds")].toDouble(), 0.0) << "it was flashed again";
    EXPECT_EQ(StoredImage(0), Read(image));
}

TEST_F(CtlInTheLab, AnImageChangedDuringTheRolloutFailsTheDevicesStillToCome) {
    const auto agentPort = static_cast<std::uint16_t>(lab.basePort + 2);
    const QString image = Image(QStringLiteral("changing.hex"), 8 * 1024);
    // What both switches hold before the run, to show that neither takes the changed image.
    const QByteArray before0 = StoredImage(0);
    const QByteArray before1 = StoredImage(1);
    LinkCapture capture(
        qEnvironmentVariable("FENWICK_LAB_MANAGER_LINKS").section(u' ', 0, 0).toStdString());
    ASSERT_TRUE(capture.IsOpen());
    QProcess* upgrade =
        Start({QStringLiteral("upgrade"), QStringLiteral("--json"), QStringLiteral("--keep-going"),
               QStringLiteral("--image"), image, Ip(0), Ip(1)},
              {QStringLiteral("FENWICK_PASSWORD=admin")});
    upgrade->closeWriteChannel();
    // A discovery on the wire means the command has passed its image checks at the first size; an
    // empty image, for one, is refused before any discovery goes out.
    ASSERT_FALSE(capture.Take(agentPort, 10000).empty()) << "no discovery went out";
    // The file grows while the command still waits for the discovery's answers.
    QFile file(image);
    // Four bytes are appended, so the file is now 8196 bytes instead of 8192.
    ASSERT_TRUE(file.open(QIODevice::Append) && file.write("more") == 4);
    file.close();
    ASSERT_TRUE(upgrade->waitForFinished(120000));
    EXPECT_EQ(upgrade->exitCode(), 1);
    const QJsonArray results = JsonLines(QString::fromUtf8(upgrade->readAllStandardOutput()));
    ASSERT_EQ(results.size(), 2);
    // With --keep-going, both devices are tried and both fail on the changed size.
    for (const QJsonValue& result : results) {
        EXPECT_EQ(result.toObject()[QStringLiteral("result")].toString(), QStringLiteral("failed"));
        EXPECT_TRUE(result.toObject()[QStringLiteral("reason")].toString().contains(
            QStringLiteral("changed size")))
            << result.toObject()[QStringLiteral("reason")].toString().toStdString();
    }
    EXPECT_EQ(StoredImage(0), before0);
    EXPECT_EQ(StoredImage(1), before1);
}

TEST_F(CtlInTheLab, ASwitchsErrorTextReachesTheTerminalWithoutItsEscapes) {
    // ESC ]0;owned BEL is a window title sequence, and ESC [2J clears the screen.
    const std::string hostile = "Disk\x1b]0;owned\x07 full\x1b[2J";
    Control("tftp-error " + IpText(2) + " 3 " + hostile);
    const QString image = Image(QStringLiteral("escapes.hex"), 4 * 1024);
    const QStringList upgrade = {QStringLiteral("upgrade"), QStringLiteral("--image"), image,
                                 Ip(2)};
    const QStringList password = {QStringLiteral("FENWICK_PASSWORD=admin")};

    const CtlRun shown = Run(upgrade, password);
    EXPECT_EQ(shown.exitCode, 1);
    for (const QString& output : {shown.out, shown.err}) {
        // On both streams, ESC and BEL each become a blank. The BEL after owned plus the space
        // before full therefore leave two blanks: Disk ]0;owned  full [2J.
        EXPECT_TRUE(output.contains(QStringLiteral("Disk ]0;owned  full [2J")))
            << output.toStdString();
        EXPECT_FALSE(output.contains(u'\x1b') || output.contains(u'\x07')) << output.toStdString();
    }
    const CtlRun json = Run(QStringList{QStringLiteral("--json")} + upgrade, password);
    // Parsed back from JSON, the reason holds the exact text, escapes included.
    EXPECT_TRUE(JsonLines(json.out)[0].toObject()[QStringLiteral("reason")].toString().contains(
        QString::fromStdString(hostile)))
        << "JSON carries the exact text";
    Control("tftp-error " + IpText(2) + " off");
}

TEST_F(CtlInTheLab, MonitorAddListAndRemoveKeepTheListThatWatchReads) {
    const QString mac0 = QString::fromStdString(MacText(lab.switches[0].mac));
    // Adds switch 0 by MAC and switch 1 by address; the list then shows both with their address
    // and MAC.
    const CtlRun added = Run({QStringLiteral("monitor"), QStringLiteral("add"), mac0, Ip(1)});
    EXPECT_EQ(added.exitCode, 0) << added.err.toStdString();

    // --wait 3 gives the switches time to answer a poll, so alive is true for both.
    const CtlRun listed =
        Run({QStringLiteral("--json"), QStringLiteral("monitor"), QStringLiteral("list"),
             QStringLiteral("--wait"), QStringLiteral("3")});
    EXPECT_EQ(listed.exitCode, 0) << listed.err.toStdString();
    const QJsonArray entries = JsonArray(listed.out);
    ASSERT_EQ(entries.size(), 2) << listed.out.toStdString();
    // Entries come in the order they were added.
    for (std::size_t position : {0u, 1u}) {
        const QJsonObject entry = entries[static_cast<qsizetype>(position)].toObject();
        EXPECT_EQ(entry[QStringLiteral("ip")].toString(), Ip(position));
        EXPECT_EQ(entry[QStringLiteral("mac")].toString(),
                  QString::fromStdString(MacText(lab.switches[position].mac)));
        EXPECT_EQ(entry[QStringLiteral("alive")], QJsonValue(true)) << "it answered its poll";
    }

    const CtlRun removed = Run({QStringLiteral("monitor"), QStringLiteral("remove"), Ip(0)});
    EXPECT_EQ(removed.exitCode, 0) << removed.err.toStdString();
    const QByteArray file = Read(ConfigFolder() + QStringLiteral("/monitor.cfg"));
    // Decoded back with DecodeMonitorFile, the file must hold switch 1 alone, with the three
    // fields that WriteMonitorList also writes.
    const std::optional<std::vector<DeviceRecord>> records = DecodeMonitorFile(std::span(
        reinterpret_cast<const std::uint8_t*>(file.data()), static_cast<std::size_t>(file.size())));
    ASSERT_TRUE(records && records->size() == 1) << "the window's loader reads one entry";
    EXPECT_EQ(FieldText(records->front().IpText), IpText(1));
    EXPECT_EQ(FieldText(records->front().MacText), MacText(lab.switches[1].mac));
    EXPECT_EQ(records->front().IpAddress, lab.switches[1].ip);
}

// Last: it leaves a switch restarting and the manager's link without its route.
TEST_F(CtlInTheLab, AnUpgradeNotConfirmedFailsAndNeverHangs) {
    // 8 * 1024 = 8192 bytes.
    const QString image = Image(QStringLiteral("late.hex"), 8 * 1024);
    const QStringList password = {QStringLiteral("FENWICK_PASSWORD=admin")};

    // Switch 1 now takes 60 s to come back after an image, and the command reports that it did not
    // come back.
    Control("restart-delay " + IpText(1) + " 60");
    const CtlRun late = Run({QStringLiteral("upgrade"), QStringLiteral("--json"),
                             QStringLiteral("--image"), image, Ip(1)},
                            password);
    EXPECT_EQ(late.exitCode, 1);
    QJsonArray results = JsonLines(late.out);
    ASSERT_EQ(results.size(), 1);
    EXPECT_EQ(results[0].toObject()[QStringLiteral("reason")].toString(),
              QStringLiteral("the device did not come back"));
    EXPECT_EQ(StoredImage(1), Read(image)) << "the transfer itself went through";

    // The link goes down once the image is in: the confirmation's discovery cannot go out, no
    // result box ever comes, and the command must still end.
    const std::string link =
        qEnvironmentVariable("FENWICK_LAB_MANAGER_LINKS").section(u' ', 0, 0).toStdString();
    // What switch 0 holds before this run. It is compared with the image at the end to show that
    // the loop's match came from this run.
    const QByteArray before = StoredImage(0);
    QProcess* upgrade = Start({QStringLiteral("upgrade"), QStringLiteral("--json"),
                               QStringLiteral("--image"), image, Ip(0)},
                              password);
    upgrade->closeWriteChannel();
    ASSERT_TRUE(WaitUntil(
        [&] {
            QThread::msleep(250); // each look that finds no image yet is a line of the switches'
            // The loop ends when switch 0 holds the whole new image, which is the moment to cut
            // the link.
            return StoredImage(0) == Read(image);
        },
        30000))
        << "the image never arrived";
    // Changing the link needs the right to do so; the link name comes from
    // FENWICK_LAB_MANAGER_LINKS.
    ASSERT_EQ(std::system(("ip link set dev " + link + " down").c_str()), 0);
    const bool ended = upgrade->waitForFinished(40000);
    // The link is brought back up before the result is asserted, so a command that hangs does not
    // leave it down.
    EXPECT_EQ(std::system(("ip link set dev " + link + " up").c_str()), 0);
    ASSERT_TRUE(ended) << "the command waited for a result that could not come";
    EXPECT_EQ(upgrade->exitCode(), 1);
    results = JsonLines(QString::fromUtf8(upgrade->readAllStandardOutput()));
    ASSERT_EQ(results.size(), 1);
    EXPECT_EQ(results[0].toObject()[QStringLiteral("result")].toString(), QStringLiteral("failed"));
    // before differed from the image, so the match in the loop above was made by this run's
    // transfer.
    EXPECT_NE(before, Read(image));
}

} // namespace
} // namespace fenwick::testing
