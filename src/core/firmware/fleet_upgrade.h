// A rollout: one image to many devices, several at a time. Each device goes through the steps
// of a single upgrade (its trigger and the wait for its acknowledgement, the TFTP transfer, the
// pause and the restart, a discovery it must answer) with state, timers and result of its own,
// while the rollout decides which device starts when: at most `parallel` in flight, with a
// canary alone first, and no new device after a failure unless told to keep going.
//
// What devices share, and how:
// - The TFTP port: every transfer sends and receives on the one local port (TftpPort), each
//   taking only the datagrams of its own device's address and port.
// - The image: opened once by the caller; each transfer reads a share of it, so every device
//   gets the same bytes and a change to the file fails the devices still to come.
// - The trigger's sequence number: a trigger is acknowledged only with the sequence the last
//   acknowledgement left, so the devices' triggers go out one after another, each once the one
//   before is answered or its wait is over, taking turns with sets and the upgrade window's
//   trigger (SetReplies::TakeTurn).
// - The confirmation's discovery: a device whose restart wait ends within a second of another
//   device's discovery is confirmed by an answer to that one, instead of emptying the
//   Discovery List again; one that has not answered it by the end of that second, perhaps
//   still restarting when it went out, is asked by a discovery of its own then.
//
// The rollout shows no box: each device ends in a result, which the caller tells.
#pragma once

#include "core/config/device_selection.h"
#include "core/firmware/firmware_image.h"
#include "core/lists/main_lists.h"
#include "core/ports/local_addresses.h"
#include "core/support/operation_result.h"

#include <QObject>
#include <QString>
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

namespace fenwick {

class DiscoveryService;
class EventLog;
class LocalAddresses;
class ProtocolSockets;
class SetReplies;
class TftpPort;
class Timers;
class UpgradeClaims;
struct DeviceRecord;
struct ProgramState;

// Where a device of a rollout stands.
enum class FleetStep {
    Waiting,    // not started yet
    Triggering, // its trigger is out, or waits for the one before it to be answered
    Sending,    // the image is being sent
    Restarting, // the final block is acknowledged: the device writes the image and restarts
    Confirming, // the discovery is out; waiting for the device's answer
    Done,
};

// The step as one word ("sending"), as the faces show it.
QString FleetStepText(FleetStep step);

// How a device of a rollout ended.
enum class FleetEnd {
    Upgraded,    // it answered after its restart
    Failed,      // a check, the device or this machine failed it; `result` says how
    Skipped,     // never started: an earlier device failed and the rollout does not keep going
    Interrupted, // stopped where it stood by Stop()
};

struct FleetPolicy {
    static constexpr int kMaxParallel = 16;
    int parallel = 1;       // devices in flight at most, 1 to kMaxParallel
    bool canary = false;    // the first device alone, the others once it is confirmed
    bool keepGoing = false; // a failure does not stop new devices from starting
};

struct FleetDeviceEnd {
    FleetEnd end = FleetEnd::Failed;
    FleetStep stage = FleetStep::Waiting; // the step it was in when it ended
    OperationResult result;               // Success when upgraded; the box's text otherwise
    std::uint32_t sent = 0;               // bytes of the image sent for the first time
    std::uint32_t size = 0;               // the image's size

    // Whether it had taken its whole image: a device stopped after that writes it and restarts
    // all the same, and may come back upgraded.
    bool TookWholeImage() const {
        return stage == FleetStep::Restarting || stage == FleetStep::Confirming;
    }
};

class FleetUpgrade final : public QObject {
    Q_OBJECT

public:
    // A rollout claims its devices in `claims` from its start until each has ended: one the
    // upgrade window holds is not upgraded here too. Its triggers take turns in `replies` with
    // sets and the upgrade window's.
    FleetUpgrade(ProgramState& state, ProtocolSockets& sockets, TftpPort& tftp, Timers& timers,
                 EventLog& log, SetReplies& replies, DiscoveryService& discovery,
                 const LocalAddresses& addresses, MainLists lists, UpgradeClaims& claims,
                 QObject* parent = nullptr);
    ~FleetUpgrade() override;

    // Whether `device` could be upgraded in a rollout, judged as the single upgrade judges it
    // (its agent's versions, an address shared within its list, a subnet of this machine);
    // nothing is sent. Loader mode and interface version 0 pass: the upgrade mends them.
    [[nodiscard]] OperationResult Check(const DeviceKey& device) const;
    // The same for each of `devices`, this machine's addresses read once for all (a window
    // listing every switch).
    [[nodiscard]] std::vector<OperationResult> Check(const std::vector<DeviceKey>& devices) const;

    // Begins the rollout of `image` to `devices`, in their order, with `password`. Refused at
    // once (CheckFailed) for a password of the wrong length, an image that is not open or has
    // changed, or a rollout under way; otherwise Success, and each device then ends with
    // deviceFinished (in the order they end), the rollout with rolloutFinished. A device given
    // twice is upgraded (and reported) once; `policy.parallel` is held to 1..kMaxParallel. The
    // devices are judged now (a key no list holds fails in its turn), and known by their MAC
    // address and address from here on: a confirmation's discovery empties the Discovery List
    // meanwhile.
    [[nodiscard]] OperationResult Start(const std::vector<DeviceKey>& devices,
                                        const QString& password, FirmwareImage image,
                                        FleetPolicy policy);
    // Stops every device where it stands: nothing more is sent, and every device not ended
    // ends as Interrupted, those not started in the step Waiting (a device already writing its
    // image is left to finish on its own).
    void Stop();

    bool Running() const;
    // Whether the rollout has claimed `macText` and it has not ended yet (started or not).
    bool Holds(const QString& macText) const;

signals:
    void stepChanged(const QString& macText, fenwick::FleetStep step);
    // A block of `macText`'s image has gone out for the first time.
    void progressChanged(const QString& macText, quint32 sent, quint32 size);
    // Once for every device of the rollout.
    void deviceFinished(const QString& macText, const fenwick::FleetDeviceEnd& end);
    // After the last deviceFinished.
    void rolloutFinished();

private:
    struct Device;
    struct Plan;

    [[nodiscard]] OperationResult Check(const DeviceKey& device,
                                        std::span<const InterfaceAddress> local) const;
    // The entry of `device`'s list that holds it (null: none), and that list's row count.
    const DeviceRecord* Listed(const DeviceKey& device, int& rows) const;
    // Devices start while there is room, the canary alone.
    void StartMore();
    // The trigger of the next device queued for it, when none waits for its answer.
    void OpenTriggerGate();
    void SendTrigger(Device& device);
    // The trigger under way has its answer, or will never have it: the turn is given back.
    void EndTriggerWait();
    void OnTriggerWaitEnded(Device& device);
    void StartTransfer(Device& device);
    void OnTransferFinished(Device& device, const OperationResult& result);
    // The restart wait has ended: the device answers a discovery sent now, or one sent less
    // than a second ago, or else one sent when that second is over.
    void JoinConfirmation(Device& device);
    // A discovery for `devices`, each given its answer wait from now.
    void SendConfirmation(Plan& plan, std::vector<Device*> devices);
    void OnAnswerHeard(const QString& macText, int command);
    void OnTriggerRefused(const QString& macText, const QString& deviceText);
    // Every end of a device: its timers stopped, its end reported, the rollout's policy
    // applied, and the next devices started.
    void End(Device& device, FleetEnd end, OperationResult result);
    void SetStep(Device& device, FleetStep step);
    void FinishIfDone();

    ProgramState& state_;
    ProtocolSockets& sockets_;
    TftpPort& tftp_;
    Timers& timers_;
    EventLog& log_;
    SetReplies& replies_;
    DiscoveryService& discovery_;
    const LocalAddresses& addresses_;
    MainLists lists_;
    UpgradeClaims& claims_;
    std::unique_ptr<Plan> plan_; // the rollout under way, or the last one
    // The rollout before, kept while a slot of the last one's signals may still run in it.
    std::unique_ptr<Plan> previous_;
};

} // namespace fenwick
