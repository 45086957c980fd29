/*
 * Opens the web page of one Monitor List device in the browser. The button (OpenWebAccess) refuses
 * while any Discovery List row is selected and writes SelectedIndex, while a double click opens
 * the page without touching the selection. Both go through OpenSelected, which maps the selected
 * row's IP text back to its table entry and launches only a valid dotted address.
 */
#include "web_access.h"

#include "codec/device_tables.h"
#include "codec/validation.h"
#include "core/config/config_texts.h"
#include "core/lists/device_columns.h"
#include "core/support/latin1.h"

#include <optional>
#include <string_view>

namespace fenwick {
namespace {

// Worked out at compile time from the monitor list's field layout.
constexpr int kMonitorIpColumn = ColumnOf(kMonitorFields, DeviceField::Ip);

} // namespace

WebAccess::WebAccess(ProgramState& state, UserPrompts& prompts, UnstackedBoxes& boxes,
                     MainLists lists, Launcher& launcher)
    : state_(state), prompts_(prompts), boxes_(boxes), lists_(lists), launcher_(launcher) {}

void WebAccess::OpenWebAccess() {
    // Any selected Discovery List row refuses, even alongside one selected Monitor List row.
    if (!lists_.discoverySelection.SelectedRows().empty()) {
        ShowError(texts::kOnlyMonitorWeb);
        return;
    }
    OpenSelected(true);
}

void WebAccess::MonitorDoubleClicked() {
    OpenSelected(false);
}

void WebAccess::OpenSelected(bool writeSelection) {
    const std::vector<int> rows = lists_.monitorSelection.SelectedRows();
    // Several selected rows are refused before the check for none.
    if (rows.size() > 1) {
        ShowError(texts::kOnlyOneDevice);
        return;
    }
    if (rows.empty()) {
        ShowError(texts::kSelectOneInMonitor);
        return;
    }
    // The row's shown IP text is the key; the search covers as many table entries as the list has
    // rows, and a miss refuses.
    const std::string ip =
        lists_.monitor.Text(rows.front(), kMonitorIpColumn).toLatin1().toStdString();
    const std::optional<int> index =
        FindMonitorByIp(state_.MonitorTable, lists_.monitor.RowCount(), ip);
    if (!index) {
        ShowError(texts::kBrowserWebFail);
        return;
    }
    // Written before the loader check, so from the button a loader-mode device still becomes
    // SelectedIndex.
    if (writeSelection) {
        state_.Selection.SelectedIndex = *index;
    }
    const DeviceRecord& entry = state_.MonitorTable[static_cast<std::size_t>(*index)];
    if (entry.AgentState == kAgentStateLoader) {
        ShowError(texts::kLoaderModeDiscovery);
        return;
    }
    const std::string_view address = FieldText(entry.IpText);
    // An IpText may come from a monitor list file: nothing but an address may reach the
    // browser's command line.
    if (!ReadDottedAddress(address)) {
        ShowError(texts::kBrowserWebFail);
        return;
    }
    // The failure callback shows its box through boxes_ rather than prompts_, and it reaches
    // boxes_ through the captured this.
    launcher_.OpenInBrowser(QStringLiteral("http://") + Latin1(address), [this] {
        boxes_.Show(texts::kBrowserWebFail, texts::kCaptionError, UserPrompts::Icon::Error);
    });
}

void WebAccess::ShowError(const QString& text) {
    prompts_.MessageBox(text, texts::kCaptionError, UserPrompts::Icon::Error);
}

} // namespace fenwick
