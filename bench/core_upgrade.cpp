// Upgrades through the core alone, the baseline of bench/ctl-upgrade: the same upgrade operation
// as `fenwickctl upgrade` (one discovery and its wait, then for each device in turn the upgrade
// of its Discovery List entry with the password and the image opened once, and the wait for its
// result) on the same real sockets and timers, without the command line, its output or its
// session around them. Prints one line per device, "IP ok|failed SECONDS",
// timed as fenwickctl times its devices; exits 1 when a device failed.
//
// Runs inside the lab's manager namespace (it opens real sockets): see bench/README.md.
//   FENWICK_PASSWORD=... core_upgrade --cfg DIR --image PATH [--wait SECONDS] IP...
#include "core/app/manager_core.h"
#include "core/firmware/firmware_image.h"
#include "core/firmware/upgrade_start.h"
#include "core/lists/device_columns.h"
#include "core/support/latin1.h"
#include "platform/desktop_launcher.h"
#include "platform/system_ports.h"
#include "printed_prompts.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QStringList>
#include <QTimer>
#include <cstdio>
#include <memory>
#include <optional>

namespace {

using namespace fenwick;

constexpr int kIpColumn = ColumnOf(kDiscoveryFields, DeviceField::Ip);
constexpr int kMacColumn = ColumnOf(kDiscoveryFields, DeviceField::Mac);
// Far beyond an upgrade's 21 s or so: a device that never tells its result fails.
constexpr int kDeviceLimitMilliseconds = 180000;

struct Options {
    QString cfg;
    QString image;
    int waitSeconds = 2; // fenwickctl's default wait
    QStringList devices;
};

std::optional<Options> ReadOptions(const QStringList& arguments) {
    Options options;
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        const QString& argument = arguments[i];
        const bool valued = i + 1 < arguments.size();
        if (argument == QLatin1String("--cfg") && valued) {
            options.cfg = arguments[++i];
        } else if (argument == QLatin1String("--image") && valued) {
            options.image = arguments[++i];
        } else if (argument == QLatin1String("--wait") && valued) {
            bool number = false;
            options.waitSeconds = arguments[++i].toInt(&number);
            if (!number || options.waitSeconds < 1) {
                return std::nullopt;
            }
        } else if (argument.startsWith(u'-')) {
            return std::nullopt;
        } else {
            options.devices.append(argument);
        }
    }
    if (options.cfg.isEmpty() || options.image.isEmpty() || options.devices.isEmpty()) {
        return std::nullopt;
    }
    return options;
}

// The event loop of one wait: runs until Stop() or for a limit.
class Wait {
public:
    void Run(int milliseconds) {
        if (stopped_) {
            return; // stopped before it began
        }
        // Precise, as fenwickctl's waits are: the two must wait alike to be compared.
        QTimer::singleShot(milliseconds, Qt::PreciseTimer, &loop_, &QEventLoop::quit);
        loop_.exec();
    }
    void Stop() {
        stopped_ = true;
        loop_.quit();
    }

private:
    QEventLoop loop_;
    bool stopped_ = false;
};

class CoreUpgrades {
public:
    CoreUpgrades(const Options& options, const QString& password)
        : options_(options), password_(password),
          core_(*state_, system_.With(prompts_, prompts_, launcher_), {options.cfg, {}},
                QStringLiteral("core_upgrade")) {}
    ~CoreUpgrades() { core_.Shutdown(); }
    CoreUpgrades(const CoreUpgrades&) = delete;
    CoreUpgrades& operator=(const CoreUpgrades&) = delete;

    bool Start() { return core_.StartForCommands() == ManagerCore::CommandStart::Ready; }

    bool Discover() {
        if (!core_.Discovery()) {
            return false;
        }
        Wait answers;
        answers.Run(options_.waitSeconds * 1000);
        return true;
    }

    // One device, from finding its row to the upgrade operation's result; true when it succeeded.
    bool Upgrade(const QString& ip, const FirmwareImage& image) {
        std::optional<int> row = core_.DiscoveryList().FindRow(kIpColumn, ip);
        if (!row && Discover()) { // not in the list the last confirmation left
            row = core_.DiscoveryList().FindRow(kIpColumn, ip);
        }
        if (!row) {
            std::fprintf(stderr, "%s did not answer the discovery\n", qPrintable(ip));
            return false;
        }
        const DeviceKey device{false, core_.DiscoveryList().Text(*row, kMacColumn).toStdString()};
        Wait wait;
        std::optional<OperationResult> result;
        QObject watcher; // the connection ends with this device
        QObject::connect(&core_.Upgrade(), &UpgradeStart::upgradeFinished, &watcher,
                         [&](const QString&, const OperationResult& finished) {
                             result = finished;
                             wait.Stop();
                         });
        if (UpgradeBegin ended = core_.UpgradeDevice(device, password_, image.Share())) {
            result = std::move(*ended);
        } else {
            wait.Run(kDeviceLimitMilliseconds);
        }
        return result && result->Succeeded();
    }

private:
    const Options& options_;
    const QString password_;
    bench::PrintedPrompts prompts_;
    std::unique_ptr<ProgramState> state_ = std::make_unique<ProgramState>(); // large tables
    SystemPorts system_;
    DesktopLauncher launcher_;
    ManagerCore core_;
};

} // namespace

int main(int argc, char* argv[]) {
    const QCoreApplication app(argc, argv);
    const std::optional<Options> options = ReadOptions(QCoreApplication::arguments().mid(1));
    const QString password = qEnvironmentVariable("FENWICK_PASSWORD");
    if (!options || password.isEmpty()) {
        std::fprintf(stderr, "usage: FENWICK_PASSWORD=... core_upgrade --cfg DIR --image PATH "
                             "[--wait SECONDS] IP...\n");
        return 2;
    }
    // Opened once for every device, as fenwickctl opens it.
    FirmwareImage image;
    if (image.Open(TextView(QFile::encodeName(options->image))) != ImageOpening::Opened) {
        std::fprintf(stderr, "%s cannot be sent\n", qPrintable(options->image));
        return 1;
    }
    CoreUpgrades upgrades(*options, password);
    if (!upgrades.Start() || !upgrades.Discover()) {
        return 1;
    }
    bool allOk = true;
    for (const QString& ip : options->devices) {
        QElapsedTimer clock;
        clock.start();
        const bool ok = upgrades.Upgrade(ip, image);
        std::printf("%s %s %.3f\n", qPrintable(ip), ok ? "ok" : "failed",
                    static_cast<double>(clock.elapsed()) / 1000.0);
        std::fflush(stdout);
        allOk = allOk && ok;
    }
    return allOk ? 0 : 1;
}
