/*
 * Drives a rollout of one image to many devices. `Start` builds a `Plan` (the state shared by all
 * devices) and one `Device` per distinct MAC address. `StartMore` moves devices into the trigger
 * queue. `OpenTriggerGate` sends one trigger at a time through `SetReplies`' turns. When a
 * trigger's wait ends acknowledged, the device's TFTP transfer starts; a successful transfer leads
 * to the restart wait and then to the confirmation's discovery. Every way a device can end goes
 * through `End`, which stops its timers, releases its claim, applies the policy, starts more
 * devices and finishes the rollout once none is left.
 */
#include "fleet_upgrade.h"

#include "codec/device_tables.h"
#include "codec/packet_header.h"
#include "codec/text_forms.h"
#include "core/config/config_texts.h"
#include "core/firmware/firmware_texts.h"
#include "core/firmware/tftp_port.h"
#include "core/firmware/tftp_transfer.h"
#include "core/firmware/upgrade_claims.h"
#include "core/firmware/upgrade_confirmation.h"
#include "core/firmware/upgrade_launch.h"
#include "core/firmware/upgrade_start.h"
#include "core/lists/list_view_model.h"
#include "core/protocol/discovery_service.h"
#include "core/protocol/set_replies.h"
#include "core/support/latin1.h"
#include "core/support/protocol_sockets.h"
#include "core/support/quiet_prompts.h"
#include "core/support/support_texts.h"
#include "core/support/unstacked_boxes.h"

#include <QSet>
#include <algorithm>
#include <deque>
#include <utility>
#include <vector>

namespace fenwick {
namespace {

// A device whose restart wait ends this soon after another's discovery is confirmed by that one.
constexpr int kJoinWindowMilliseconds = 1000;

// Wraps a refusal as a CheckFailed failure with the error caption, carrying which check failed.
OperationResult Refused(FailedCheck check, const QString& text) {
    return OperationResult::Failure(ResultKind::CheckFailed, text, texts::kCaptionError, check);
}

} // namespace

// Maps each step to its word in firmware_texts; the empty string after the switch is reached only
// for a value outside the enum.
QString FleetStepText(FleetStep step) {
    switch (step) {
    case FleetStep::Waiting:
        return texts::kFleetWaiting;
    case FleetStep::Triggering:
        return texts::kFleetTriggering;
    case FleetStep::Sending:
        return texts::kFleetSending;
    case FleetStep::Restarting:
        return texts::kFleetRestarting;
    case FleetStep::Confirming:
        return texts::kFleetConfirming;
    case FleetStep::Done:
        return texts::kFleetDone;
    }
    return {};
}

// One per distinct MAC address given to `Start`. Its timers' callbacks capture a reference to it,
// which stays valid because `Plan::devices` holds it by `unique_ptr` for the plan's whole life.
struct FleetUpgrade::Device {
    QString mac;
    std::uint32_t ip = 0;
    bool unicast = false;  // found in the Monitor List: triggered by unicast, as the window does
    OperationResult check; // as judged when the rollout started
    FleetStep step = FleetStep::Waiting;
    // Set only when it takes a place in `inFlight`; `End` gives that place back only for a started
    // device.
    bool started = false;
    // Once set, every timer, answer and transfer callback for this device returns without effect,
    // and `End` does nothing a second time.
    bool ended = false;
    bool acknowledged = false; // its trigger was answered
    QString refusedText;       // the device's error answer to its trigger
    UpgradeValues values;      // its own target, image path and bytes sent
    std::uint32_t sent = 0;
    std::uint32_t size = 0;
    std::unique_ptr<Timer> triggerWait;
    std::unique_ptr<Timer> restartWait;
    std::unique_ptr<Timer> answerWait;
    std::unique_ptr<TftpTransfer> transfer;
};

// The state of one rollout. The join window's callback captures a pointer to this plan, not
// `plan_`, so it always acts on the rollout that created it.
struct FleetUpgrade::Plan {
    explicit Plan(QObject* owner) : watcher(owner) {}

    QString password;
    FirmwareImage image;
    FleetPolicy policy;
    std::vector<std::unique_ptr<Device>> devices; // in the order given
    std::size_t next = 0;                         // the first not started
    // Devices started and not yet ended; bounded by 1 while the canary is pending, else by
    // `policy.parallel`.
    int inFlight = 0;
    bool stopped = false;       // no device starts any more
    bool canaryPending = false; // the first device is still the canary
    bool finished = false;
    // Started devices whose trigger is not yet sent; ended ones are dropped when they reach the
    // front.
    std::deque<Device*> triggerQueue;
    Device* triggering = nullptr;      // the device whose trigger waits for its answer
    std::unique_ptr<Timer> joinWindow; // runs for a second after each confirmation's discovery
    QSet<QString> heardSinceDiscovery; // devices that answered since the last discovery
    std::vector<Device*> joiners;      // restarted meanwhile, not heard: asked at its end
    QuietPrompts quiet;
    UnstackedBoxes boxes{quiet};
    // The connections of this rollout's transfers end with it.
    QObject watcher;
};

// Turns handed back by sets or the upgrade window reopen the gate, since `OpenTriggerGate` returns
// and waits when `TakeTurn` refuses. The rollout's own hand-backs are ignored here; the code that
// gives them back reopens the gate itself where more may follow.
FleetUpgrade::FleetUpgrade(ProgramState& state, ProtocolSockets& sockets, TftpPort& tftp,
                           Timers& timers, EventLog& log, SetReplies& replies,
                           DiscoveryService& discovery, const LocalAddresses& addresses,
                           MainLists lists, UpgradeClaims& claims, QObject* parent)
    : QObject(parent), state_(state), sockets_(sockets), tftp_(tftp), timers_(timers), log_(log),
      replies_(replies), discovery_(discovery), addresses_(addresses), lists_(lists),
      claims_(claims) {
    connect(&replies, &SetReplies::answerHeard, this, &FleetUpgrade::OnAnswerHeard);
    connect(&replies, &SetReplies::triggerRefused, this, &FleetUpgrade::OnTriggerRefused);
    connect(&replies, &SetReplies::turnGiven, this, [this](SetReplies::Sender from) {
        if (from != SetReplies::Sender::Rollout && Running()) {
            OpenTriggerGate();
        }
    });
}

FleetUpgrade::~FleetUpgrade() = default;

// The row count comes from the list model, not the table, and the MAC lookup searches only that
// many rows.
const DeviceRecord* FleetUpgrade::Listed(const DeviceKey& device, int& rows) const {
    const DeviceTable& table = device.inMonitor ? state_.MonitorTable : state_.DiscoveryTable;
    rows = device.inMonitor ? lists_.monitor.RowCount() : lists_.discovery.RowCount();
    const std::optional<int> index = device.inMonitor
                                         ? FindMonitorByMac(table, rows, device.macText)
                                         : FindDiscoveryByMac(table, rows, device.macText);
    return index ? &table[static_cast<std::size_t>(*index)] : nullptr;
}

OperationResult FleetUpgrade::Check(const DeviceKey& device) const {
    return Check(device, addresses_.List());
}

// This machine's addresses are listed once and reused for every device.
std::vector<OperationResult> FleetUpgrade::Check(const std::vector<DeviceKey>& devices) const {
    const std::vector<InterfaceAddress> local = addresses_.List();
    std::vector<OperationResult> results;
    results.reserve(devices.size());
    for (const DeviceKey& device : devices) {
        results.push_back(Check(device, local));
    }
    return results;
}

// The order of checks: still listed, agent versions acceptable, then the upgrade address judged
// against the table of the same list.
OperationResult FleetUpgrade::Check(const DeviceKey& device,
                                    std::span<const InterfaceAddress> local) const {
    int rows = 0;
    const DeviceRecord* record = Listed(device, rows);
    if (record == nullptr) {
        return Refused(
            FailedCheck::DeviceGone,
            QString(texts::kDeviceNoLongerListed).arg(QString::fromStdString(device.macText)));
    }
    if (OperationResult usable = CheckAgentVersions(*record, DeviceCommand::Upgrade);
        !usable.Succeeded()) {
        return usable;
    }
    return CheckUpgradeAddress(
        *record, device.inMonitor ? state_.MonitorTable : state_.DiscoveryTable, rows, local);
}

// A rollout under way or bad inputs refuse before anything changes. The last plan moves to
// `previous_`, so it is destroyed only when the next rollout starts. `parallel` is clamped, e.g. 0
// becomes 1 and 40 becomes 16.
OperationResult FleetUpgrade::Start(const std::vector<DeviceKey>& devices, const QString& password,
                                    FirmwareImage image, FleetPolicy policy) {
    if (Running()) {
        return Refused(FailedCheck::UpgradeUnderWay, texts::kRolloutUnderWay);
    }
    if (OperationResult checked = UpgradeStart::CheckInputs(password, image);
        !checked.Succeeded()) {
        return checked;
    }

    previous_ = std::move(plan_);
    plan_ = std::make_unique<Plan>(this);
    Plan& plan = *plan_;
    plan.password = password;
    plan.image = std::move(image);
    plan.policy = policy;
    plan.policy.parallel = std::clamp(policy.parallel, 1, FleetPolicy::kMaxParallel);
    plan.canaryPending = policy.canary;
    Plan* const started = &plan;
    plan.joinWindow = timers_.Create(Timers::Kind::SingleShot, [this, started] {
        SendConfirmation(*started, std::exchange(started->joiners, {}));
    });
    QSet<QString> given;
    const std::vector<InterfaceAddress> local = addresses_.List();
    for (const DeviceKey& key : devices) {
        // Two transfers to one device could not be told apart: it is upgraded once.
        if (const QString mac = QString::fromStdString(key.macText); !given.contains(mac)) {
            given.insert(mac);
        } else {
            continue;
        }
        auto device = std::make_unique<Device>();
        Device& d = *device;
        d.mac = QString::fromStdString(key.macText);
        d.check = Check(key, local);
        // Only a device that passed its checks is claimed. One the upgrade window already holds is
        // not refused now; it fails in its turn with that text.
        if (d.check.Succeeded() && !claims_.Claim(d.mac, UpgradeClaims::Holder::Rollout)) {
            d.check = Refused(FailedCheck::UpgradeUnderWay, texts::kDeviceUpgradedAlone);
        }
        if (d.check.Succeeded()) {
            int rows = 0;
            // The lookup cannot come back null here: `Check` just found the same key through
            // `Listed`.
            d.ip = Listed(key, rows)->IpAddress; // the check found it
            d.unicast = key.inMonitor;
        }
        d.triggerWait =
            timers_.Create(Timers::Kind::SingleShot, [this, &d] { OnTriggerWaitEnded(d); });
        d.restartWait =
            timers_.Create(Timers::Kind::SingleShot, [this, &d] { JoinConfirmation(d); });
        d.answerWait = timers_.Create(Timers::Kind::SingleShot, [this, &d] {
            OperationResult lost = OperationResult::Failure(
                ResultKind::NoReply, texts::kUpgradeFail, texts::kCaptionUpgradeResult);
            lost.icon = UserPrompts::Icon::Warning;
            End(d, FleetEnd::Failed, lost);
        });
        plan.devices.push_back(std::move(device));
    }
    // With no devices, or only devices that fail their checks, every device has ended by now and
    // `FinishIfDone` finishes the rollout before `Start` returns.
    StartMore();
    FinishIfDone();
    return OperationResult::Success();
}

void FleetUpgrade::Stop() {
    if (!Running()) {
        return;
    }
    Plan& plan = *plan_;
    plan.stopped = true;
    // Every device not ended, started or not, is ended as Interrupted. `End` does not start others
    // for that end.
    for (const std::unique_ptr<Device>& device : plan.devices) {
        if (!device->ended) {
            End(*device, FleetEnd::Interrupted,
                OperationResult::Failure(ResultKind::LocalFailure, {}, {}));
        }
    }
    // Leaves nothing for a later `StartMore`.
    plan.next = plan.devices.size();
    FinishIfDone();
}

bool FleetUpgrade::Running() const {
    return plan_ && !plan_->finished;
}

bool FleetUpgrade::Holds(const QString& macText) const {
    return claims_.HolderOf(macText) == UpgradeClaims::Holder::Rollout;
}

// Example: parallel 4 with a canary starts only the first device. Once it ends Upgraded,
// `canaryPending` clears and up to 4 run. A device that failed its checks ends in its turn without
// taking a place; with `keepGoing` off, that end stops the rollout and the rest are Skipped below.
void FleetUpgrade::StartMore() {
    Plan& plan = *plan_;
    while (!plan.stopped && plan.next < plan.devices.size() &&
           plan.inFlight < (plan.canaryPending ? 1 : plan.policy.parallel)) {
        // `next` advances before `End` can run, so the nested `StartMore` inside `End` never
        // handles the same device twice.
        Device& device = *plan.devices[plan.next++];
        if (!device.check.Succeeded()) {
            End(device, FleetEnd::Failed, device.check);
            continue;
        }
        device.started = true;
        ++plan.inFlight;
        SetStep(device, FleetStep::Triggering);
        plan.triggerQueue.push_back(&device);
        OpenTriggerGate();
    }
    while (plan.stopped && plan.next < plan.devices.size()) {
        End(*plan.devices[plan.next++], FleetEnd::Skipped,
            OperationResult::Failure(ResultKind::LocalFailure, {}, {}));
    }
}

// At most one trigger is out at a time. `triggering` stays set until the trigger's answer or the
// end of its wait.
void FleetUpgrade::OpenTriggerGate() {
    Plan& plan = *plan_;
    while (plan.triggering == nullptr && !plan.triggerQueue.empty()) {
        Device& device = *plan.triggerQueue.front();
        if (device.ended) {
            plan.triggerQueue.pop_front();
            continue;
        }
        // A set or the upgrade window's trigger awaits its answer; the turn comes back after.
        if (!replies_.TakeTurn(SetReplies::Sender::Rollout)) {
            return;
        }
        plan.triggerQueue.pop_front();
        SendTrigger(device);
        // Still null when `SendTrigger` failed and ended the device, so the turn just taken is
        // handed back.
        if (plan.triggering == nullptr) {
            replies_.GiveTurn(SetReplies::Sender::Rollout); // it could not be sent
        }
    }
}

void FleetUpgrade::EndTriggerWait() {
    plan_->triggering = nullptr;
    replies_.GiveTurn(SetReplies::Sender::Rollout);
}

// The password and MAC address go out as Latin-1 bytes. A send failure ends the device at once,
// without a wait.
void FleetUpgrade::SendTrigger(Device& device) {
    const QByteArray password = plan_->password.toLatin1();
    const QByteArray mac = device.mac.toLatin1();
    if (OperationResult sent = SendUpgradeTrigger(sockets_, state_, TextView(mac), device.ip,
                                                  device.unicast, TextView(password));
        !sent.Succeeded()) {
        End(device, FleetEnd::Failed, sent);
        return;
    }
    plan_->triggering = &device;
    device.triggerWait->Start(UpgradeStart::kAcknowledgementWaitMilliseconds);
}

// A trigger reply counts only from the device whose trigger is out. It sets `acknowledged` and
// frees the gate for the next trigger, but the device's trigger wait keeps running.
void FleetUpgrade::OnAnswerHeard(const QString& macText, int command) {
    if (!Running()) {
        return;
    }
    Plan& plan = *plan_;
    if (command == kCommandUpgradeTriggerReply && plan.triggering != nullptr &&
        plan.triggering->mac == macText) {
        // The device's transfer still begins when its wait is over, as the single upgrade's
        // does; the next device's trigger need not wait that long.
        plan.triggering->acknowledged = true;
        EndTriggerWait();
        OpenTriggerGate();
        return;
    }
    if (command != kCommandDeviceInfo) {
        return;
    }
    // Every device-info answer is remembered for the join window, whichever discovery it answers.
    plan.heardSinceDiscovery.insert(macText);
    // Only a device whose answer wait runs is confirmed; MAC addresses are unique in the plan, so
    // at most one matches.
    for (const std::unique_ptr<Device>& device : plan.devices) {
        if (!device->ended && device->mac == macText && device->answerWait->IsActive()) {
            End(*device, FleetEnd::Upgraded,
                OperationResult::Success(texts::kUpgradeSuccessful, texts::kCaptionUpgradeResult));
            return;
        }
    }
}

// Only the device's text is kept; `OnTriggerWaitEnded` decides the failure when the wait is over.
void FleetUpgrade::OnTriggerRefused(const QString& macText, const QString& deviceText) {
    if (Running() && plan_->triggering != nullptr && plan_->triggering->mac == macText) {
        plan_->triggering->refusedText = deviceText;
    }
}

void FleetUpgrade::OnTriggerWaitEnded(Device& device) {
    if (device.ended) {
        return;
    }
    // Still `triggering` only when no reply came, so the turn is given back here.
    if (plan_->triggering == &device) {
        EndTriggerWait();
    }
    if (!device.acknowledged) {
        // Without a refusal text it is NoReply; with one it is DeviceError, carrying the device's
        // text.
        OperationResult unanswered = OperationResult::Failure(
            device.refusedText.isEmpty() ? ResultKind::NoReply : ResultKind::DeviceError,
            texts::kTriggerFail, texts::kCaptionError);
        unanswered.deviceText = device.refusedText;
        End(device, FleetEnd::Failed, unanswered);
        OpenTriggerGate();
        return;
    }
    OpenTriggerGate();
    StartTransfer(device);
}

// Fills this device's own `UpgradeValues` as the upgrade window's fields would be, and sends a
// share of the plan's image. Connections use `plan.watcher` as context, so they are cut when the
// plan is destroyed.
void FleetUpgrade::StartTransfer(Device& device) {
    Plan& plan = *plan_;
    SetStep(device, FleetStep::Sending);
    device.values.UpgradeTargetIp = device.ip;
    device.values.UpgradeTargetInMonitor = device.unicast;
    SetFieldText(device.values.FirmwarePath, plan.image.Path());
    device.size = plan.image.Size();
    device.transfer =
        std::make_unique<TftpTransfer>(device.values, plan.boxes, tftp_, timers_, log_, nullptr);
    TftpTransfer& transfer = *device.transfer;
    connect(&transfer, &TftpTransfer::progressChanged, &plan.watcher,
            [this, &device](quint32 sent, quint32 size) {
                device.sent = sent;
                emit progressChanged(device.mac, sent, size);
            });
    // The step moves to Restarting as soon as the final block is acknowledged, so an end from here
    // on reports it as having taken the whole image.
    connect(&transfer, &TftpTransfer::finalAcknowledged, &plan.watcher, [this, &device] {
        if (!device.ended) {
            SetStep(device, FleetStep::Restarting);
        }
    });
    connect(&transfer, &TftpTransfer::transferFinished, &plan.watcher,
            [this, &device](const OperationResult& result) { OnTransferFinished(device, result); });
    // A start that fails has reported its end through transferFinished.
    static_cast<void>(transfer.StartTftpTransfer(plan.image.Share()));
}

// On success the step may already be Restarting from `finalAcknowledged`; `SetStep` then emits
// nothing again.
void FleetUpgrade::OnTransferFinished(Device& device, const OperationResult& result) {
    if (device.ended) {
        return; // stopped: the cancel's own end says nothing more
    }
    if (!result.Succeeded()) {
        End(device, FleetEnd::Failed, result);
        return;
    }
    SetStep(device, FleetStep::Restarting);
    device.restartWait->Start(UpgradeConfirmation::kRestartWaitMilliseconds);
}

// Example: device A's discovery goes out at t=0, so the window runs until t=1000. If B's restart
// wait ends at t=400 and B has answered since t=0, it is Upgraded at once. Otherwise it joins,
// gets an answer wait from now, and at t=1000 the window's callback sends a new discovery and
// restarts B's answer wait from then.
void FleetUpgrade::JoinConfirmation(Device& device) {
    if (device.ended) {
        return;
    }
    Plan& plan = *plan_;
    SetStep(device, FleetStep::Confirming);
    if (!plan.joinWindow->IsActive()) {
        SendConfirmation(plan, {&device});
        return;
    }
    if (plan.heardSinceDiscovery.contains(device.mac)) {
        End(device, FleetEnd::Upgraded,
            OperationResult::Success(texts::kUpgradeSuccessful, texts::kCaptionUpgradeResult));
        return;
    }
    // It may have been restarting still when that discovery went out: an answer from now on
    // confirms it, and it is asked again when the second is over.
    plan.joiners.push_back(&device);
    device.answerWait->Start(UpgradeConfirmation::kAnswerWaitMilliseconds);
}

// Ended devices are dropped first; if none is left, no discovery goes out and the window is not
// restarted.
void FleetUpgrade::SendConfirmation(Plan& plan, std::vector<Device*> devices) {
    std::erase_if(devices, [](const Device* device) { return device->ended; });
    if (devices.empty()) {
        return;
    }
    // Cleared before sending, so the join window counts only answers heard after this discovery.
    plan.heardSinceDiscovery.clear();
    const OperationResult sent =
        discovery_.SendRequest(sockets_.BroadcastSocket(), DiscoveryService::Counting::NotCounted);
    // The window starts even when the send failed; the devices given here then fail with the
    // send's result.
    plan.joinWindow->Start(kJoinWindowMilliseconds);
    for (Device* device : devices) {
        if (sent.Succeeded()) {
            device->answerWait->Start(UpgradeConfirmation::kAnswerWaitMilliseconds);
        } else {
            End(*device, FleetEnd::Failed, sent);
        }
    }
}

// `ended` is set first, so callbacks reached from the steps below return early. The step is
// captured before it becomes Done, so the report says where the device stood.
void FleetUpgrade::End(Device& device, FleetEnd end, OperationResult result) {
    if (device.ended) {
        return;
    }
    Plan& plan = *plan_;
    device.ended = true;
    claims_.Release(device.mac, UpgradeClaims::Holder::Rollout);
    const FleetStep stage = device.step;
    device.triggerWait->Stop();
    device.restartWait->Stop();
    device.answerWait->Stop();
    if (plan.triggering == &device) {
        EndTriggerWait();
    }
    if (device.started) {
        --plan.inFlight;
    }
    // Only a Failed end stops new devices; Skipped and Interrupted ends do not.
    if (end == FleetEnd::Failed && !plan.policy.keepGoing) {
        plan.stopped = true;
    }
    // The first started device to end decides the canary. Any end but Upgraded stops the rollout,
    // even with `keepGoing` on.
    if (plan.canaryPending && device.started) {
        plan.canaryPending = false;
        plan.stopped = plan.stopped || end != FleetEnd::Upgraded; // the rest wait for its success
    }
    SetStep(device, FleetStep::Done);
    emit deviceFinished(device.mac, FleetDeviceEnd{end, stage, result, device.sent, device.size});
    // Cancelled after its end is reported: the cancel's own end is ignored above. A transfer in
    // the pause after its final block goes on to its end; the device is writing the image.
    if (device.transfer) {
        device.transfer->Cancel();
    }
    // Stop() ends every device itself, the ones not started as Interrupted.
    if (end != FleetEnd::Interrupted) {
        StartMore();
        OpenTriggerGate();
        FinishIfDone();
    }
}

void FleetUpgrade::SetStep(Device& device, FleetStep step) {
    if (device.step != step) {
        device.step = step;
        emit stepChanged(device.mac, step);
    }
}

// Runs once: after every device has ended, the plan's image is closed and `rolloutFinished`
// follows the last `deviceFinished`.
void FleetUpgrade::FinishIfDone() {
    Plan& plan = *plan_;
    if (plan.finished || !std::all_of(plan.devices.begin(), plan.devices.end(),
                                      [](const std::unique_ptr<Device>& d) { return d->ended; })) {
        return;
    }
    plan.finished = true;
    plan.image.Close();
    emit rolloutFinished();
}

} // namespace fenwick
