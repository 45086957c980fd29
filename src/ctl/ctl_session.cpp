/*
 * Runs a ManagerCore for a single fenwickctl command. The session owns the program state, and it
 * either builds real system ports (with quiet prompts and a launcher that opens nothing) or takes
 * ports and a loop from its caller. Start must report kExitDone before Discover or any lookup is
 * used. A command then waits on the loop through RunUntilFinished until Finish ends the wait.
 * Discovered devices are found by MAC or IP text in the discovery list, then matched to the
 * discovery table by MAC.
 */
#include "ctl_session.h"

#include "codec/device_record.h"
#include "codec/device_tables.h"
#include "codec/text_forms.h"
#include "core/lists/device_columns.h"
#include "core/lists/monitor_file.h"
#include "core/protocol/definition_loader.h"
#include "core/support/folder_trust.h"
#include "core/support/quiet_prompts.h"
#include "ctl/ctl_output.h"
#include "ctl/ctl_texts.h"
#include "ctl/exit_codes.h"
#include "platform/system_ports.h"

#include <QFileInfo>
#include <utility>

namespace fenwick::ctl {
namespace {

// The boxes that carry the program's name carry this one.
const QString kProgramName = QStringLiteral("fenwickctl");

// These column indexes are computed at compile time from kDiscoveryFields, so lookups follow that
// field order.
constexpr int kDiscoveryMacColumn = ColumnOf(kDiscoveryFields, DeviceField::Mac);
constexpr int kDiscoveryIpColumn = ColumnOf(kDiscoveryFields, DeviceField::Ip);

// A command has no desktop: nothing is opened in an editor or a browser.
class NoLauncher final : public Launcher {
public:
    bool OpenInTextEditor(const QString&) override { return false; }
    // failed() is called before returning, so the caller learns of the failure straight away.
    void OpenInBrowser(const QString&, std::function<void()> failed) override { failed(); }
};

} // namespace

struct CtlSession::RealPlatform {
    SystemPorts system;
    QuietPrompts prompts;
    NoLauncher launcher;
    QtSessionLoop loop;

    // The quiet prompts fill both prompt roles.
    CorePorts Ports() { return system.With(prompts, prompts, launcher); }
};

CtlSession::CtlSession(const ConfigFolders& folders)
    : CtlSession(std::make_unique<RealPlatform>(), folders) {}

// core_ is built from *state_ and platform_->Ports(), so those members must be initialised before
// it. C++ follows the members' declaration order, not this list's order.
CtlSession::CtlSession(std::unique_ptr<RealPlatform> platform, const ConfigFolders& folders)
    : platform_(std::move(platform)), state_(std::make_unique<ProgramState>()), folders_(folders),
      loop_(platform_->loop), core_(*state_, platform_->Ports(), folders, kProgramName) {}

// No platform is built here: the ports and the loop come from the caller.
CtlSession::CtlSession(CorePorts ports, SessionLoop& loop, const ConfigFolders& folders)
    : state_(std::make_unique<ProgramState>()), folders_(folders), loop_(loop),
      core_(*state_, ports, folders, kProgramName) {}

CtlSession::~CtlSession() {
    // The core is shut down while the state and ports it uses still exist.
    core_.Shutdown();
}

void CtlSession::SayStartProblem(const QString& text) {
    startProblem_ = text;
    Say(text);
}

// Folder trust problems are only reported, and start-up goes on. portsInUse is a format text whose
// first argument is the base port and whose second is the unicast port.
int CtlSession::Start(ManagerCore::MonitorListUse use, QLatin1String portsInUse) {
    switch (JudgeFolder(folders_.folder)) {
    case FolderTrust::Own:
        break;
    case FolderTrust::OwnedByOther:
        Say(QString(texts::kFolderOwnedByOther).arg(folders_.folder));
        break;
    case FolderTrust::WritableByOthers:
        Say(QString(texts::kFolderWritableByOthers).arg(folders_.folder));
        break;
    }
    switch (core_.StartForCommands(use)) {
    case ManagerCore::CommandStart::Ready:
        return kExitDone;
    case ManagerCore::CommandStart::NoDefinition: {
        const DefinitionLocation definition = FindDefinitionFile(folders_);
        // A definition file that exists but could not be used is reported apart from a missing
        // one. When the file is missing, the folders searched are joined as "A or B".
        if (QFileInfo::exists(definition.path)) {
            SayStartProblem(QString(texts::kDefinitionUnusable).arg(definition.path));
        } else {
            SayStartProblem(QString(texts::kNoDefinition)
                                .arg(definition.foldersLookedIn.join(QLatin1String(" or "))));
        }
        return kExitEnvironment;
    }
    case ManagerCore::CommandStart::MonitorListUnusable:
        // This message goes through Say, not SayStartProblem, so startProblem_ is not set.
        Say(QString(texts::kMonitorListUnusable).arg(MonitorFile::DefaultPath(folders_.folder)));
        return kExitEnvironment;
    case ManagerCore::CommandStart::SocketsUnusable:
        SayStartProblem(
            QString(portsInUse).arg(state_->Protocol.BasePort).arg(state_->Protocol.UnicastPort));
        return kExitEnvironment;
    }
    return kExitEnvironment;
}

int CtlSession::Discover(int milliseconds) {
    if (!core_.Discover().Succeeded()) {
        Say(texts::kNoInterface);
        return kExitEnvironment;
    }
    RunUntilFinished(milliseconds);
    return kExitDone;
}

// IP arguments are turned back into AddressText form, so they match only if the list shows that
// same text.
std::optional<int> CtlSession::FindDiscovered(const DeviceArgument& device) {
    const ListViewModel& list = core_.DiscoveryList();
    if (device.kind == DeviceArgument::Kind::Mac) {
        return list.FindRow(kDiscoveryMacColumn, QString::fromLatin1(device.macText));
    }
    const std::string ip = AddressText(device.ip);
    return list.FindRow(kDiscoveryIpColumn, QString::fromLatin1(ip));
}

const DeviceRecord* CtlSession::DiscoveredRecord(int row) {
    const ListViewModel& list = core_.DiscoveryList();
    const std::string mac = DiscoveredKey(row).macText;
    // The search covers only as many table entries as the discovery list has rows. If no entry has
    // that MAC, the result is nullptr.
    const std::optional<int> slot =
        FindDiscoveryByMac(state_->DiscoveryTable, list.RowCount(), mac);
    return slot ? &state_->DiscoveryTable[static_cast<std::size_t>(*slot)] : nullptr;
}

DeviceKey CtlSession::DiscoveredKey(int row) {
    return {false, core_.DiscoveryList().Text(row, kDiscoveryMacColumn).toLatin1().toStdString()};
}

const DeviceRecord* CtlSession::MonitoredRecord(int row) {
    // The row number is also the table index: row n is slot n, bounded by both the list and the
    // table.
    if (row < 0 || row >= core_.MonitorList().RowCount() ||
        row >= static_cast<int>(kDeviceTableSlots)) {
        return nullptr;
    }
    return &state_->MonitorTable[static_cast<std::size_t>(row)];
}

bool CtlSession::RunUntilFinished(int milliseconds) {
    // Each Finish is consumed by one wait. If it came before the wait began, the loop is not run
    // at all.
    if (std::exchange(finished_, false)) {
        return true; // finished while the command was still setting out
    }
    loop_.Run(milliseconds);
    // Returns false when the loop ended without Finish, for example when the time ran out.
    return std::exchange(finished_, false);
}

void CtlSession::Finish() {
    // The flag is set before Quit so that the wait sees it.
    finished_ = true;
    loop_.Quit();
}

} // namespace fenwick::ctl
