// upgrade: one image to many devices, up to --parallel at a time, each confirmed; the first
// failure stops new devices unless --keep-going, so that a bad image cannot brick a whole rack,
// and --canary tries the image on one device before any other gets it.
#include "core/firmware/firmware_image.h"
#include "core/firmware/fleet_upgrade.h"
#include "core/lists/device_columns.h"
#include "core/lists/list_view_model.h"
#include "core/support/latin1.h"
#include "ctl/command_steps.h"
#include "ctl/ctl_commands.h"
#include "ctl/ctl_output.h"
#include "ctl/ctl_session.h"
#include "ctl/ctl_texts.h"
#include "ctl/device_argument.h"
#include "ctl/exit_codes.h"
#include "ctl/result_sentences.h"
#include "ctl/stop_signals.h"
#include "ctl/upgrade_progress.h"
#include "ctl/upgrade_reason.h"

#include <QElapsedTimer>
#include <QFile>
#include <algorithm>
#include <cstdio>
#include <map>
#include <optional>

namespace fenwick::ctl {
namespace {

struct DeviceOutcome {
    QString device; // as typed
    QString mac;    // empty: it did not answer the discovery
    QString ip;
    bool loaderMode = false;
    QString result; // empty until it has ended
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

QString ResultText(FleetEnd end) {
    switch (end) {
    case FleetEnd::Upgraded:
        return texts::kResultOk;
    case FleetEnd::Failed:
        return texts::kResultFailed;
    case FleetEnd::Skipped:
        return texts::kResultSkipped;
    case FleetEnd::Interrupted:
        return texts::kResultInterrupted;
    }
    return texts::kResultFailed;
}

constexpr int kMacColumn = ColumnOf(kDiscoveryFields, DeviceField::Mac);
constexpr int kIpColumn = ColumnOf(kDiscoveryFields, DeviceField::Ip);

// The DEVICE texts with `-` replaced by standard input's lines, blank lines and `#` comments
// left out.
QStringList DeviceTexts(const QStringList& typed) {
    QStringList texts;
    for (const QString& text : typed) {
        if (text != QLatin1String("-")) {
            texts << text;
            continue;
        }
        QFile input;
        if (!input.open(stdin, QIODevice::ReadOnly)) {
            continue;
        }
        for (const QByteArray& line : input.readAll().split('\n')) {
            const QString device = QString::fromLocal8Bit(line).section(u'#', 0, 0).trimmed();
            if (!device.isEmpty()) {
                texts << device;
            }
        }
    }
    return texts;
}

// One rollout: the devices' outcomes as they end, each said at once, and the progress lines.
class Rollout {
public:
    Rollout(CtlSession& session, const CtlCommandLine& line, std::vector<DeviceOutcome>& outcomes)
        : session_(session), line_(line), outcomes_(outcomes) {}

    // Runs the rollout of the devices that answered; returns once every device has ended.
    void Run(const QString& password, FirmwareImage image) {
        FleetUpgrade& fleet = session_.Core().Fleet();
        QObject watcher;
        QObject::connect(&fleet, &FleetUpgrade::stepChanged, &watcher,
                         [this](const QString& mac, FleetStep step) { OnStep(mac, step); });
        QObject::connect(&fleet, &FleetUpgrade::progressChanged, &watcher,
                         [this](const QString& mac, quint32 sent, quint32 size) {
                             progress_.Show(Name(mac), sent, size);
                         });
        QObject::connect(
            &fleet, &FleetUpgrade::deviceFinished, &watcher,
            [this](const QString& mac, const FleetDeviceEnd& end) { OnEnded(mac, end); });
        QObject::connect(&fleet, &FleetUpgrade::rolloutFinished, &watcher,
                         [this] { session_.Finish(); });

        std::vector<DeviceKey> keys;
        for (std::size_t i = 0; i < outcomes_.size(); ++i) {
            const DeviceOutcome& outcome = outcomes_[i];
            if (outcome.mac.isEmpty()) {
                Ended(i, texts::kResultFailed, QString(texts::kDidNotAnswer).arg(outcome.device));
            } else if (!outcome.duplicateOf) {
                keys.push_back({false, outcome.mac.toStdString()});
                byMac_[outcome.mac] = i;
            }
        }
        // A device that did not answer is a failure before anything is sent.
        if (keys.empty() || (failures_ > 0 && !line_.keepGoing)) {
            EndTheRest(texts::kResultSkipped, texts::kStoppedAfterFailure);
            return;
        }
        const OperationResult started = fleet.Start(
            keys, password, std::move(image), {line_.parallel, line_.canary, line_.keepGoing});
        if (!started.Succeeded()) {
            EndTheRest(texts::kResultFailed,
                       CheckSentence(started.check, outcomes_.front().device));
            return;
        }
        session_.RunUntilFinished(-1);
    }

    // Stops every device where it stands (Ctrl+C).
    void Stop() { session_.Core().Fleet().Stop(); }

    // Says of every device that has not ended (its duplicates with it) that it ended so.
    void EndTheRest(const QString& result, const QString& reason) {
        for (std::size_t i = 0; i < outcomes_.size(); ++i) {
            if (outcomes_[i].result.isEmpty() && !outcomes_[i].duplicateOf) {
                Ended(i, result, reason);
            }
        }
    }

private:
    QString Name(const QString& mac) const {
        const auto found = byMac_.find(mac);
        return found == byMac_.end() ? Shown(mac) : Shown(outcomes_[found->second].device);
    }

    void OnStep(const QString& mac, FleetStep step) {
        if (step == FleetStep::Triggering) {
            clocks_[mac].start();
        }
        if (step == FleetStep::Sending || step == FleetStep::Done) {
            return; // the bar, then the result
        }
        progress_.ShowStep(Name(mac), FleetStepText(step));
    }

    void OnEnded(const QString& mac, const FleetDeviceEnd& end) {
        const auto found = byMac_.find(mac);
        if (found == byMac_.end()) {
            return;
        }
        const std::size_t index = found->second;
        const auto clock = clocks_.find(mac);
        outcomes_[index].seconds =
            clock == clocks_.end() ? 0.0 : static_cast<double>(clock->second.elapsed()) / 1000.0;
        QString reason = EndReason(end, outcomes_[index].device);
        // A device never started when the rollout was stopped: skipped, for that reason.
        const bool neverStarted =
            end.end == FleetEnd::Interrupted && end.stage == FleetStep::Waiting;
        progress_.Remove(Name(mac));
        Ended(index, neverStarted ? QString(texts::kResultSkipped) : ResultText(end.end), reason);
    }

    // Says how device `index` ended, and then its duplicates.
    void Ended(std::size_t index, const QString& result, const QString& reason) {
        DeviceOutcome& outcome = outcomes_[index];
        outcome.result = result;
        outcome.reason = reason;
        progress_.Clear();
        Tell(outcome);
        if (result == texts::kResultFailed) {
            ++failures_;
            Say(QString(texts::kDeviceFailed).arg(outcome.device, reason));
        }
        for (DeviceOutcome& twice : outcomes_) {
            if (twice.duplicateOf == index) {
                twice.result = result;
                twice.reason = QString(texts::kDuplicateDevice).arg(outcome.device);
                Tell(twice);
            }
        }
        progress_.Draw();
    }

    void Tell(const DeviceOutcome& outcome) {
        if (line_.json) {
            PrintJson(OutcomeJson(outcome));
        } else {
            Print(OutcomeLine(outcome));
        }
    }

    CtlSession& session_;
    const CtlCommandLine& line_;
    std::vector<DeviceOutcome>& outcomes_;
    std::map<QString, std::size_t> byMac_;
    std::map<QString, QElapsedTimer> clocks_;
    UpgradeProgress progress_;
    int failures_ = 0;
};

// --dry-run: what the rollout would do, and what would stop it, with nothing sent to a device.
int PrintPlan(CtlSession& session, const CtlCommandLine& line,
              const std::vector<DeviceOutcome>& outcomes, const FirmwareImage& image) {
    int ready = 0;
    for (const DeviceOutcome& outcome : outcomes) {
        QString reason;
        if (outcome.mac.isEmpty()) {
            reason = QString(texts::kDidNotAnswer).arg(outcome.device);
        } else if (outcome.duplicateOf) {
            reason = QString(texts::kDuplicateDevice).arg(outcomes[*outcome.duplicateOf].device);
        } else if (const OperationResult checked =
                       session.Core().Fleet().Check({false, outcome.mac.toStdString()});
                   !checked.Succeeded()) {
            reason = CheckSentence(checked.check, outcome.device);
        }
        const bool usable = reason.isEmpty() || outcome.duplicateOf.has_value();
        ready += usable && !outcome.duplicateOf ? 1 : 0;
        const QString result = usable ? texts::kResultReady : texts::kResultFailed;
        if (line.json) {
            PrintJson(QJsonObject{{QLatin1String("device"), outcome.device},
                                  {QLatin1String("mac"), outcome.mac},
                                  {QLatin1String("ip"), outcome.ip},
                                  {QLatin1String("loader_mode"), outcome.loaderMode},
                                  {QLatin1String("result"), result},
                                  {QLatin1String("reason"), reason}});
            continue;
        }
        QString text =
            QStringLiteral("%1 %2 %3 %4")
                .arg(outcome.device, outcome.mac.isEmpty() ? QStringLiteral("-") : outcome.mac,
                     outcome.ip.isEmpty() ? QStringLiteral("-") : outcome.ip, result);
        if (outcome.loaderMode) {
            text += QStringLiteral(" (loader mode)");
        }
        if (!reason.isEmpty()) {
            text += u' ' + reason;
        }
        Print(Shown(text) + u'\n');
    }
    const auto devices = static_cast<int>(
        std::count_if(outcomes.begin(), outcomes.end(),
                      [](const DeviceOutcome& outcome) { return !outcome.duplicateOf; }));
    Say(QString(texts::kPlan)
            .arg(ready)
            .arg(devices)
            .arg(Latin1(image.Path()))
            .arg(image.Size())
            .arg(line.parallel)
            .arg(line.canary ? texts::kPlanCanary : QLatin1String("")));
    return ready == devices ? kExitDone : kExitDeviceFailed;
}

} // namespace

int RunUpgrade(CtlSession& session, const CtlCommandLine& line) {
    const QStringList typed = DeviceTexts(line.devices);
    if (typed.isEmpty()) {
        Say(texts::kNoDevicesGiven);
        return kExitUsage;
    }
    const std::optional<std::vector<DeviceArgument>> devices = ReadDevices(typed);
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
    std::optional<QString> password;
    if (!line.dryRun) {
        password = CurrentPassword(line, typed.join(u' '));
        if (!password) {
            return kExitUsage;
        }
    }
    if (const int started = session.Start(); started != kExitDone) {
        return started;
    }
    std::vector<DeviceOutcome> outcomes;
    Rollout rollout(session, line, outcomes);
    // Ctrl+C or a SIGTERM stops every device where it stands, like "Cancel" in the window, and
    // still says what became of each.
    bool interrupted = false;
    const StopSignals stopSignals([&session, &interrupted, &rollout] {
        interrupted = true;
        rollout.Stop();
        session.Finish();
    });
    if (const int sent = session.Discover(line.waitSeconds * 1000); sent != kExitDone) {
        return sent;
    }

    // Each device is known by its MAC address from here on: the confirmations' discoveries
    // empty and refill the list the rows come from.
    for (std::size_t i = 0; i < devices->size(); ++i) {
        DeviceOutcome outcome{typed[static_cast<qsizetype>(i)], {}, {}, false, {}, {}, 0, {}};
        if (const std::optional<int> row = session.FindDiscovered((*devices)[i])) {
            outcome.mac = session.Core().DiscoveryList().Text(*row, kMacColumn);
            outcome.ip = session.Core().DiscoveryList().Text(*row, kIpColumn);
            const DeviceRecord* record = session.DiscoveredRecord(*row);
            outcome.loaderMode = record != nullptr && record->AgentState == kAgentStateLoader;
            const auto first = std::find_if(
                outcomes.begin(), outcomes.end(),
                [&outcome](const DeviceOutcome& earlier) { return earlier.mac == outcome.mac; });
            if (first != outcomes.end()) {
                outcome.duplicateOf = static_cast<std::size_t>(first - outcomes.begin());
            }
        }
        outcomes.push_back(outcome);
    }
    if (line.dryRun) {
        return PrintPlan(session, line, outcomes, image);
    }
    if (interrupted) {
        rollout.EndTheRest(texts::kResultSkipped, texts::kInterrupted); // Ctrl+C came first
    } else {
        rollout.Run(*password, std::move(image));
    }

    std::map<QString, int> counts;
    bool allOk = true;
    for (const DeviceOutcome& outcome : outcomes) {
        const QString result = outcome.result.isEmpty() ? texts::kResultSkipped : outcome.result;
        ++counts[result];
        allOk = allOk && result == texts::kResultOk;
    }
    if (!line.json) {
        Print(QString(texts::kRolloutSummary)
                  .arg(counts[texts::kResultOk])
                  .arg(counts[texts::kResultFailed])
                  .arg(counts[texts::kResultSkipped])
                  .arg(counts[texts::kResultInterrupted]));
    }
    return allOk ? kExitDone : kExitDeviceFailed;
}

} // namespace fenwick::ctl
