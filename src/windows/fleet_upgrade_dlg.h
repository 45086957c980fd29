// "Upgrade many switches": a window of its own beside the main window, which stays fully
// usable. It lists every switch of the two lists; the operator checks the switches, gives the
// image and the password and starts a rollout, which the core runs, and the window follows
// each device's step, progress and result. Its boxes and file dialogs are its own and block this
// window alone. While a rollout runs nothing of it can change, and closing the window stops it.
#pragma once

#include "message_box_prompts.h"
#include "windows/fleet_device_table.h"

#include <QDialog>
#include <QTimer>
#include <memory>

namespace Ui {
class CFleetUpgradeDlg;
}

namespace fenwick {

class FleetUpgrade;
class ListViewModel;

class CFleetUpgradeDlg final : public QDialog {
    Q_OBJECT

public:
    // The window drives `fleet` for the devices of `discovery` and `monitor`, the main window's
    // lists.
    CFleetUpgradeDlg(FleetUpgrade& fleet, const ListViewModel& discovery,
                     const ListViewModel& monitor);
    ~CFleetUpgradeDlg() override;

protected:
    // The space bar checks or unchecks the selected rows, whichever column has the focus.
    bool eventFilter(QObject* watched, QEvent* event) override;
    // Asks first while devices are in flight, and stops them; never while a box of the window
    // is still running (its caller stands on the stack).
    void closeEvent(QCloseEvent* event) override;

private:
    void OnStart();
    void OnBrowse();
    // "Export results...": true when the table was written to the file the operator chose;
    // false when none was chosen or the write failed (which is told).
    bool ExportResults();
    // The lists changed: the table follows them at the next refresh, or once the rollout under
    // way has ended (its rows keep their devices until then).
    void RelistSoon();
    void Relist();
    // What may be changed, and the rows, as the rollout under way (or none) allows.
    void ShowRunning();
    void SizeColumns();

    FleetUpgrade& fleet_;
    const ListViewModel& discovery_;
    const ListViewModel& monitor_;
    std::unique_ptr<Ui::CFleetUpgradeDlg> ui_;
    MessageBoxPrompts prompts_;
    FleetDeviceTable table_;
    QTimer relist_;
    bool relistDue_ = false;
};

} // namespace fenwick
