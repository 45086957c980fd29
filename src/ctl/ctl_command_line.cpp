#include "ctl_command_line.h"

#include "ctl/device_report.h"
#include "fenwick_version.h"

#include <QCommandLineParser>
#include <array>
#include <utility>
#include <vector>

namespace fenwick::ctl {
namespace {

struct CommandInfo {
    Command command;
    const char* name;      // one word, or a group's word and the command's ("monitor add")
    const char* arguments; // the usage line's tail
    int fewestDevices;
    int mostDevices;     // -1: no limit
    const char* options; // the command's own options, space-separated
    const char* summary;
};

constexpr std::array kCommands{
    CommandInfo{Command::Discover, "discover", "[--wait SECONDS] [--fields LIST] [--terse]", 0, 0,
                "wait fields terse", "One discovery: every device that answers within the wait."},
    CommandInfo{Command::Show, "show", "[--wait SECONDS] [--fields LIST] [--terse] DEVICE", 1, 1,
                "wait fields terse", "One device's values; exit 1 when it does not answer."},
    CommandInfo{Command::Set, "set",
                "DEVICE [--ip A] [--mask M] [--gateway G] [--trap-ip T] [--name TEXT] "
                "[--location TEXT] [--wait SECONDS] [--timeout SECONDS]",
                1, 1, "ip mask gateway trap-ip name location password-file wait timeout",
                "Changes a device's addresses and names; its other values stay."},
    CommandInfo{Command::Password, "password", "[--wait SECONDS] [--timeout SECONDS] DEVICE", 1, 1,
                "password-file new-password-file wait timeout", "Changes a device's password."},
    CommandInfo{Command::Upgrade, "upgrade",
                "--image FILE [--keep-going] [--wait SECONDS] DEVICE...", 1, -1,
                "image keep-going password-file wait",
                "Upgrades each device in turn with one image, each confirmed."},
    CommandInfo{Command::Watch, "watch", "[--syslog]", 0, 0, "syslog",
                "Prints every trap as it arrives, until interrupted."},
    CommandInfo{Command::MonitorList, "monitor list", "[--wait SECONDS] [--fields LIST] [--terse]",
                0, 0, "wait fields terse",
                "The monitor list, each device polled once: alive or not."},
    CommandInfo{Command::MonitorAdd, "monitor add", "[--wait SECONDS] DEVICE...", 1, -1, "wait",
                "Adds devices to the monitor list, as the window adds them."},
    CommandInfo{Command::MonitorRemove, "monitor remove", "DEVICE...", 1, -1, "",
                "Removes devices from the monitor list."},
};

QStringList Words(const CommandInfo& info) {
    return QString::fromLatin1(info.name).split(u' ');
}

// The command the positional arguments begin with.
const CommandInfo* FindCommand(const QStringList& positional) {
    for (const CommandInfo& info : kCommands) {
        const QStringList words = Words(info);
        if (positional.mid(0, words.size()) == words) {
            return &info;
        }
    }
    return nullptr;
}

// The commands of the group `word` names ("monitor"): empty for any other word.
std::vector<const CommandInfo*> GroupOf(const QString& word) {
    std::vector<const CommandInfo*> group;
    for (const CommandInfo& info : kCommands) {
        const QStringList words = Words(info);
        if (words.size() > 1 && words.first() == word) {
            group.push_back(&info);
        }
    }
    return group;
}

QString Usage() {
    QString text = QStringLiteral(
        "Usage: fenwickctl [--config-dir DIR] [--json] COMMAND [ARGS]\n"
        "\n"
        "Drives the switches of the local network from scripts, on Fenwick's own files:\n"
        "the configuration folder is chosen as fenwick chooses it.\n"
        "\n"
        "Commands:\n");
    for (const CommandInfo& info : kCommands) {
        text += QStringLiteral("  %1 %2\n")
                    .arg(QLatin1String(info.name), -14)
                    .arg(QLatin1String(info.summary));
    }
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
        "in use, no usable interface).\n"
        "'fenwickctl COMMAND --help' says more of one command.\n");
    return text;
}

QString CommandUsage(const CommandInfo& info) {
    return QStringLiteral("Usage: fenwickctl [--config-dir DIR] [--json] %1 %2\n\n%3\n")
        .arg(QLatin1String(info.name), QLatin1String(info.arguments), QLatin1String(info.summary));
}

} // namespace

CtlCommandLine ReadCtlCommandLine(const QStringList& arguments) {
    QCommandLineParser parser;
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    const auto valued = [](const char* name, const char* value) {
        return QCommandLineOption(QLatin1String(name), QString(), QLatin1String(value));
    };
    const QCommandLineOption help(QStringList{QStringLiteral("h"), QStringLiteral("help")});
    const QCommandLineOption version(QStringLiteral("version"));
    const QCommandLineOption json(QStringLiteral("json"));
    const QCommandLineOption keepGoing(QStringLiteral("keep-going"));
    const QCommandLineOption terse(QStringLiteral("terse"));
    const QCommandLineOption syslog(QStringLiteral("syslog"));
    const std::array valuedOptions{
        valued("config-dir", "DIR"),
        valued("wait", "SECONDS"),
        valued("timeout", "SECONDS"),
        valued("fields", "LIST"),
        valued("ip", "A"),
        valued("mask", "M"),
        valued("gateway", "G"),
        valued("trap-ip", "T"),
        valued("name", "TEXT"),
        valued("location", "TEXT"),
        valued("password-file", "FILE"),
        valued("new-password-file", "FILE"),
        valued("image", "FILE"),
    };
    parser.addOptions({help, version, json, keepGoing, terse, syslog});
    for (const QCommandLineOption& option : valuedOptions) {
        parser.addOption(option);
    }

    CtlCommandLine result;
    const auto error = [&](const QString& why) {
        result.outcome = CtlCommandLine::Outcome::Error;
        result.message = QStringLiteral("fenwickctl: %1\nTry 'fenwickctl --help'.\n").arg(why);
        return result;
    };
    if (!parser.parse(QStringList{QStringLiteral("fenwickctl")} + arguments)) {
        return error(parser.errorText());
    }
    const QStringList positional = parser.positionalArguments();
    const CommandInfo* info = FindCommand(positional);
    const std::vector<const CommandInfo*> group =
        positional.isEmpty() ? std::vector<const CommandInfo*>{} : GroupOf(positional.first());
    if (parser.isSet(version)) {
        result.outcome = CtlCommandLine::Outcome::Version;
        result.message = QStringLiteral("fenwickctl %1\n").arg(QLatin1String(FENWICK_VERSION));
        return result;
    }
    if (parser.isSet(help)) {
        result.outcome = CtlCommandLine::Outcome::Help;
        if (info != nullptr) {
            result.message = CommandUsage(*info);
        } else if (!group.empty()) {
            QStringList usages;
            for (const CommandInfo* member : group) {
                usages << CommandUsage(*member);
            }
            result.message = usages.join(u'\n');
        } else {
            result.message = Usage();
        }
        return result;
    }
    if (positional.isEmpty()) {
        return error(QStringLiteral("no command given"));
    }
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
    const auto single = [&](const char* name) -> std::optional<QString> {
        const QString option = QLatin1String(name);
        if (!parser.isSet(option)) {
            return std::nullopt;
        }
        return parser.values(option).constLast();
    };

    result.devices = positional.mid(Words(*info).size());
    const auto count = static_cast<int>(result.devices.size());
    if (count < info->fewestDevices || (info->mostDevices >= 0 && count > info->mostDevices)) {
        return error(
            info->mostDevices == 0
                ? QStringLiteral("%1 takes no DEVICE").arg(QLatin1String(info->name))
            : info->mostDevices == 1
                ? QStringLiteral("%1 takes one DEVICE").arg(QLatin1String(info->name))
                : QStringLiteral("%1 takes at least one DEVICE").arg(QLatin1String(info->name)));
    }
    result.configFolder = single("config-dir").value_or(QString());
    result.json = parser.isSet(json);
    for (const auto& [name, seconds] :
         {std::pair{"wait", &result.waitSeconds}, std::pair{"timeout", &result.replySeconds}}) {
        if (const auto given = single(name)) {
            bool number = false;
            *seconds = given->toInt(&number);
            if (!number || *seconds < 1 || *seconds > 3600) {
                return error(QStringLiteral("--%1 takes whole seconds from 1 to 3600")
                                 .arg(QLatin1String(name)));
            }
        }
    }
    if (const auto fields = single("fields")) {
        // monitor list tells one thing more of each device: whether it answers now.
        const ReportKeySet keys = result.command == Command::MonitorList ? ReportKeySet::Monitor
                                                                         : ReportKeySet::Discovery;
        FieldsReading reading = ReadReportFields(*fields, keys);
        if (!reading.fields) {
            return error(QStringLiteral("unknown field '%1': the fields are %2")
                             .arg(reading.unknown, ReportKeys(keys).join(QStringLiteral(", "))));
        }
        result.fields = std::move(*reading.fields);
    }
    result.terse = parser.isSet(terse);
    if (result.terse && result.json) {
        return error(QStringLiteral("--terse and --json exclude each other"));
    }
    result.passwordFile = single("password-file").value_or(QString());
    result.newPasswordFile = single("new-password-file").value_or(QString());
    result.image = single("image").value_or(QString());
    result.keepGoing = parser.isSet(keepGoing);
    result.syslog = parser.isSet(syslog);
    if (result.command == Command::Upgrade && result.image.isEmpty()) {
        return error(QStringLiteral("upgrade needs --image FILE"));
    }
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
