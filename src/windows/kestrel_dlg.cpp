/*
 * Runs the program's main window. The constructor lays out the window, shows the Discovery and
 * Monitor lists as report lists, and connects its buttons and menu actions; most handlers pass
 * straight to ManagerCore. Dialogs such as About or Configuration are run modally through
 * RunOwnedModal. The single and the fleet upgrade windows are modeless, held in unique_ptrs with
 * one of each open at a time, and released after they finish. The first non-spontaneous show fits
 * the window onto its screen, then initialises the core. Exit, File Exit and closing the window
 * each shut the core down.
 */
#include "kestrel_dlg.h"

#include "about_dlg.h"
#include "add_remote_ip_dlg.h"
#include "change_password_dlg.h"
#include "configuration_set_dlg.h"
#include "core/app/manager_core.h"
#include "core/lists/list_texts.h"
#include "dialog_setup.h"
#include "firmware_upgrade_dlg.h"
#include "fleet_upgrade_dlg.h"
#include "growing_layout.h"
#include "left_double_click_filter.h"
#include "owned_modal.h"
#include "pictures.h"
#include "report_list.h"
#include "status_image_delegate.h"
#include "trap_info_dlg.h"
#include "ui_kestrel_dlg.h"

#include <QCloseEvent>
#include <QResizeEvent>
#include <QScreen>
#include <QShowEvent>
#include <QStyle>
#include <algorithm>

namespace fenwick {
namespace {

// Releases `window` through `held` once it has finished and its own handlers have returned.
template <class Window>
void ReleaseWhenFinished(QObject& context, Window* window, std::unique_ptr<Window>& held) {
    // The connection is queued, so the reset runs after finished's other handlers and the window's
    // own code have returned. Deleting the dialog inside its own finished signal would destroy it
    // under its caller. `held` is captured by reference, so it must outlive `context`.
    QObject::connect(
        window, &QDialog::finished, &context,
        [window, &held] {
            // When `held` has meanwhile been given a newer window, that newer window stays.
            if (held.get() == window) {
                held.reset();
            }
        },
        Qt::QueuedConnection);
}

// Shows a window of its own in front, or brings it forward when it is open already.
void ShowInFront(QDialog& window) {
    // showNormal also restores a window that was minimised.
    window.showNormal();
    window.raise();
    window.activateWindow();
}

} // namespace

CKestrelDlg::CKestrelDlg(ManagerCore& core, MessageBoxPrompts* upgradePrompts, QWidget* parent)
    : QDialog(parent), core_(core), upgradePrompts_(upgradePrompts),
      ui_(std::make_unique<Ui::CKestrelDlg>()) {
    ui_->setupUi(this);
    ui_->windowLayout->setMenuBar(ui_->menuBar);
    SetUpDialog(*this, *ui_->client, DialogFrame::MainWindow, DialogKeys::Ignored);
    // It opens at the size it was laid out for; the lists take whatever is added to that.
    growing_ =
        std::make_unique<GrowingLayout>(*ui_->client, *ui_->discoveryList, *ui_->monitorList);
    // adjustSize gives the size the form's layout asks for, which is kept as the size to open at.
    // The limits are then lifted so the window can grow: the client keeps only growing_'s minimum,
    // and the layout no longer fixes the size. resize(laid) then opens it at the laid-out size.
    adjustSize();
    const QSize laid = size();
    ui_->client->setMinimumSize(growing_->Minimum());
    ui_->client->setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    ui_->windowLayout->setSizeConstraint(QLayout::SetDefaultConstraint);
    setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    // From here on, every resize of the client area reaches eventFilter, which has growing_ place
    // the lists.
    ui_->client->installEventFilter(this);
    resize(laid);

    pictures::Show(*ui_->downArrow, pictures::kDownArrow);
    SetTrapIndicator(false);

    ShowAsReportList(*ui_->discoveryList, core_.DiscoveryList(), core_.DiscoverySelection());
    ShowAsReportList(*ui_->monitorList, core_.MonitorList(), core_.MonitorSelection());
    // The delegate is parented to the view, so Qt deletes it with the view. It draws column 0 of
    // the Monitor List with the status images.
    ui_->monitorList->setItemDelegateForColumn(
        0, new StatusImageDelegate(pictures::StatusImages(), ui_->monitorList));

    ConnectCommands();
    connect(&core_.Indicator(), &TrapIndicator::trapIndicatorChanged, this,
            &CKestrelDlg::SetTrapIndicator);
}

CKestrelDlg::~CKestrelDlg() = default;

void CKestrelDlg::ConnectCommands() {
    const auto onClick = [this](QPushButton* button, void (CKestrelDlg::*handler)()) {
        connect(button, &QPushButton::clicked, this, handler);
    };
    onClick(ui_->discoveryButton, &CKestrelDlg::OnDiscovery);
    onClick(ui_->addToMonitorListButton, &CKestrelDlg::OnAddToMonitorList);
    onClick(ui_->viewTrapButton, &CKestrelDlg::OnViewTrap);
    onClick(ui_->addItemButton, &CKestrelDlg::OnAddItem);
    onClick(ui_->deleteItemButton, &CKestrelDlg::OnDeleteItem);
    onClick(ui_->configurationSettingButton, &CKestrelDlg::OnConfigurationSetting);
    onClick(ui_->passwordChangeButton, &CKestrelDlg::OnPasswordChange);
    onClick(ui_->firmwareUpgradeButton, &CKestrelDlg::OnFirmwareUpgrade);
    onClick(ui_->webAccessButton, &CKestrelDlg::OnWebAccess);
    onClick(ui_->exitButton, &CKestrelDlg::OnExit);

    const auto onTrigger = [this](QAction* action, void (CKestrelDlg::*handler)()) {
        connect(action, &QAction::triggered, this, handler);
    };
    onTrigger(ui_->monitorSaveAction, &CKestrelDlg::OnMonitorSave);
    onTrigger(ui_->monitorSaveAsAction, &CKestrelDlg::OnMonitorSaveAs);
    onTrigger(ui_->monitorLoadAction, &CKestrelDlg::OnMonitorLoad);
    // Its mnemonic: Alt+F, E.
    ui_->exportListsAction->setText(QLatin1Char('&') + texts::kExportListsMenu);
    onTrigger(ui_->exportListsAction, &CKestrelDlg::OnExportLists);
    onTrigger(ui_->fileExitAction, &CKestrelDlg::OnFileExit);
    onTrigger(ui_->viewLogAction, &CKestrelDlg::OnViewLog);
    onTrigger(ui_->clearLogAction, &CKestrelDlg::OnClearLog);
    onTrigger(ui_->fleetUpgradeAction, &CKestrelDlg::OnFleetUpgrade);
    onTrigger(ui_->aboutAction, &CKestrelDlg::OnAbout);

    const std::pair<QAction*, int> refreshTimes[] = {
        {ui_->refresh15SecsAction, 15}, {ui_->refresh30SecsAction, 30},
        {ui_->refresh1MinAction, 60},   {ui_->refresh2MinsAction, 120},
        {ui_->refresh5MinsAction, 300},
    };
    // The init-capture copies each bound value, so every action carries its own number of seconds;
    // for example, refresh1MinAction passes 60.
    for (const auto& [action, seconds] : refreshTimes) {
        connect(action, &QAction::triggered, this,
                [this, seconds = seconds] { OnRefreshTime(seconds); });
    }

    connect(ui_->discoveryList, &QTreeView::doubleClicked, this,
            &CKestrelDlg::OnDiscoveryListDoubleClick);
    // Only the left button opens the web page; blank space selects no device.
    connect(LeftDoubleClickFilter::Install(*ui_->monitorList),
            &LeftDoubleClickFilter::leftDoubleClicked, this,
            &CKestrelDlg::OnMonitorListDoubleClick);
    // A click on a heading passes that column's index to the core's sort for the list.
    connect(ui_->discoveryList->header(), &QHeaderView::sectionClicked, this,
            &CKestrelDlg::OnDiscoveryColumnClick);
    connect(ui_->monitorList->header(), &QHeaderView::sectionClicked, this,
            &CKestrelDlg::OnMonitorColumnClick);
}

void CKestrelDlg::SetTrapIndicator(bool trapArrived) {
    // Every accepted trap reports red; drawing the picture again each time would cost a trap
    // storm dearly.
    if (trapIndicatorRed_ == trapArrived) {
        return;
    }
    trapIndicatorRed_ = trapArrived;
    pictures::Show(*ui_->TrapIndicator, trapArrived ? pictures::kRedDisc : pictures::kGreenDisc);
}

void CKestrelDlg::showEvent(QShowEvent* event) {
    // The window's initialisation runs before it first appears, as a dialog's does; showing it
    // again after minimising changes nothing.
    if (!initialised_ && !event->spontaneous()) {
        initialised_ = true;
        // The window is fitted before the core is initialised; a window with no screen keeps its
        // size.
        if (const QScreen* shownOn = screen(); shownOn != nullptr) {
            FitInto(shownOn->availableGeometry());
        }
        OnInitDialog();
    }
    QDialog::showEvent(event);
}

void CKestrelDlg::FitInto(const QRect& available) {
    // The frame's margins are the offsets between the client geometry and the frame geometry. They
    // are all zero until a window manager has framed the window.
    QMargins frame(geometry().left() - frameGeometry().left(),
                   geometry().top() - frameGeometry().top(),
                   frameGeometry().right() - geometry().right(),
                   frameGeometry().bottom() - geometry().bottom());
    const bool framed = !frame.isNull();
    if (!framed) {
        // Before the window manager has framed the window its frame is not known: a title bar
        // and thin borders are allowed for.
        const int border = style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, this) + 2;
        const int titleBar = style()->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, this);
        frame = QMargins(border, titleBar + 2 * border, border, border);
    }
    // The client is shrunk to what fits inside the available area less the frame, but never below
    // its minimum size. For example, on 1920x1040 with margins (1,30,1,1), a 2000x800 window
    // becomes 1918x800.
    const QSize fitted =
        size().boundedTo(available.marginsRemoved(frame).size()).expandedTo(minimumSize());
    if (fitted != size()) {
        resize(fitted);
    }
    // Continuing the example, a client placed at (100,50) gives an outer rect from left 99 and top
    // 20, with right 2018. moveRight then brings it to 1919, which sets left to 0.
    QRect outer = QRect(geometry().topLeft(), fitted).marginsAdded(frame);
    outer.moveRight(std::min(outer.right(), available.right()));
    outer.moveBottom(std::min(outer.bottom(), available.bottom()));
    // The left and top edges are pulled in after the right and bottom ones. A window still larger
    // than the screen therefore keeps its top-left corner, and so its title bar, on screen.
    outer.moveLeft(std::max(outer.left(), available.left()));
    outer.moveTop(std::max(outer.top(), available.top()));
    // A framed window moves by its frame; one not yet framed by its client area.
    move(framed ? outer.topLeft() : outer.topLeft() + QPoint(frame.left(), frame.top()));
}

bool CKestrelDlg::eventFilter(QObject* watched, QEvent* event) {
    // Each client resize has growing_ place the lists, and the event still goes on to the client.
    if (watched == ui_->client && event->type() == QEvent::Resize && growing_) {
        growing_->Place(static_cast<QResizeEvent*>(event)->size());
    }
    return QDialog::eventFilter(watched, event);
}

void CKestrelDlg::OnInitDialog() {
    setWindowIcon(pictures::ApplicationIcon());
    // The 15-second refresh starts out checked.
    ui_->refresh15SecsAction->setChecked(true);
    core_.Initialise();
}

void CKestrelDlg::closeEvent(QCloseEvent* event) {
    // The window's close box and Alt+F4 end the program like "Exit" does.
    core_.Shutdown();
    QDialog::closeEvent(event);
}

void CKestrelDlg::OnDiscovery() {
    core_.Discovery();
}

void CKestrelDlg::OnExit() {
    core_.Shutdown();
    // Exit and File Exit both shut the core down; they differ only in the dialog's result code,
    // accept or reject.
    accept();
}

void CKestrelDlg::OnFileExit() {
    core_.Shutdown();
    reject();
}

void CKestrelDlg::OnAddToMonitorList() {
    core_.AddToMonitorList();
}

void CKestrelDlg::OnDiscoveryListDoubleClick() {
    core_.DiscoveryDoubleClicked();
}

void CKestrelDlg::OnDeleteItem() {
    core_.DeleteItem();
}

void CKestrelDlg::OnDiscoveryColumnClick(int column) {
    core_.SortDiscoveryList(column);
}

void CKestrelDlg::OnMonitorColumnClick(int column) {
    core_.SortMonitorList(column);
}

void CKestrelDlg::OnMonitorSave() {
    core_.MonitorSave();
}

void CKestrelDlg::OnMonitorSaveAs() {
    core_.MonitorSaveAs();
}

void CKestrelDlg::OnMonitorLoad() {
    core_.MonitorLoad();
}

void CKestrelDlg::OnExportLists() {
    core_.ExportLists();
}

void CKestrelDlg::OnAbout() {
    CAboutDlg about(this);
    RunOwnedModal(about);
}

void CKestrelDlg::OnViewTrap() {
    core_.ViewTrap();
    CTrapInfoDlg traps(core_.Traps(), this);
    RunOwnedModal(traps);
}

void CKestrelDlg::OnViewLog() {
    core_.ViewLog();
}

void CKestrelDlg::OnClearLog() {
    core_.ClearLog();
}

void CKestrelDlg::OnRefreshTime(int seconds) {
    core_.SetRefreshSeconds(seconds);
}

void CKestrelDlg::OnConfigurationSetting() {
    // When the core chooses no device for configuration, no dialog opens; the same holds for the
    // password change and the item add below.
    if (!core_.ChooseForConfiguration()) {
        return;
    }
    CConfigurationSetDlg dialog(core_.Configuration(), this);
    RunOwnedModal(dialog);
}

void CKestrelDlg::OnPasswordChange() {
    if (!core_.ChooseForPasswordChange()) {
        return;
    }
    CChangePasswordDlg dialog(core_.Password(), this);
    RunOwnedModal(dialog);
}

void CKestrelDlg::OnAddItem() {
    if (!core_.BeginAddItem()) {
        return;
    }
    CAddRemoteIpDlg dialog(core_.RemoteIp(), this);
    // The core finishes adding the item only when the operator accepted the dialog.
    if (RunOwnedModal(dialog) == QDialog::Accepted) {
        core_.FinishAddItem();
    }
}

void CKestrelDlg::OnWebAccess() {
    core_.OpenWebAccess();
}

void CKestrelDlg::OnMonitorListDoubleClick(bool onRow) {
    if (!onRow) {
        // A double-click on blank space clears the selection first, so the core then sees no
        // device selected.
        core_.MonitorSelection().DeselectAll();
    }
    core_.MonitorDoubleClicked();
}

void CKestrelDlg::OnFirmwareUpgrade() {
    // A second window would share the one set of upgrade values and the transfer port: the
    // open one comes to the front instead.
    if (upgradeWindow_ && upgradeWindow_->isVisible()) {
        ShowInFront(*upgradeWindow_);
        return;
    }
    if (!core_.ChooseForUpgrade()) {
        return;
    }
    upgradeWindow_ = std::make_unique<CFirmwareUpgradeDlg>(core_.Upgrade(), upgradePrompts_);
    ReleaseWhenFinished(*this, upgradeWindow_.get(), upgradeWindow_);
    ShowInFront(*upgradeWindow_);
}

void CKestrelDlg::OnFleetUpgrade() {
    // The fleet window is opened with no choice made by the core first, because it lists every
    // device itself. A reopened fleet window builds its table afresh from the lists.
    if (fleetWindow_ && fleetWindow_->isVisible()) {
        ShowInFront(*fleetWindow_);
        return;
    }
    fleetWindow_ = std::make_unique<CFleetUpgradeDlg>(core_.Fleet(), core_.DiscoveryList(),
                                                      core_.MonitorList());
    ReleaseWhenFinished(*this, fleetWindow_.get(), fleetWindow_);
    ShowInFront(*fleetWindow_);
}

} // namespace fenwick
