/*
 * Builds and wires the manager's services over one shared ProgramState and the given ports, then
 * passes each window action or command to the service that carries it out. The lists, trap
 * indicator, trap list, SetReplies, UpgradeStart and selection rule are Qt children of the core;
 * the other services are owned through unique pointers. Initialise carries on past every failure
 * and starts polling. StartForCommands stops at the first failure and starts no polling. Both
 * clear the tables and load the definition before opening sockets, because the ports and the agent
 * key come from it. Shutdown stops polling and closes the sockets.
 */
#include "manager_core.h"

#include "core/app/app_texts.h"
#include "core/config/password_change.h"
#include "core/config/remote_addition.h"
#include "core/config/web_access.h"
#include "core/firmware/firmware_texts.h"
#include "core/firmware/fleet_upgrade.h"
#include "core/firmware/tftp_port.h"
#include "core/firmware/tftp_transfer.h"
#include "core/firmware/upgrade_confirmation.h"
#include "core/firmware/upgrade_launch.h"
#include "core/lists/device_columns.h"
#include "core/lists/list_export.h"
#include "core/lists/monitor_file.h"
#include "core/lists/monitor_list_service.h"
#include "core/lists/selection_rule.h"
#include "core/monitor/event_log.h"
#include "core/monitor/liveness_polling.h"
#include "core/monitor/trap_list.h"
#include "core/monitor/trap_reception.h"
#include "core/monitor/trap_table.h"
#include "core/protocol/definition_loader.h"
#include "core/protocol/discovery_service.h"
#include "core/protocol/reply_dispatcher.h"
#include "core/protocol/set_replies.h"
#include "core/support/folder_trust.h"
#include "core/support/latin1.h"
#include "core/support/protocol_sockets.h"

namespace fenwick {

namespace {

// The two main lists with their selections, owned by `owner`.
MainLists MakeLists(QObject* owner) {
    // Both models and both selections are parented to owner, so Qt deletes them with it; the
    // returned MainLists holds only references.
    auto* discovery = new ListViewModel(DiscoveryColumns(), owner);
    auto* monitor = new ListViewModel(MonitorColumns(), owner);
    return {*discovery, *new ListSelection(discovery, owner), *monitor,
            *new ListSelection(monitor, owner)};
}

} // namespace

ManagerCore::ManagerCore(ProgramState& state, Ports ports, ConfigFolders folders,
                         QString applicationName, QObject* parent)
    : QObject(parent), state_(state), ports_(ports), folders_(std::move(folders)),
      boxes_(ports.prompts), upgradeBoxes_(ports.upgradePrompts), lists_(MakeLists(this)),
      trapIndicator_(new TrapIndicator(this)), trapList_(new TrapList(state, this)),
      sockets_(std::make_unique<ProtocolSockets>(ports.sockets, ports.prompts)),
      monitor_(std::make_unique<MonitorListService>(state, ports.prompts, lists_)),
      monitorFile_(std::make_unique<MonitorFile>(state.MonitorTable, ports.prompts, *monitor_,
                                                 folders_.folder)),
      listExport_(std::make_unique<ListExport>(ports.prompts, lists_)),
      eventLog_(std::make_unique<EventLog>(folders_.folder, boxes_, ports.clock, ports.launcher)),
      trapReception_(std::make_unique<TrapReception>(state, *monitor_, *eventLog_, ports.clock,
                                                     *trapIndicator_)),
      setReplies_(new SetReplies(state.Pending, ports.timers, this)),
      discovery_(
          std::make_unique<DiscoveryService>(state, boxes_, lists_, *monitor_, *setReplies_)),
      dispatcher_(std::make_unique<ReplyDispatcher>(state.Reply, boxes_, *discovery_, *setReplies_,
                                                    *trapReception_)),
      polling_(std::make_unique<LivenessPolling>(state, boxes_, ports.timers, ports.clock,
                                                 *sockets_, *monitor_, *eventLog_,
                                                 std::move(applicationName))),
      upgradeConfirmation_(std::make_unique<UpgradeConfirmation>(state.Reply, boxes_, ports.timers,
                                                                 *discovery_, *sockets_)),
      tftpPort_(std::make_unique<TftpPort>(ports.sockets)),
      tftp_(std::make_unique<TftpTransfer>(state.Upgrade, upgradeBoxes_, *tftpPort_, ports.timers,
                                           *eventLog_, upgradeConfirmation_.get())),
      selection_(std::make_unique<DeviceSelection>(state, ports.prompts, lists_)),
      setRequest_(std::make_unique<SetRequest>(state, *sockets_, *monitor_, *setReplies_)),
      configurationSet_(
          std::make_unique<ConfigurationSet>(state, ports.prompts, *selection_, *setRequest_)),
      passwordChange_(std::make_unique<PasswordChange>(ports.prompts, *selection_, *setRequest_)),
      remoteAddition_(std::make_unique<RemoteAddition>(state, ports.prompts, lists_, *monitor_)),
      webAccess_(std::make_unique<WebAccess>(state, ports.prompts, boxes_, lists_, ports.launcher)),
      upgradeLaunch_(std::make_unique<UpgradeLaunch>(state, ports.prompts, ports.localAddresses,
                                                     *selection_, lists_, *upgradeConfirmation_)),
      upgradeStart_(new UpgradeStart(state, ports.upgradePrompts, *sockets_, ports.timers, *tftp_,
                                     *upgradeConfirmation_, *setReplies_, upgradeClaims_, this)),
      fleet_(std::make_unique<FleetUpgrade>(state, *sockets_, *tftpPort_, ports.timers, *eventLog_,
                                            *setReplies_, *discovery_, ports.localAddresses, lists_,
                                            upgradeClaims_)) {
    // No member keeps the rule; as a child of the core it lives as long as the core, holding both
    // lists and both selections.
    new SelectionRule(lists_.discovery, lists_.discoverySelection, lists_.monitor,
                      lists_.monitorSelection, this);
}

ManagerCore::~ManagerCore() = default;

// The order matters. Set results are told from the start, the tables are zeroed before anything
// fills them, the definition is loaded before the sockets that take their ports from it, and the
// pending values are cleared last.
void ManagerCore::Initialise() {
    TellResults();
    ClearProgramValues();
    WarnOfUntrustedFolder();
    // The window starts in any case: a failure has been told, and the operator may go on.
    static_cast<void>(LoadDefinition());
    static_cast<void>(monitorFile_->LoadAtStartup());
    static_cast<void>(OpenSockets());
    polling_->Start();
    ClearPendingValues();
}

// Unlike Initialise, this tells no set results and starts no polling. It returns the first step
// that fails. The monitor file is loaded only for MonitorListUse::Restore.
ManagerCore::CommandStart ManagerCore::StartForCommands(MonitorListUse use) {
    ClearProgramValues();
    WarnOfUntrustedFolder();
    if (!LoadDefinition()) {
        return CommandStart::NoDefinition;
    }
    if (use == MonitorListUse::Restore && !monitorFile_->LoadAtStartup()) {
        return CommandStart::MonitorListUnusable;
    }
    if (!OpenSockets()) {
        return CommandStart::SocketsUnusable;
    }
    ClearPendingValues();
    return CommandStart::Ready;
}

void ManagerCore::TellResults() {
    // "Set Successful" or the device's refusal; a set the device does not answer is left
    // without a word, as the window always has.
    connect(setReplies_, &SetReplies::setFinished, this,
            [this](const QString&, const OperationResult& result) { boxes_.Tell(result); });
}

void ManagerCore::ClearProgramValues() {
    // Zeroes both device tables and the traps, and puts the refresh interval back to its initial
    // value.
    state_.RefreshSeconds = kInitialRefreshSeconds;
    ClearTraps(state_.TrapTable, state_.TrapCount);
    state_.DiscoveryTable.fill(ZeroRecord());
    state_.MonitorTable.fill(ZeroRecord());
}

void ManagerCore::WarnOfUntrustedFolder() {
    // Said once; the program goes on with the folder as it is.
    if (const QString problem = FolderTrustProblem(folders_.folder); !problem.isEmpty()) {
        ports_.prompts.MessageBox(problem, texts::kCaptionWarning, UserPrompts::Icon::Warning);
    }
}

bool ManagerCore::LoadDefinition() {
    const DefinitionLocation definition = FindDefinitionFile(folders_);
    const bool loaded = LoadDefinitionFile(definition.path, ports_.prompts, state_.Protocol);
    if (!loaded) {
        // The error message lists every folder that was searched, one per line.
        ports_.prompts.MessageBox(
            texts::kApplicationFail +
                QString(texts::kDefinitionLookedIn).arg(definition.foldersLookedIn.join(u'\n')),
            texts::kCaptionError, UserPrompts::Icon::Error);
    }
    // The key is copied even when loading failed, so the reply checks compare each datagram with
    // whatever state_.Protocol holds after the attempt.
    state_.Reply.AgentKey = state_.Protocol.AgentKey;
    return loaded;
}

bool ManagerCore::OpenSockets() {
    // Both ports come from the loaded definition, and every datagram that arrives on these sockets
    // is drained by the reply dispatcher.
    return sockets_->Open(state_.Protocol.BasePort, state_.Protocol.UnicastPort,
                          [this](DatagramSocket& socket) { dispatcher_->DrainSocket(socket); });
}

void ManagerCore::ClearPendingValues() {
    // Empties the pending set target, the upgrade and confirmation targets and their flags, so no
    // later reply is judged against an earlier target; the upgrade values are replaced as a whole.
    state_.Pending.WritePendingSetMac({});
    state_.Pending.WritePendingSetIp(0);
    SetFieldText(state_.Reply.UpgradeTargetMac, {});
    state_.Reply.TriggerAcknowledged = 0;
    SetFieldText(state_.Reply.ConfirmationTargetMac, {});
    state_.Reply.UpgradeConfirmed = 0;
    state_.Upgrade = UpgradeValues{};
}

void ManagerCore::Shutdown() {
    // Polling stops first because it sends through the sockets that are closed after it.
    polling_->Stop();
    sockets_->Close();
}

bool ManagerCore::Discovery() {
    // The outcome of sending is told and then returned; answers arrive later through the
    // dispatcher. Discover sends without telling.
    const OperationResult sent = Discover();
    boxes_.Tell(sent);
    return sent.Succeeded();
}

OperationResult ManagerCore::Discover() {
    return discovery_->SendRequest(sockets_->BroadcastSocket());
}

OperationResult ManagerCore::Poll(std::uint32_t address) {
    // SendPoll returning 0 counts as success; any other value becomes a local failure with no
    // texts.
    return polling_->SendPoll(address) == 0
               ? OperationResult::Success()
               : OperationResult::Failure(ResultKind::LocalFailure, {}, {});
}

OperationResult ManagerCore::ChooseForConfiguration(const DeviceKey& device) {
    return selection_->Choose(device, DeviceCommand::Configuration);
}

UpgradeBegin ManagerCore::UpgradeDevice(const DeviceKey& device, const QString& password,
                                        FirmwareImage image) {
    // Choosing would retarget the upgrade under way.
    if (upgradeStart_->Busy()) {
        return OperationResult::Failure(ResultKind::CheckFailed, {}, {},
                                        FailedCheck::UpgradeUnderWay);
    }
    // The device is chosen before the upgrade starts. A refusal from the choice comes back inside
    // the UpgradeBegin, as the busy refusal does, so the caller has nothing to wait for.
    if (OperationResult chosen = upgradeLaunch_->ChooseForUpgrade(device); !chosen.Succeeded()) {
        return chosen;
    }
    return upgradeStart_->BeginUpgrade(password, std::move(image));
}

void ManagerCore::AddToMonitorList() {
    monitor_->AddToMonitorList();
}

OperationResult ManagerCore::AddToMonitorList(const DeviceKey& device) {
    // A device keyed as already in the monitor list is refused silently, with DeviceGone as the
    // failed check; any other device is added by its MAC text.
    if (device.inMonitor) {
        return OperationResult::Failure(ResultKind::RefusedSilently, {}, {},
                                        FailedCheck::DeviceGone);
    }
    return monitor_->AddToMonitorList(device.macText);
}

OperationResult ManagerCore::AddItem(std::uint32_t address) {
    return remoteAddition_->AddItem(address);
}

int ManagerCore::DeleteEntries(std::string_view macText, std::string_view ipText) {
    return monitor_->DeleteEntries(macText, ipText);
}

void ManagerCore::DiscoveryDoubleClicked() {
    monitor_->DiscoveryDoubleClicked();
}

void ManagerCore::DeleteItem() {
    monitor_->DeleteItem();
}

void ManagerCore::SortDiscoveryList(int column) {
    sorter_.SortDiscoveryList(lists_.discovery, column);
}

void ManagerCore::SortMonitorList(int column) {
    sorter_.SortMonitorList(lists_.monitor, column);
}

void ManagerCore::MonitorSave() {
    monitorFile_->Save();
}

void ManagerCore::MonitorSaveAs() {
    monitorFile_->SaveAs();
}

void ManagerCore::MonitorLoad() {
    monitorFile_->Load();
}

OperationResult ManagerCore::SaveMonitorFile() {
    return monitorFile_->SaveMonitorFile();
}

int ManagerCore::PollMonitorList() {
    return polling_->PollMonitorList();
}

void ManagerCore::ExportLists() {
    listExport_->ExportLists();
}

void ManagerCore::ShowMonitorRow(int index) {
    monitor_->ShowMonitorRow(index);
}

void ManagerCore::SetRefreshSeconds(int seconds) {
    polling_->SetRefreshSeconds(seconds);
}

void ManagerCore::ViewLog() {
    eventLog_->ViewLog();
}

void ManagerCore::ClearLog() {
    eventLog_->ClearLog();
}

void ManagerCore::ViewTrap() {
    trapIndicator_->ShowTrapsViewed();
}

bool ManagerCore::ChooseForConfiguration() {
    // The row counts are refreshed from both lists before choosing. ChooseForPasswordChange leaves
    // the stored counts as they are.
    state_.Selection.MonitorCount = lists_.monitor.RowCount();
    state_.Selection.DiscoveryCount = lists_.discovery.RowCount();
    return selection_->ChooseDevice();
}

bool ManagerCore::ChooseForPasswordChange() {
    return selection_->ChooseDevice();
}

bool ManagerCore::BeginAddItem() {
    return remoteAddition_->BeginAddItem();
}

void ManagerCore::FinishAddItem() {
    remoteAddition_->FinishAddItem();
}

bool ManagerCore::ChooseForUpgrade() {
    if (!upgradeLaunch_->ChooseForUpgrade()) {
        return false;
    }
    // The window opens on the device chosen; the rollout holding it would send it two images.
    if (upgradeClaims_.HolderOf(Latin1(FieldText(state_.Reply.UpgradeTargetMac))) ==
        UpgradeClaims::Holder::Rollout) {
        Tell(ports_.prompts,
             OperationResult::Failure(ResultKind::CheckFailed, texts::kDeviceInRollout,
                                      texts::kCaptionError));
        return false;
    }
    return true;
}

void ManagerCore::OpenWebAccess() {
    webAccess_->OpenWebAccess();
}

void ManagerCore::MonitorDoubleClicked() {
    webAccess_->MonitorDoubleClicked();
}

} // namespace fenwick
