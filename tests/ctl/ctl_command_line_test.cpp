// fenwickctl's command line: what each command takes, options on either side of the command,
// and every mistake refused (exit 2) before anything is built.
#include "ctl/ctl_command_line.h"

#include <QRegularExpression>
#include <gtest/gtest.h>

namespace fenwick::ctl {
namespace {

// Splits on single spaces and drops empty parts, so an empty line reads as no arguments at all
// (the "no command" case below) and no argument in these tests can hold a space.
CtlCommandLine Read(const QString& line) {
    return ReadCtlCommandLine(line.split(u' ', Qt::SkipEmptyParts));
}

TEST(CtlCommandLine, ReadsEachCommandWithItsOptionsOnEitherSide) {
    // --json before the command and --wait after it land in the same fields, so where an option
    // stands relative to the command does not matter.
    const CtlCommandLine discover = Read(QStringLiteral("--json discover --wait 5"));
    ASSERT_EQ(discover.outcome, CtlCommandLine::Outcome::Run) << discover.message.toStdString();
    EXPECT_EQ(discover.command, Command::Discover);
    EXPECT_TRUE(discover.json);
    EXPECT_EQ(discover.waitSeconds, 5);

    // --name=core-2 shows that an option's value may follow an equals sign as well as come as the
    // next word.
    const CtlCommandLine set = Read(QStringLiteral(
        "set 00:0a:5b:1c:2d:3e --ip 10.77.1.9 --config-dir /tmp/x --name=core-2 --json"));
    ASSERT_EQ(set.outcome, CtlCommandLine::Outcome::Run) << set.message.toStdString();
    EXPECT_EQ(set.command, Command::Set);
    EXPECT_EQ(set.devices, QStringList{QStringLiteral("00:0a:5b:1c:2d:3e")});
    EXPECT_EQ(set.ip, QStringLiteral("10.77.1.9"));
    EXPECT_EQ(set.name, QStringLiteral("core-2"));
    EXPECT_FALSE(set.mask.has_value()) << "a value not given stays as the device has it";
    EXPECT_EQ(set.configFolder, QStringLiteral("/tmp/x"));
    EXPECT_TRUE(set.json);

    // Devices and options interleave: the two addresses between --image and --keep-going both end
    // up in devices.
    const CtlCommandLine upgrade = Read(QStringLiteral(
        "upgrade --image fw.hex 10.77.1.1 10.77.1.2 --keep-going --password-file pw"));
    ASSERT_EQ(upgrade.outcome, CtlCommandLine::Outcome::Run) << upgrade.message.toStdString();
    EXPECT_EQ(upgrade.image, QStringLiteral("fw.hex"));
    EXPECT_EQ(upgrade.devices.size(), 2);
    EXPECT_TRUE(upgrade.keepGoing);
    EXPECT_EQ(upgrade.passwordFile, QStringLiteral("pw"));

    // watch reads with no device and no option at all.
    EXPECT_EQ(Read(QStringLiteral("watch")).command, Command::Watch);
    EXPECT_FALSE(Read(QStringLiteral("watch")).syslog) << "the system log only when asked";
    // --syslog is read wherever it stands: among the options before the command, after it, and
    // next to --json in either order.
    for (const char* line : {"watch --syslog", "--syslog --json watch", "watch --json --syslog"}) {
        const CtlCommandLine read = Read(QString::fromLatin1(line));
        ASSERT_EQ(read.outcome, CtlCommandLine::Outcome::Run) << line;
        EXPECT_EQ(read.command, Command::Watch) << line;
        EXPECT_TRUE(read.syslog) << line;
    }
    // With no --wait a discovery waits 2 s, and with no --timeout a reply is awaited 5 s; the
    // command tests measure these as 2000 and 5000 ms of manual time.
    EXPECT_EQ(Read(QStringLiteral("discover")).waitSeconds, 2);
    EXPECT_EQ(Read(QStringLiteral("password 10.77.1.1")).replySeconds, 5);
    // --terse reads together with --fields; the chosen fields compare as a whole ReportFields
    // value, not as text.
    const CtlCommandLine terse = Read(QStringLiteral("show --terse --fields ip,mac 10.77.1.1"));
    ASSERT_EQ(terse.outcome, CtlCommandLine::Outcome::Run) << terse.message.toStdString();
    EXPECT_TRUE(terse.terse);
    EXPECT_EQ(terse.fields, (ReportFields{1, 0}));
    // Every command that finds a device waits as long as it is told.
    for (const char* line : {"show 10.77.1.1 --wait 7", "upgrade --image f 10.77.1.1 --wait 7",
                             "set 10.77.1.1 --name n --wait 7 --timeout 9",
                             "password --timeout 9 10.77.1.1 --wait 7"}) {
        const CtlCommandLine read = Read(QString::fromLatin1(line));
        ASSERT_EQ(read.outcome, CtlCommandLine::Outcome::Run) << line;
        EXPECT_EQ(read.waitSeconds, 7) << line;
        EXPECT_EQ(read.replySeconds,
                  read.command == Command::Show || read.command == Command::Upgrade ? 5 : 9)
            << line;
    }
}

// monitor is read as two words, and list, add or remove chooses one of three distinct commands.
TEST(CtlCommandLine, ReadsTheMonitorCommandsAsTwoWords) {
    struct Case {
        const char* line;
        Command command;
        QStringList devices;
        ReportFields fields;
    };
    // Empty devices and fields are what reading gives when none are named; list takes no DEVICE,
    // while add and remove take one or more, kept in the order given.
    const Case cases[] = {
        {"monitor list", Command::MonitorList, {}, {}},
        {"--json monitor list --fields alive,ip --wait 4", Command::MonitorList, {}, {10, 1}},
        {"monitor add 10.77.1.1 00:0a:5b:1c:2d:3e --wait 4",
         Command::MonitorAdd,
         {QStringLiteral("10.77.1.1"), QStringLiteral("00:0a:5b:1c:2d:3e")},
         {}},
        {"monitor remove 10.77.1.1", Command::MonitorRemove, {QStringLiteral("10.77.1.1")}, {}},
    };
    for (const Case& c : cases) {
        const CtlCommandLine read = Read(QString::fromLatin1(c.line));
        ASSERT_EQ(read.outcome, CtlCommandLine::Outcome::Run)
            << c.line << read.message.toStdString();
        EXPECT_EQ(read.command, c.command) << c.line;
        EXPECT_EQ(read.devices, c.devices) << c.line;
        EXPECT_EQ(read.fields, c.fields) << c.line;
    }
    // monitor --help alone gives all three usage lines, while monitor add --help gives only add's,
    // so "remove" must not appear in it.
    const QString help = Read(QStringLiteral("monitor --help")).message;
    for (const char* usage :
         {"monitor list [--wait SECONDS]", "monitor add [--wait SECONDS] DEVICE...",
          "monitor remove DEVICE..."}) {
        EXPECT_TRUE(help.contains(QLatin1String(usage))) << help.toStdString();
    }
    EXPECT_FALSE(
        Read(QStringLiteral("monitor add --help")).message.contains(QStringLiteral("remove")));
}

// Help and version are outcomes of their own that carry their text in message rather than a
// command to run.
TEST(CtlCommandLine, HelpAndVersionAnswerWithoutACommandToRun) {
    const CtlCommandLine help = Read(QStringLiteral("--help"));
    EXPECT_EQ(help.outcome, CtlCommandLine::Outcome::Help);
    // The overview names every command; "upgrade" is checked as one sample of them.
    EXPECT_TRUE(help.message.contains(QStringLiteral("upgrade"))) << "every command listed";
    const CtlCommandLine setHelp = Read(QStringLiteral("set --help"));
    EXPECT_EQ(setHelp.outcome, CtlCommandLine::Outcome::Help);
    // A command's own help names that command's options, such as set's --trap-ip.
    EXPECT_TRUE(setHelp.message.contains(QStringLiteral("--trap-ip"))) << "the command's own";
    EXPECT_TRUE(
        Read(QStringLiteral("watch --help")).message.contains(QStringLiteral("[--syslog]")));
    const CtlCommandLine version = Read(QStringLiteral("--version"));
    EXPECT_EQ(version.outcome, CtlCommandLine::Outcome::Version);
    EXPECT_TRUE(version.message.startsWith(QStringLiteral("fenwickctl ")));
}

// Each case checks only that the message contains the quoted part, so a case names just the words
// that set its mistake apart.
TEST(CtlCommandLine, RefusesMistakesSayingWhat) {
    struct Case {
        const char* line;
        const char* said;
    };
    const Case cases[] = {
        {"", "no command"},
        {"reboot", "unknown command 'reboot'"},
        {"discover --frobnicate", "frobnicate"},
        {"discover 10.77.1.1", "discover takes no DEVICE"},
        {"show", "show takes one DEVICE"},
        {"show 10.77.1.1 10.77.1.2", "show takes one DEVICE"},
        {"upgrade --image fw.hex", "at least one DEVICE"},
        {"upgrade 10.77.1.1", "--image FILE"},
        {"show 10.77.1.1 --ip 10.77.1.2", "show takes no --ip"},
        {"discover --keep-going", "discover takes no --keep-going"},
        {"set 10.77.1.1 --new-password-file f", "set takes no --new-password-file"},
        {"discover --wait 0", "--wait takes whole seconds"},
        {"discover --wait soon", "--wait takes whole seconds"},
        {"set 10.77.1.1 --name n --timeout 0", "--timeout takes whole seconds"},
        {"show 10.77.1.1 --timeout 3", "show takes no --timeout"},
        {"watch --wait 3", "watch takes no --wait"},
        {"discover --fields ip,speed", "unknown field 'speed': the fields are mac, ip,"},
        {"discover --terse --json", "--terse and --json exclude each other"},
        {"set 10.77.1.1 --name n --fields ip", "set takes no --fields"},
        {"discover --syslog", "discover takes no --syslog"},
        {"upgrade --image f 10.77.1.1 --syslog", "upgrade takes no --syslog"},
        {"watch --syslog 10.77.1.1", "watch takes no DEVICE"},
        {"set 10.77.1.1 --ip", "ip"},
        {"set 10.77.1.1", "set needs at least one of"},
        {"set 10.77.1.1 --password-file pw", "set needs at least one of"},
        {"monitor", "monitor needs one of list, add, remove"},
        {"monitor show", "unknown monitor command 'show': the commands are list, add, remove"},
        {"monitor list 10.77.1.1", "monitor list takes no DEVICE"},
        {"monitor add", "monitor add takes at least one DEVICE"},
        {"monitor remove", "monitor remove takes at least one DEVICE"},
        {"monitor remove 10.77.1.1 --wait 3", "monitor remove takes no --wait"},
        {"monitor add 10.77.1.1 --fields ip", "monitor add takes no --fields"},
        {"discover --fields ip,alive", "unknown field 'alive'"},
        {"monitor list --fields ip,speed", "the fields are mac, ip, version, product, system_name, "
                                           "location, trap_ip, subnet_mask, gateway, loader_mode, "
                                           "alive"},
    };
    // Every case must be refused, whichever part of the line is wrong.
    for (const Case& c : cases) {
        const CtlCommandLine read = Read(QString::fromLatin1(c.line));
        EXPECT_EQ(read.outcome, CtlCommandLine::Outcome::Error) << c.line;
        EXPECT_TRUE(read.message.contains(QString::fromLatin1(c.said)))
            << c.line << ": " << read.message.toStdString();
    }
}

// A monitoring system reads check's mistakes as UNKNOWN, so the command is known even then.
TEST(CtlCommandLine, AMistakeInACheckStillNamesTheCheck) {
    // A missing device, an unknown option, a zero limit and another command's option are each
    // refused with the command still known as Check.
    for (const char* line : {"check", "check --frobnicate 10.0.0.1", "check 10.0.0.1 --warning 0",
                             "check 10.0.0.1 --image f"}) {
        const CtlCommandLine read = Read(QString::fromLatin1(line));
        EXPECT_EQ(read.outcome, CtlCommandLine::Outcome::Error) << line;
        EXPECT_EQ(read.command, Command::Check) << line;
        // problem is a non-empty, one-line sentence apart from message, so it fits a monitoring
        // system's single status line.
        EXPECT_FALSE(read.problem.isEmpty()) << line;
        EXPECT_FALSE(read.problem.contains(u'\n')) << line;
    }
    // --warning and --critical are read as whole milliseconds into their own fields.
    const CtlCommandLine limits =
        Read(QStringLiteral("check 10.0.0.1 --warning 50 --critical 200"));
    ASSERT_EQ(limits.outcome, CtlCommandLine::Outcome::Run) << limits.message.toStdString();
    EXPECT_EQ(limits.warningMilliseconds, 50);
    EXPECT_EQ(limits.criticalMilliseconds, 200);
}

// Each command's help describes every option its usage line names, and gives an example of it;
// "help COMMAND" says the same as "COMMAND --help".
TEST(CtlCommandLine, EachCommandsHelpDescribesEveryOptionItTakes) {
    // help with no command answers with the overview of all commands, as --help does.
    const CtlCommandLine overview = Read(QStringLiteral("help"));
    ASSERT_EQ(overview.outcome, CtlCommandLine::Outcome::Help);
    // A command is listed as two spaces, a lower-case word and a space at the start of a line;
    // other lines of the overview do not match.
    const QRegularExpression commandLine(QStringLiteral("^  ([a-z]+) "));
    QStringList commands;
    for (const QString& line : overview.message.split(u'\n')) {
        if (const auto match = commandLine.match(line); match.hasMatch()) {
            commands << match.captured(1);
        }
    }
    // help itself is described only by the overview, so it is left out of the commands whose own
    // help is checked.
    commands.removeAll(QStringLiteral("help"));
    // At least seven commands must be found, so an overview layout that matches nothing fails here
    // instead of passing with an empty loop.
    ASSERT_GE(commands.size(), 7) << overview.message.toStdString();
    const QRegularExpression option(QStringLiteral("--[a-z-]+"));
    for (const QString& command : commands) {
        SCOPED_TRACE(command.toStdString());
        const CtlCommandLine help = Read(command + QStringLiteral(" --help"));
        ASSERT_EQ(help.outcome, CtlCommandLine::Outcome::Help);
        EXPECT_EQ(Read(QStringLiteral("help ") + command).message, help.message);
        // The usage is the first line of the help; the descriptions are everything after
        // "Options:".
        const QString usage = help.message.section(u'\n', 0, 0);
        const QString options = help.message.section(QStringLiteral("Options:\n"), 1);
        for (auto it = option.globalMatch(usage); it.hasNext();) {
            const QString name = it.next().captured();
            // An option counts as described only when it stands as a row of the Options table,
            // indented by two spaces and followed by a space, not when merely mentioned.
            EXPECT_TRUE(options.contains(QStringLiteral("  ") + name + u' '))
                << name.toStdString() << " undescribed";
        }
        EXPECT_TRUE(help.message.contains(QStringLiteral("Example:\n  fenwickctl ")));
        for (const QString& line : help.message.split(u'\n')) {
            // Only the usage line may run past 79 characters; every other line must fit an
            // 80-column terminal.
            if (!line.startsWith(QStringLiteral("Usage: "))) {
                EXPECT_LE(line.size(), 79) << line.toStdString() << ": beyond a terminal's width";
            }
        }
    }
    // simplified() turns the help's line breaks into single spaces, so a field list wrapped over
    // several lines still matches ReportKeys joined by ", ".
    EXPECT_TRUE(Read(QStringLiteral("discover --help"))
                    .message.simplified()
                    .contains(ReportKeys().join(QStringLiteral(", "))))
        << "the fields the help names are the fields there are";
    // help followed by an unknown command name is a mistake, not the overview.
    EXPECT_EQ(Read(QStringLiteral("help frobnicate")).outcome, CtlCommandLine::Outcome::Error);
}

} // namespace
} // namespace fenwick::ctl
