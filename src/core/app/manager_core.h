// The behaviour behind the main window: start-up, the two lists, the sockets with the reply
// dispatcher, and the commands. The window forwards user actions here and shows the models.
#pragma once

#include "core/config/configuration_set.h"
#include "core/config/device_selection.h"
#include "core/config/set_request.h"
#include "core/firmware/upgrade_claims.h"
#include "core/firmware/upgrade_start.h"
#include "core/lists/list_selection.h"
#include "core/lists/list_sorter.h"
#include "core/lists/list_view_model.h"
#include "core/lists/main_lists.h"
#include "core/monitor/trap_indicator.h"
#include "core/ports/config_folders.h"
#include "core/ports/core_ports.h"
#include "core/state/program_state.h"
#include "core/support/unstacked_boxes.h"

#include <QObject>
#include <QString>
#include <cstdint>
#include <memory>
#include <string_view>

namespace fenwick {

class DiscoveryService;
class EventLog;
class FleetUpgrade;
class TftpPort;
class TftpTransfer;
class ListExport;
class LivenessPolling;
class MonitorFile;
class MonitorListService;
class PasswordChange;
class ProtocolSockets;
class RemoteAddition;
class ReplyDispatcher;
class SetReplies;
class TrapList;
class TrapReception;
class UpgradeConfirmation;
class UpgradeLaunch;
class WebAccess;

class ManagerCore final : public QObject {
    Q_OBJECT

public:
    using Ports = CorePorts;

    // `applicationName` is the executable's file name without extension, which captions the
    // boxes that carry the program's name.
    ManagerCore(ProgramState& state, Ports ports, ConfigFolders folders, QString applicationName,
                QObject* parent = nullptr);
    ~ManagerCore() override;

    // The main window's initialisation, in start-up order: RefreshSeconds and TrapTable, a
    // warning when the configuration folder is open to other users, definition file, tables
    // cleared, monitor.cfg restored, sockets opened, liveness polling started (its first cycle due
    // at once), pending values cleared.
    void Initialise();
    // How a start for a command from a script ended.
    enum class CommandStart { Ready, NoDefinition, MonitorListUnusable, SocketsUnusable };
    // Whether a command from a script works with the operator's monitor list.
    enum class MonitorListUse {
        Leave,   // left alone: the command addresses the devices it names
        Restore, // restored from monitor.cfg as the window does (traps come from these devices)
    };
    // The start of a command run from a script: the folder's trust warning as the window gives
    // it, the definition file, the monitor list when asked, and both protocol sockets, never the
    // liveness polling (a command is not there to tell the operator which device is alive).
    // A monitor.cfg that cannot be used ends it before the sockets are opened.
    // Anything but Ready has told the prompts why.
    [[nodiscard]] CommandStart StartForCommands(MonitorListUse use = MonitorListUse::Leave);
    // Stops the polling and closes both protocol sockets; called by every way of ending the
    // program.
    void Shutdown();

    // "Discovery" button. False when the request could not be sent, after telling the operator.
    bool Discovery();

    // The operations below act on a device named by its MAC text in a list, read no list's
    // selection and tell nobody: each ends in a result (at once, or by a signal).
    //
    // A discovery: the answers fill the Discovery List as they come. A LocalFailure when it
    // could not be sent.
    [[nodiscard]] OperationResult Discover();
    // One poll of the device at `address` by unicast, as the liveness tick sends it, so that a
    // device beyond a router can answer; its answer fills the lists as any answer does. A
    // LocalFailure when it could not be sent.
    [[nodiscard]] OperationResult Poll(std::uint32_t address);
    // Chooses `device` for Configuration() (its Values(), then Configure()) or for Password()'s
    // Change().
    [[nodiscard]] OperationResult ChooseForConfiguration(const DeviceKey& device);
    // The end of every set request sent by Configure() or Change() (and by the dialogs).
    SetReplies& SetResults() { return *setReplies_; }
    // Chooses `device` for an upgrade and begins it with `password` and `image`; refused while
    // another upgrade runs or is being confirmed. Its end comes as Upgrade().upgradeFinished,
    // its progress as Tftp().progressChanged.
    [[nodiscard]] UpgradeBegin UpgradeDevice(const DeviceKey& device, const QString& password,
                                             FirmwareImage image);

    // "Add to monitor list" button: moves the selected Discovery List devices to the monitor
    // list.
    void AddToMonitorList();
    // The same for `device` of the Discovery List: CheckFailed with DeviceGone (not there, or
    // a Monitor List key), DuplicateIp or ListFull; Success once it is in the monitor list.
    [[nodiscard]] OperationResult AddToMonitorList(const DeviceKey& device);
    // "Add item" with `address` as the dialog's: the entry added by its address alone, or
    // CheckFailed with ListFull, IllegalIp or DuplicateIp (either list holds the address).
    [[nodiscard]] OperationResult AddItem(std::uint32_t address);
    // "Delete item" for every entry whose MAC text is `macText` or whose IP text is `ipText`,
    // without a question; how many were removed.
    int DeleteEntries(std::string_view macText, std::string_view ipText);
    // Double-click on a Discovery List row: moves that device when it is the only one selected.
    void DiscoveryDoubleClicked();
    // "Delete item" button: removes the selected Monitor List devices after a confirmation.
    void DeleteItem();
    // A click on a column header of the Discovery List or the Monitor List.
    void SortDiscoveryList(int column);
    void SortMonitorList(int column);
    // File menu: "Monitor save", "Monitor save as", "Monitor load".
    void MonitorSave();
    void MonitorSaveAs();
    void MonitorLoad();
    // "Monitor save" telling nobody: a LocalFailure carries the box and the system's reason.
    [[nodiscard]] OperationResult SaveMonitorFile();
    // One poll of every device of the monitor list, without the polling's cycles and ticks;
    // the answers mark their entries Answered. 0, or the system's error number of the first
    // poll that could not be sent.
    [[nodiscard]] int PollMonitorList();
    // File menu: "Export lists...", both lists to a CSV file the operator picks.
    void ExportLists();

    // Shows MonitorTable[index] in the Monitor List, inserting or refreshing its row.
    void ShowMonitorRow(int index);

    // Option > "Refresh time": 15, 30, 60, 120 or 300 seconds, from the next wait on.
    void SetRefreshSeconds(int seconds);
    // View menu: "View log" and "Clear log".
    void ViewLog();
    void ClearLog();
    // "View trap": turns the TrapIndicator green; the window then shows Traps() in the trap
    // window.
    void ViewTrap();
    TrapList& Traps() { return *trapList_; }
    // Every trap accepted from a monitored device, after it is logged and stored.
    TrapReception& Reception() { return *trapReception_; }
    EventLog& Log() { return *eventLog_; }
    // "Firmware upgrade": chooses the selected device and checks it; true when the upgrade
    // window may open for UpgradeTargetIp and UpgradeTargetMac.
    [[nodiscard]] bool ChooseForUpgrade();
    // The upgrade window's "Start" and "Browse", and the transfer it follows (Transfer()).
    UpgradeStart& Upgrade() { return *upgradeStart_; }
    // The firmware transfer the upgrade window follows and cancels.
    TftpTransfer& Tftp() { return *tftp_; }
    // Many devices upgraded at once (the "Upgrade many switches" window and fenwickctl's
    // rollouts); never a device the single upgrade holds, nor the other way round.
    FleetUpgrade& Fleet() { return *fleet_; }
    // The monitor list's entries; livenessChanged tells a program each device's liveness.
    MonitorListService& MonitorService() { return *monitor_; }
    // What the TrapIndicator shows; the window follows its signal.
    TrapIndicator& Indicator() { return *trapIndicator_; }

    // "Configuration setting": captures both lists' row counts and chooses the selected
    // device; true when its dialog may open, which drives Configuration().
    [[nodiscard]] bool ChooseForConfiguration();
    ConfigurationSet& Configuration() { return *configurationSet_; }
    // "Password change": chooses the selected device; true when its dialog may open, which
    // drives Password().
    [[nodiscard]] bool ChooseForPasswordChange();
    PasswordChange& Password() { return *passwordChange_; }
    // "Add item": true when the "Remote IP" dialog may open; its "Apply" drives RemoteIp(),
    // and FinishAddItem follows when "Apply" closed it.
    [[nodiscard]] bool BeginAddItem();
    RemoteAddition& RemoteIp() { return *remoteAddition_; }
    void FinishAddItem();
    // "Web access" button and a double-click in the Monitor List.
    void OpenWebAccess();
    void MonitorDoubleClicked();

    ListViewModel& DiscoveryList() { return lists_.discovery; }
    ListViewModel& MonitorList() { return lists_.monitor; }
    ListSelection& DiscoverySelection() { return lists_.discoverySelection; }
    ListSelection& MonitorSelection() { return lists_.monitorSelection; }
    ProgramState& State() { return state_; }

private:
    // The parts of a start, in start-up order.
    void ClearProgramValues();
    // The window's boxes for the results that come by signal.
    void TellResults();
    // The box that says the configuration folder is not the operator's own, when it is not.
    void WarnOfUntrustedFolder();
    [[nodiscard]] bool LoadDefinition();
    [[nodiscard]] bool OpenSockets();
    void ClearPendingValues();

    // Built in this order, each from those before it.
    ProgramState& state_;
    Ports ports_;
    ConfigFolders folders_;
    UnstackedBoxes boxes_;
    UnstackedBoxes upgradeBoxes_; // the upgrade window's, for what datagrams and timers raise
    MainLists lists_;
    ListSorter sorter_;
    TrapIndicator* trapIndicator_;
    TrapList* trapList_;
    std::unique_ptr<ProtocolSockets> sockets_;
    std::unique_ptr<MonitorListService> monitor_;
    std::unique_ptr<MonitorFile> monitorFile_;
    std::unique_ptr<ListExport> listExport_;
    std::unique_ptr<EventLog> eventLog_;
    std::unique_ptr<TrapReception> trapReception_;
    SetReplies* setReplies_;
    std::unique_ptr<DiscoveryService> discovery_;
    std::unique_ptr<ReplyDispatcher> dispatcher_;
    std::unique_ptr<LivenessPolling> polling_;
    std::unique_ptr<UpgradeConfirmation> upgradeConfirmation_;
    UpgradeClaims upgradeClaims_;
    std::unique_ptr<TftpPort> tftpPort_;
    std::unique_ptr<TftpTransfer> tftp_;
    std::unique_ptr<DeviceSelection> selection_;
    std::unique_ptr<SetRequest> setRequest_;
    std::unique_ptr<ConfigurationSet> configurationSet_;
    std::unique_ptr<PasswordChange> passwordChange_;
    std::unique_ptr<RemoteAddition> remoteAddition_;
    std::unique_ptr<WebAccess> webAccess_;
    std::unique_ptr<UpgradeLaunch> upgradeLaunch_;
    UpgradeStart* upgradeStart_;
    // Before the port its transfers hold goes.
    std::unique_ptr<FleetUpgrade> fleet_;
};

} // namespace fenwick
