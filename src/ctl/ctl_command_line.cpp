/*
 * Parses fenwickctl's arguments into a CtlCommandLine, and builds every help text from two tables.
 * kCommands gives each command its words, DEVICE count bounds, own options, summary and example;
 * kOptions describes every option. ReadCtlCommandLine registers all options with one
 * QCommandLineParser and finds the command from the leading positional words. It then settles
 * version, help, the command, foreign options, the DEVICE count and each value's range in turn. It
 * returns at the first error, carrying both a bare reason and the full message.
 */
#include "ctl_command_line.h"

#include "core/firmware/fleet_upgrade.h"
#include "ctl/device_report.h"
#include "fenwick_version.h"

#include <QCommandLineParser>
#include <algorithm>
#include <array>
#include <utility>
#include <vector>

namespace fenwick::ctl {
namespace {

// One command's row: what the parser matches, what the usage and help print, and the bounds on how
// many DEVICE words it takes.
struct CommandInfo {
    Command command;
    const char* name;      // one word, or a group's word and the command's ("monitor add")
    const char* arguments; // the usage line's tail
    // Checked with mostDevices against the positional words that follow the command's own.
    int fewestDevices;
    int mostDevices;     // -1: no limit
    // Each name must appear in kOptions, since CommandUsage looks every one of them up there.
    const char* options; // the command's own options, space-separated, in the help's order
    const char* summary;
    const char* example;
};

// Order matters: FindCommand takes the first row whose words begin the positional arguments, and
// the help lists commands in this order. No row is named by a group word alone, so "monitor" by
// itself matches none of them.
constexpr std::array kCommands{
    CommandInfo{Command::Discover, "discover", "[--wait SECONDS] [--fields LIST] [--terse]", 0, 0,
                "wait fields terse", "One discovery: every device that answers within the wait.",
                "fenwickctl discover --terse --fields ip,mac,system_name"},
    CommandInfo{Command::Show, "show", "[--wait SECONDS] [--fields LIST] [--terse] DEVICE", 1, 1,
                "wait fields terse", "One device's values; exit 1 when it does not answer.",
                "fenwickctl --json show 00:30:4f:1a:2b:3c"},
    CommandInfo{Command::Set, "set",
                "DEVICE [--ip A] [--mask M] [--gateway G] [--trap-ip T] [--name TEXT] "
                "[--location TEXT] [--password-file FILE] [--wait SECONDS] [--timeout SECONDS]",
                1, 1, "ip mask gateway trap-ip name location password-file wait timeout",
                "Changes a device's addresses and names; its other values stay.",
                "fenwickctl set 192.168.1.20 --name rack4-sw2 --password-file ~/.fenwick-pw"},
    CommandInfo{Command::Password, "password",
                "[--password-file FILE] [--new-password-file FILE] [--wait SECONDS] "
                "[--timeout SECONDS] DEVICE",
                1, 1, "password-file new-password-file wait timeout",
                "Changes a device's password.",
                "fenwickctl password 192.168.1.20 --new-password-file new.txt"},
    CommandInfo{Command::Upgrade, "upgrade",
                "--image FILE [--parallel N] [--canary] [--keep-going] [--dry-run] "
                "[--password-file FILE] [--wait SECONDS] DEVICE... | -",
                1, -1, "image parallel canary keep-going dry-run password-file wait",
                "Upgrades devices with one image, each confirmed; N at a time.",
                "fenwickctl --json upgrade --image sw.hex --parallel 8 --canary - < rack.txt"},
    CommandInfo{Command::Check, "check", "[--wait SECONDS] [--warning MS] [--critical MS] DEVICE",
                1, 1, "wait warning critical",
                "A monitoring plugin: whether a device answers, and how fast (exit 0-3).",
                "fenwickctl check 192.168.1.20 --warning 200 --critical 1000"},
    CommandInfo{Command::Watch, "watch", "[--syslog]", 0, 0, "syslog",
                "Prints every trap as it arrives, until interrupted.",
                "fenwickctl --json watch >> traps.jsonl"},
    CommandInfo{Command::MonitorList, "monitor list", "[--wait SECONDS] [--fields LIST] [--terse]",
                0, 0, "wait fields terse",
                "The monitor list, each device polled once: alive or not.",
                "fenwickctl --json monitor list --fields mac,ip,alive"},
    CommandInfo{Command::MonitorAdd, "monitor add", "[--wait SECONDS] DEVICE...", 1, -1, "wait",
                "Adds devices to the monitor list, as the window adds them.",
                "fenwickctl monitor add 192.168.1.20 00:30:4f:1a:2b:3c"},
    CommandInfo{Command::MonitorRemove, "monitor remove", "DEVICE...", 1, -1, "",
                "Removes devices from the monitor list.", "fenwickctl monitor remove 192.168.1.20"},
};

// Every option, with what the help says of it: the parser and the help are made from this one
// table, so that no option goes undescribed.
struct OptionInfo {
    const char* name;
    const char* value; // null: a switch without a value
    const char* description;
};

// Every option is registered with the parser whatever the command, so an option of another command
// still parses and is refused later by name. The wait and timeout ranges stated here are the ones
// ReadCtlCommandLine enforces.
constexpr std::array kOptions{
    OptionInfo{"wait", "SECONDS",
               "Wait SECONDS for the answers to the discovery that finds the devices (1-3600; "
               "default 2)."},
    OptionInfo{"timeout", "SECONDS",
               "Wait SECONDS for the device's answer to the request (1-3600; default 5)."},
    OptionInfo{"fields", "LIST",
               "Only these keys, in this order, separated by commas (default all: mac, ip, "
               "version, product, system_name, location, trap_ip, subnet_mask, gateway, "
               "loader_mode)."},
    OptionInfo{"terse", nullptr,
               "One line per device without a heading, the fields separated by ':', with ':' "
               "and '\\' escaped by '\\' (default: a table)."},
    OptionInfo{"ip", "A", "The new IP address (default: as the device has it)."},
    OptionInfo{"mask", "M", "The new subnet mask (default: as the device has it)."},
    OptionInfo{"gateway", "G", "The new gateway (default: as the device has it)."},
    OptionInfo{"trap-ip", "T", "Where the device sends its traps (default: as it has it)."},
    OptionInfo{"name", "TEXT", "The new system name, up to 20 characters (default: as it is)."},
    OptionInfo{"location", "TEXT", "The new location, up to 20 characters (default: as it is)."},
    OptionInfo{"image", "FILE", "The firmware image every device gets (required)."},
    OptionInfo{"parallel", "N",
               "Upgrade up to N devices at once (1-16; default 1: one after another)."},
    OptionInfo{"canary", nullptr,
               "Upgrade the first device alone; the others only once it is back (default: "
               "no)."},
    OptionInfo{"keep-going", nullptr,
               "Start more devices after one fails (default: stop starting; those under way "
               "finish, the rest are skipped)."},
    OptionInfo{"dry-run", nullptr,
               "Find every device and check it and the image, print the plan, send no "
               "trigger (default: upgrade)."},
    OptionInfo{"password-file", "FILE",
               "Read the device's present password from the first line of FILE (default: "
               "FENWICK_PASSWORD, else asked on a terminal)."},
    OptionInfo{"new-password-file", "FILE",
               "Read the new password from the first line of FILE (default: "
               "FENWICK_NEW_PASSWORD, else asked twice on a terminal)."},
    OptionInfo{"warning", "MS",
               "WARNING when the answer takes longer than MS milliseconds (default: never)."},
    OptionInfo{"critical", "MS",
               "CRITICAL when the answer takes longer than MS milliseconds (default: only "
               "without an answer)."},
    OptionInfo{"syslog", nullptr,
               "Send each trap to the system log too, the device's address in "
               "FENWICK_DEVICE_IP (default: standard output only)."},
    OptionInfo{"config-dir", "DIR",
               "Use the files in DIR (default: the folder fenwick would choose)."},
    OptionInfo{"json", nullptr, "Print results as JSON (default: a table or lines of text)."},
};

// The options every command takes, after its own in the help.
constexpr std::array kEveryCommandsOptions{"config-dir", "json"};

// Long name only. A value name is set just for options that take a value, and that is what makes
// the parser expect one.
QCommandLineOption MakeOption(const OptionInfo& info) {
    QCommandLineOption option(QLatin1String(info.name), QLatin1String(info.description));
    if (info.value != nullptr) {
        option.setValueName(QLatin1String(info.value));
    }
    return option;
}

// A linear search by exact long name; null for a name outside kOptions.
const OptionInfo* FindOption(const QString& name) {
    for (const OptionInfo& info : kOptions) {
        if (name == QLatin1String(info.name)) {
            return &info;
        }
    }
    return nullptr;
}

// "  --name VALUE   description", the descriptions lined up, of the options given.
QString OptionLines(const QList<QCommandLineOption>& options) {
    // Builds "  --name VALUE", or "  -h, --help" for an option with two names, taking the first
    // name as the short one and the last as the long one.
    const auto lead = [](const QCommandLineOption& option) {
        QString text = QStringLiteral("  --") + option.names().constLast();
        if (option.names().size() > 1) {
            text = QStringLiteral("  -%1, --%2").arg(option.names().first(), option.names().last());
        }
        return option.valueName().isEmpty() ? text : text + u' ' + option.valueName();
    };
    // The widest lead decides where every description starts, two columns after it.
    qsizetype width = 0;
    for (const QCommandLineOption& option : options) {
        width = std::max(width, lead(option).size());
    }
    // Descriptions wrap at the 80th column, under their own start.
    constexpr qsizetype kColumns = 79;
    const QString indent(width + 2, u' ');
    QString lines;
    for (const QCommandLineOption& option : options) {
        // leftJustified pads to width + 2 and never truncates, since no lead is wider than width.
        QString line = lead(option).leftJustified(width + 2);
        bool first = true;
        // Splitting with SkipEmptyParts collapses any run of spaces in a description to one.
        for (const QString& word : option.description().split(u' ', Qt::SkipEmptyParts)) {
            // A word moves to a new line only once the current line holds one, so an overlong word
            // is never left alone above an empty line. E.g. a 75-character line plus a 4-letter
            // word: 75 + 1 + 4 = 80 > 79, so it wraps.
            if (!first && line.size() + 1 + word.size() > kColumns) {
                lines += line + u'\n';
                line = indent;
                // The next word follows the indent without a leading space.
                first = true;
            }
            line += (first ? QString() : QStringLiteral(" ")) + word;
            first = false;
        }
        lines += line + u'\n';
    }
    return lines;
}

// Built anew wherever it is needed, so the parser and each command's help show the same "-h,
// --help" line.
QCommandLineOption HelpOption() {
    return QCommandLineOption(QStringList{QStringLiteral("h"), QStringLiteral("help")},
                              QStringLiteral("Show this help."));
}

// A command's name as its words, e.g. "monitor add" gives [monitor, add].
QStringList Words(const CommandInfo& info) {
    return QString::fromLatin1(info.name).split(u' ');
}

// The command the positional arguments begin with.
const CommandInfo* FindCommand(const QStringList& positional) {
    for (const CommandInfo& info : kCommands) {
        const QStringList words = Words(info);
        // mid stops at the list's end, so fewer positional words than the name never match:
        // [monitor] does not match "monitor add", while [show, x] matches "show".
        if (positional.mid(0, words.size()) == words) {
            return &info;
        }
    }
    return nullptr;
}

// The names as the help and error messages spell them, in table order.
QStringList KnownCommands() {
    QStringList names;
    for (const CommandInfo& info : kCommands) {
        names << QLatin1String(info.name);
    }
    return names;
}

// The commands of the group `word` names ("monitor"): empty for any other word.
std::vector<const CommandInfo*> GroupOf(const QString& word) {
    std::vector<const CommandInfo*> group;
    for (const CommandInfo& info : kCommands) {
        const QStringList words = Words(info);
        // Only names of two or more words form groups; a one-word command such as "show" gives an
        // empty group.
        if (words.size() > 1 && words.first() == word) {
            group.push_back(&info);
        }
    }
    return group;
}

// The general help: each command in a 14-column field beside its summary, then help, then the
// rules all commands share.
QString Usage() {
    QString text = QStringLiteral(
        "Usage: fenwickctl [--config-dir DIR] [--json] COMMAND [ARGS]\n"
        "\n"
        "Drives the switches of the local network from scripts, on Fenwick's own files:\n"
        "the configuration folder is chosen as fenwick chooses it.\n"
        "\n"
        "Commands:\n");
    for (const CommandInfo& info : kCommands) {
        // A negative field width pads on the right, left-aligning the names; a longer name is not
        // cut.
        text += QStringLiteral("  %1 %2\n")
                    .arg(QLatin1String(info.name), -14)
                    .arg(QLatin1String(info.summary));
    }
    // help has no row in kCommands, so it is added by hand after them.
    text += QStringLiteral("  %1 %2\n")
                .arg(QStringLiteral("help"), -14)
                .arg(QStringLiteral("A command's options, their defaults and an example."));
    text += QStringLiteral(
        "\n"
        "A command that names devices finds them by one discovery, answered within\n"
        "--wait SECONDS (default 2); set and password then wait --timeout SECONDS\n"
        "(default 5) for the device's answer to the request.\n"
        "\n"
        "A DEVICE is a MAC address (12 hexadecimal digits, with or without : or -\n"
        "between pairs) or a dotted IPv4 address. Passwords are never arguments:\n"
        "--password-file FILE or FENWICK_PASSWORD (for password also\n"
        "--new-password-file FILE or FENWICK_NEW_PASSWORD), else asked on a terminal.\n"
        "\n"
        "Exit: 0 done; 1 a device refused, failed or did not answer; 2 usage or a\n"
        "value that fails its check; 3 the environment (no usable define.ecf, a port\n"
        "in use, no usable interface). check exits as monitoring plugins do: 0 OK,\n"
        "1 WARNING, 2 CRITICAL, 3 UNKNOWN.\n"
        "'fenwickctl help COMMAND' or 'fenwickctl COMMAND --help' lists the command's\n"
        "options, with their defaults and an example.\n");
    return text;
}

QString CommandUsage(const CommandInfo& info) {
    QList<QCommandLineOption> options;
    // Splitting skips empty parts, so monitor remove's empty option string adds no options.
    for (const QString& name : QString::fromLatin1(info.options).split(u' ', Qt::SkipEmptyParts)) {
        options << MakeOption(*FindOption(name));
    }
    // After the command's own options come config-dir and json, and the help option comes last.
    for (const char* name : kEveryCommandsOptions) {
        options << MakeOption(*FindOption(QLatin1String(name)));
    }
    options << HelpOption();
    return QStringLiteral("Usage: fenwickctl [--config-dir DIR] [--json] %1 %2\n\n%3\n\n"
                          "Options:\n%4\nExample:\n  %5\n")
        .arg(QLatin1String(info.name), QLatin1String(info.arguments), QLatin1String(info.summary),
             OptionLines(options), QLatin1String(info.example));
}

} // namespace

CtlCommandLine ReadCtlCommandLine(const QStringList& arguments) {
    QCommandLineParser parser;
    // ParseAsLongOptions reads -wait or -json as --wait or --json; -h still works because h is
    // registered as a name.
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    const QCommandLineOption help = HelpOption();
    const QCommandLineOption version(QStringLiteral("version"));
    // version is in no command's option list, and it is acted on before the command's options are
    // checked.
    parser.addOptions({help, version});
    for (const OptionInfo& info : kOptions) {
        parser.addOption(MakeOption(info));
    }

    CtlCommandLine result;
    // Fills result in place and returns a copy, so anything set before the error, such as the
    // command, stays in what is returned.
    const auto error = [&](const QString& why) {
        result.outcome = CtlCommandLine::Outcome::Error;
        result.problem = why;
        result.message = QStringLiteral("fenwickctl: %1\nTry 'fenwickctl --help'.\n").arg(why);
        return result;
    };
    // A program name is put first because the parser skips the first argument as the program's
    // own.
    const bool parsed = parser.parse(QStringList{QStringLiteral("fenwickctl")} + arguments);
    const QStringList positional = parser.positionalArguments();
    // Found before any parse error is acted on, so an error still carries the command it was meant
    // for.
    const CommandInfo* info = FindCommand(positional);
    const std::vector<const CommandInfo*> group =
        positional.isEmpty() ? std::vector<const CommandInfo*>{} : GroupOf(positional.first());
    if (info != nullptr) {
        result.command = info->command; // so that even a mistake ends as the command ends
    }
    if (!parsed) {
        return error(parser.errorText());
    }
    // Version comes before help and the command checks: "fenwickctl --version show" prints only
    // the version.
    if (parser.isSet(version)) {
        result.outcome = CtlCommandLine::Outcome::Version;
        result.message = QStringLiteral("fenwickctl %1\n").arg(QLatin1String(FENWICK_VERSION));
        return result;
    }
    // The help of one command, of a group of them ("monitor"), or of all.
    const auto helpOf = [&result](const CommandInfo* command,
                                  const std::vector<const CommandInfo*>& commands) {
        result.outcome = CtlCommandLine::Outcome::Help;
        if (command != nullptr) {
            result.message = CommandUsage(*command);
        } else if (!commands.empty()) {
            QStringList usages;
            for (const CommandInfo* member : commands) {
                usages << CommandUsage(*member);
            }
            // CommandUsage ends each text with a line end, so joining with another one leaves a
            // blank line between members.
            result.message = usages.join(u'\n');
        } else {
            result.message = Usage();
        }
        return result;
    };
    // --help with a whole command gives that command's help, with only a group word that group's
    // help, and otherwise the general help; words after a command are ignored.
    if (parser.isSet(help)) {
        return helpOf(info, group);
    }
    // "help COMMAND" is "COMMAND --help".
    if (!positional.isEmpty() && positional.first() == QLatin1String("help")) {
        const QStringList asked = positional.mid(1);
        const CommandInfo* command = FindCommand(asked);
        const std::vector<const CommandInfo*> commands =
            asked.isEmpty() ? std::vector<const CommandInfo*>{} : GroupOf(asked.first());
        // The asked words must be exactly one command's name or one group word. "help monitor add"
        // and "help monitor" pass, "help" alone gives the general help, and "help show extra" or
        // "help nothing" is refused.
        const bool whole = command != nullptr ? asked.size() == Words(*command).size()
                                              : asked.size() == (commands.empty() ? 0 : 1);
        if (!whole) {
            return error(QStringLiteral("help takes one COMMAND: %1")
                             .arg(KnownCommands().join(QStringLiteral(", "))));
        }
        return helpOf(command, commands);
    }
    if (positional.isEmpty()) {
        return error(QStringLiteral("no command given"));
    }
    // known-devices has no row in kCommands, so no help lists it. Only that single word is
    // accepted; only --config-dir is read, and other options are not checked against it.
    if (positional == QStringList{QStringLiteral("known-devices")}) {
        result.command = Command::KnownDevices;
        result.configFolder = parser.value(QStringLiteral("config-dir"));
        return result;
    }
    // A group word without a known member: "monitor" alone gives "monitor needs one of list, add,
    // remove", while "monitor drop" names the unknown word.
    if (info == nullptr && !group.empty()) {
        QStringList names;
        for (const CommandInfo* member : group) {
            names << Words(*member).last();
        }
        return error(
            positional.size() < 2
                ? QStringLiteral("%1 needs one of %2")
                      .arg(positional.first(), names.join(QStringLiteral(", ")))
                : QStringLiteral("unknown %1 command '%2': the commands are %3")
                      .arg(positional.first(), positional[1], names.join(QStringLiteral(", "))));
    }
    if (info == nullptr) {
        return error(QStringLiteral("unknown command '%1'").arg(positional.first()));
    }
    result.command = info->command;

    // An option of another command is a mistake here, not something to ignore silently.
    const QStringList own = QString::fromLatin1(info->options).split(u' ', Qt::SkipEmptyParts);
    for (const QString& name : parser.optionNames()) {
        const bool everywhere =
            name == QLatin1String("config-dir") || name == QLatin1String("json");
        if (!everywhere && !own.contains(name)) {
            return error(QStringLiteral("%1 takes no --%2").arg(QLatin1String(info->name), name));
        }
    }
    // Gives the last value of an option given more than once (--wait 2 --wait 5 gives 5), and
    // nothing for an option that is absent.
    const auto single = [&](const char* name) -> std::optional<QString> {
        const QString option = QLatin1String(name);
        if (!parser.isSet(option)) {
            return std::nullopt;
        }
        return parser.values(option).constLast();
    };

    // The devices are the positional words after the command's name, e.g. "monitor add a b" gives
    // [a, b].
    result.devices = positional.mid(Words(*info).size());
    const auto count = static_cast<int>(result.devices.size());
    // A mostDevices of -1 lifts the upper bound. Then only too few can fail, and every such row
    // needs at least one, hence "at least one DEVICE".
    if (count < info->fewestDevices || (info->mostDevices >= 0 && count > info->mostDevices)) {
        return error(
            info->mostDevices == 0
                ? QStringLiteral("%1 takes no DEVICE").arg(QLatin1String(info->name))
            : info->mostDevices == 1
                ? QStringLiteral("%1 takes one DEVICE").arg(QLatin1String(info->name))
                : QStringLiteral("%1 takes at least one DEVICE").arg(QLatin1String(info->name)));
    }
    // Empty when --config-dir was not given.
    result.configFolder = single("config-dir").value_or(QString());
    result.json = parser.isSet(QStringLiteral("json"));
    for (const auto& [name, seconds] :
         {std::pair{"wait", &result.waitSeconds}, std::pair{"timeout", &result.replySeconds}}) {
        if (const auto given = single(name)) {
            bool number = false;
            *seconds = given->toInt(&number);
            // toInt refuses "2.5" or "2s", so only whole seconds pass; 0 and 3601 are refused. An
            // absent option leaves the field's default.
            if (!number || *seconds < 1 || *seconds > 3600) {
                return error(QStringLiteral("--%1 takes whole seconds from 1 to 3600")
                                 .arg(QLatin1String(name)));
            }
        }
    }
    for (const auto& [name, limit] : {std::pair{"warning", &result.warningMilliseconds},
                                      std::pair{"critical", &result.criticalMilliseconds}}) {
        if (const auto given = single(name)) {
            bool number = false;
            *limit = given->toInt(&number);
            // limit points at an optional, so the double dereference reads the number just stored.
            if (!number || **limit < 1 || **limit > 600000) {
                return error(QStringLiteral("--%1 takes whole milliseconds from 1 to 600000")
                                 .arg(QLatin1String(name)));
            }
        }
    }
    if (const auto fields = single("fields")) {
        // monitor list tells one thing more of each device: whether it answers now.
        const ReportKeySet keys = result.command == Command::MonitorList ? ReportKeySet::Monitor
                                                                         : ReportKeySet::Discovery;
        // Unknown names are refused against the key set of this command, so "alive" passes only
        // for monitor list.
        FieldsReading reading = ReadReportFields(*fields, keys);
        if (!reading.fields) {
            return error(QStringLiteral("unknown field '%1': the fields are %2")
                             .arg(reading.unknown, ReportKeys(keys).join(QStringLiteral(", "))));
        }
        result.fields = std::move(*reading.fields);
    }
    result.terse = parser.isSet(QStringLiteral("terse"));
    // Checked once both have been read, whatever the command.
    if (result.terse && result.json) {
        return error(QStringLiteral("--terse and --json exclude each other"));
    }
    result.passwordFile = single("password-file").value_or(QString());
    result.newPasswordFile = single("new-password-file").value_or(QString());
    result.image = single("image").value_or(QString());
    result.keepGoing = parser.isSet(QStringLiteral("keep-going"));
    result.canary = parser.isSet(QStringLiteral("canary"));
    result.dryRun = parser.isSet(QStringLiteral("dry-run"));
    // The ceiling is the fleet upgrade's own maximum, so what the parser accepts is what the
    // rollout allows.
    if (const auto given = single("parallel")) {
        bool number = false;
        result.parallel = given->toInt(&number);
        if (!number || result.parallel < 1 || result.parallel > FleetPolicy::kMaxParallel) {
            return error(QStringLiteral("--parallel takes a whole number from 1 to %1")
                             .arg(FleetPolicy::kMaxParallel));
        }
    }
    // Standard input holds one list of devices.
    if (result.devices.count(QStringLiteral("-")) > 1) {
        return error(QStringLiteral("- (the devices on standard input) may be given once"));
    }
    result.syslog = parser.isSet(QStringLiteral("syslog"));
    // Only upgrade can reach this with --image, since every other command refused it above as an
    // option it does not take.
    if (result.command == Command::Upgrade && result.image.isEmpty()) {
        return error(QStringLiteral("upgrade needs --image FILE"));
    }
    // An option given with an empty value still yields a value rather than nothing, so --name ""
    // counts as a change.
    result.ip = single("ip");
    result.mask = single("mask");
    result.gateway = single("gateway");
    result.trapIp = single("trap-ip");
    result.name = single("name");
    result.location = single("location");
    // A set request that changes nothing would still go out and be answered "Set Successful".
    if (result.command == Command::Set && !result.ip && !result.mask && !result.gateway &&
        !result.trapIp && !result.name && !result.location) {
        return error(QStringLiteral(
            "set needs at least one of --ip, --mask, --gateway, --trap-ip, --name, --location"));
    }
    return result;
}

} // namespace fenwick::ctl
