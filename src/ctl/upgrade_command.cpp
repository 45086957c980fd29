// upgrade: one image to each device in turn, each confirmed before the next begins; the first
// failure stops the rest unless --keep-going, so that a bad image cannot brick a whole rack.
#include "core/firmware/firmware_image.h"
#include "core/firmware/upgrade_start.h"
#include "core/lists/device_columns.h"
#include "core/lists/list_view_model.h"
#include "core/support/latin1.h"
#include "ctl/command_steps.h"
#include "ctl/ctl_commands.h"
#include "ctl/ctl_output.h"
#include "ctl/ctl_session.h"
#include "ctl/ctl_texts.h"
#include "ctl/exit_codes.h"
#include "ctl/stop_signals.h"
#include "ctl/upgrade_run.h"

#include <QElapsedTimer>
#include <QFile>
#include <algorithm>
#include <optional>

namespace fenwick::ctl {
namespace {

struct DeviceOutcome {
    QString device; // as typed
    QString mac;
    QString ip;
    QString result;
    QString reason;
    double seconds = 0;
    // The outcome of an earlier DEVICE that names the same switch: it is upgraded once.
    std::optional<std::size_t> duplicateOf;
};

QJsonObject OutcomeJson(const DeviceOutcome& outcome) {
    return {{QLatin1String("device"), outcome.device}, {QLatin1String("mac"), outcome.mac},
            {QLatin1String("ip"), outcome.ip},         {QLatin1String("result"), outcome.result},
            {QLatin1String("reason"), outcome.reason}, {QLatin1String("seconds"), outcome.seconds}};
}

QString OutcomeLine(const DeviceOutcome& outcome) {
    QString line =
        QStringLiteral("%1 %2 %3 %4 %5s")
            .arg(outcome.device, outcome.mac.isEmpty() ? QStringLiteral("-") : outcome.mac,
                 outcome.ip.isEmpty() ? QStringLiteral("-") : outcome.ip, outcome.result)
            .arg(outcome.seconds, 0, 'f', 1);
    if (!outcome.reason.isEmpty()) {
        line += u' ' + outcome.reason;
    }
    return Shown(line) + u'\n';
}

// Why an image cannot be sent, in fenwickctl's words; empty when it opened.
QString ImageProblem(ImageOpening opening) {
    switch (opening) {
    case ImageOpening::Opened:
        return {};
    case ImageOpening::NotFound:
        return texts::kImageNotFound;
    case ImageOpening::NotRegularFile:
        return texts::kImageNotRegular;
    case ImageOpening::Empty:
        return texts::kImageEmpty;
    case ImageOpening::TooLarge:
        return QString(texts::kImageTooLarge).arg(FirmwareImage::kMaxSize);
    }
    return texts::kImageNotFound;
}

constexpr int kMacColumn = ColumnOf(kDiscoveryFields, DeviceField::Mac);
constexpr int kIpColumn = ColumnOf(kDiscoveryFields, DeviceField::Ip);

} // namespace

int RunUpgrade(CtlSession& session, const CtlCommandLine& line) {
    const std::optional<std::vector<DeviceArgument>> devices = ReadDevices(line.devices);
    if (!devices) {
        return kExitUsage;
    }
    // Opened once for the whole rollout: every device gets the same bytes, and a file changed
    // meanwhile fails the devices still to come instead of sending them something else.
    FirmwareImage image;
    if (const QString problem = ImageProblem(image.Open(TextView(QFile::encodeName(line.image))));
        !problem.isEmpty()) {
        Say(QString(texts::kImageUnusable).arg(line.image, problem));
        return kExitUsage;
    }
    const std::optional<QString> password = CurrentPassword(line, line.devices.join(u' '));
    if (!password) {
        return kExitUsage;
    }
    if (const int started = session.Start(); started != kExitDone) {
        return started;
    }
    // Ctrl+C or a SIGTERM stops the rollout where it stands, like "Cancel" in the window, and
    // still says what became of every device.
    bool interrupted = false;
    const StopSignals stopSignals([&session, &interrupted] {
        interrupted = true;
        session.Core().Upgrade().Stop();
        session.Finish();
    });
    if (const int sent = session.Discover(line.waitSeconds * 1000); sent != kExitDone) {
        return sent;
    }

    // Each device is known by its MAC address from here on (empty: it did not answer): an
    // upgrade may change nothing of it, but the confirmation's discovery refills the list the
    // rows come from.
    std::vector<DeviceOutcome> outcomes;
    for (std::size_t i = 0; i < devices->size(); ++i) {
        DeviceOutcome outcome{line.devices[static_cast<qsizetype>(i)], {}, {}, {}, {}, 0, {}};
        if (const std::optional<int> row = session.FindDiscovered((*devices)[i])) {
            outcome.mac = session.Core().DiscoveryList().Text(*row, kMacColumn);
            outcome.ip = session.Core().DiscoveryList().Text(*row, kIpColumn);
            const auto first = std::find_if(
                outcomes.begin(), outcomes.end(),
                [&outcome](const DeviceOutcome& earlier) { return earlier.mac == outcome.mac; });
            if (first != outcomes.end()) {
                outcome.duplicateOf = static_cast<std::size_t>(first - outcomes.begin());
            }
        }
        outcomes.push_back(outcome);
    }

    bool stopped = false;
    for (DeviceOutcome& outcome : outcomes) {
        if (outcome.duplicateOf) {
            continue;
        }
        if (stopped || interrupted) {
            outcome.result = texts::kResultSkipped;
            outcome.reason = interrupted ? texts::kInterrupted : texts::kStoppedAfterFailure;
            continue;
        }
        QElapsedTimer clock;
        clock.start();
        std::optional<int> row;
        if (!outcome.mac.isEmpty()) {
            const DeviceArgument mac{DeviceArgument::Kind::Mac, outcome.mac.toStdString(), 0};
            row = session.FindDiscovered(mac);
            if (!row) { // not in the list the last confirmation left: look once more
                if (const int sent = session.Discover(line.waitSeconds * 1000); sent != kExitDone) {
                    return sent;
                }
                row = session.FindDiscovered(mac);
            }
        }
        UpgradeResult result;
        if (row && !interrupted) {
            result = UpgradeDevice(session, session.DiscoveredKey(*row), *password, image.Share(),
                                   outcome.device);
        } else {
            result.reason = QString(texts::kDidNotAnswer).arg(outcome.device);
        }
        if (interrupted && !result.ok) {
            result.reason = texts::kInterrupted;
        }
        outcome.result = result.ok ? texts::kResultOk : texts::kResultFailed;
        outcome.reason = result.reason;
        outcome.seconds = static_cast<double>(clock.elapsed()) / 1000.0;
        if (!result.ok) {
            // Said as it happens; the summary follows at the end.
            Say(QString(texts::kDeviceFailed).arg(outcome.device, result.reason));
        }
        stopped = !result.ok && !line.keepGoing;
    }

    for (DeviceOutcome& outcome : outcomes) {
        if (outcome.duplicateOf) {
            const DeviceOutcome& first = outcomes[*outcome.duplicateOf];
            outcome.result = first.result;
            outcome.reason = QString(texts::kDuplicateDevice).arg(first.device);
        }
    }

    bool allOk = true;
    QJsonArray array;
    QString summary;
    for (const DeviceOutcome& outcome : outcomes) {
        allOk = allOk && outcome.result == texts::kResultOk;
        array.append(OutcomeJson(outcome));
        summary += OutcomeLine(outcome);
    }
    if (line.json) {
        PrintJson(array);
    } else {
        Print(summary);
    }
    return allOk ? kExitDone : kExitDeviceFailed;
}

} // namespace fenwick::ctl
