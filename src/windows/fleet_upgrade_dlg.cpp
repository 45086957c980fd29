/*
 * Builds and drives the window that upgrades many switches at once. The constructor hands the
 * table model to the tree view and wires the buttons to handlers. It routes the rollout's step,
 * progress and per-device end signals straight to the table, and the rollout's end to ShowRunning,
 * which enables or locks the controls. Changes in either main list are merged through the
 * single-shot relist_ timer into Relist; while a rollout runs they only set relistDue_, and
 * ShowRunning replays the relist once it ends. OnStart checks the devices, the image and the
 * password before any row is cleared.
 */
#include "fleet_upgrade_dlg.h"

#include "core/firmware/firmware_image.h"
#include "core/firmware/firmware_texts.h"
#include "core/firmware/fleet_upgrade.h"
#include "core/firmware/upgrade_start.h"
#include "core/lists/device_columns.h"
#include "core/lists/list_texts.h"
#include "core/lists/list_view_model.h"
#include "core/support/latin1.h"
#include "core/support/whole_file_save.h"
#include "dialog_setup.h"
#include "fleet_upgrade_texts.h"
#include "ui_fleet_upgrade_dlg.h"

#include <QCloseEvent>
#include <QFile>
#include <QFontMetrics>
#include <QHeaderView>
#include <QKeyEvent>
#include <QStyle>
#include <algorithm>
#include <initializer_list>

namespace fenwick {

CFleetUpgradeDlg::CFleetUpgradeDlg(FleetUpgrade& fleet, const ListViewModel& discovery,
                                   const ListViewModel& monitor)
    : QDialog(nullptr), fleet_(fleet), discovery_(discovery), monitor_(monitor),
      ui_(std::make_unique<Ui::CFleetUpgradeDlg>()) {
    ui_->setupUi(this);
    // A window of its own, without owner, so that neither it nor its boxes block the main
    // window; Enter cannot start a rollout by accident, nor Escape close one.
    SetUpDialog(*this, DialogFrame::OwnWindow, DialogKeys::Ignored);
    prompts_.SetOwner(this);

    QTreeView& devices = *ui_->devices;
    devices.setModel(&table_);
    devices.setRootIsDecorated(false);
    devices.setItemsExpandable(false);
    devices.setUniformRowHeights(true);
    devices.setAllColumnsShowFocus(true);
    devices.setSelectionBehavior(QAbstractItemView::SelectRows);
    devices.setSelectionMode(QAbstractItemView::ExtendedSelection);
    devices.setEditTriggers(QAbstractItemView::NoEditTriggers);
    devices.header()->setSectionsMovable(false);
    devices.header()->setStretchLastSection(true);
    // The filter sees the view's key presses first, so Space can be taken for checking rows before
    // the view acts on it.
    devices.installEventFilter(this);
    SizeColumns();
    ui_->parallel->setRange(1, FleetPolicy::kMaxParallel);
    // Four devices at a time by default; QSpinBox clamps the value into the range set just above.
    ui_->parallel->setValue(4);

    connect(ui_->selectAllButton, &QPushButton::clicked, this, [this] { table_.CheckAll(true); });
    connect(ui_->selectNoneButton, &QPushButton::clicked, this, [this] { table_.CheckAll(false); });
    connect(ui_->browseButton, &QPushButton::clicked, this, &CFleetUpgradeDlg::OnBrowse);
    connect(ui_->startButton, &QPushButton::clicked, this, &CFleetUpgradeDlg::OnStart);
    connect(ui_->stopButton, &QPushButton::clicked, this, [this] { fleet_.Stop(); });
    connect(ui_->exportButton, &QPushButton::clicked, this, &CFleetUpgradeDlg::ExportResults);
    connect(ui_->closeButton, &QPushButton::clicked, this, &QWidget::close);

    // The table keeps these reports and shows them at its next refresh; the dialog itself reacts
    // only to the rollout's end.
    connect(&fleet_, &FleetUpgrade::stepChanged, &table_, &FleetDeviceTable::ShowStep);
    connect(&fleet_, &FleetUpgrade::progressChanged, &table_, &FleetDeviceTable::ShowProgress);
    connect(&fleet_, &FleetUpgrade::deviceFinished, &table_, &FleetDeviceTable::ShowEnd);
    connect(&fleet_, &FleetUpgrade::rolloutFinished, this, &CFleetUpgradeDlg::ShowRunning);

    // A discovery refills its list an answer at a time: the table follows once per refresh.
    relist_.setSingleShot(true);
    // 1000 / 20 = 50 ms, the same pace as the table's own refresh.
    relist_.setInterval(1000 / FleetDeviceTable::kRefreshesPerSecond);
    connect(&relist_, &QTimer::timeout, this, &CFleetUpgradeDlg::Relist);
    // All four change signals end in RelistSoon, so any insertion, removal, reset or edit of a row
    // in either list reaches the table.
    for (const ListViewModel* list : {&discovery_, &monitor_}) {
        connect(list, &QAbstractItemModel::rowsInserted, this, &CFleetUpgradeDlg::RelistSoon);
        connect(list, &QAbstractItemModel::rowsRemoved, this, &CFleetUpgradeDlg::RelistSoon);
        connect(list, &QAbstractItemModel::modelReset, this, &CFleetUpgradeDlg::RelistSoon);
        connect(list, &QAbstractItemModel::dataChanged, this, &CFleetUpgradeDlg::RelistSoon);
    }
    // The table is filled at once rather than after the first timer. When fleet_ is already
    // running a rollout, Relist only marks the relist as due, and ShowRunning locks the controls
    // to match.
    Relist();
    ShowRunning();
    ui_->devices->setFocus();
}

CFleetUpgradeDlg::~CFleetUpgradeDlg() = default;

bool CFleetUpgradeDlg::eventFilter(QObject* watched, QEvent* event) {
    // Only a bare Space is taken; Shift+Space and other keys go on to the view.
    if (watched == ui_->devices && event->type() == QEvent::KeyPress &&
        static_cast<QKeyEvent*>(event)->key() == Qt::Key_Space &&
        static_cast<QKeyEvent*>(event)->modifiers() == Qt::NoModifier) {
        std::vector<int> rows;
        const QModelIndex current = ui_->devices->currentIndex();
        // The current row goes first because ToggleChecks lets its first row decide between
        // checking and unchecking. Without a current index the first selected row decides, and
        // with neither, rows stays empty.
        if (current.isValid()) {
            rows.push_back(current.row()); // the row the focus is on decides
        }
        for (const QModelIndex& selected : ui_->devices->selectionModel()->selectedRows()) {
            // This avoids listing the current row twice. An invalid current index has row -1, so
            // no selected row is skipped then.
            if (selected.row() != current.row()) {
                rows.push_back(selected.row());
            }
        }
        table_.ToggleChecks(rows);
        // The key is consumed so the view does not also act on it.
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

void CFleetUpgradeDlg::SizeColumns() {
    // Wide enough for the longest text each column holds, in the window's own font.
    const QFontMetrics metrics(ui_->devices->font());
    // Each column gets four average characters of room beyond its widest sample. For example, a
    // widest sample of 120 px with 7 px characters gives 148 px. The Result column is not sized:
    // as the last section it stretches.
    const int padding = 4 * metrics.averageCharWidth();
    const auto widest = [&](std::initializer_list<QString> samples) {
        int width = 0;
        for (const QString& sample : samples) {
            width = std::max(width, metrics.horizontalAdvance(sample));
        }
        return width + padding;
    };
    // Only the MAC column gets room for a check indicator, plus the label spacing on both of its
    // sides.
    const int checkBox = style()->pixelMetric(QStyle::PM_IndicatorWidth) +
                         2 * style()->pixelMetric(QStyle::PM_CheckBoxLabelSpacing);
    QHeaderView& header = *ui_->devices->header();
    header.resizeSection(FleetDeviceTable::kMacColumn,
                         checkBox + widest({kWidestMacText, texts::kHeadingMac}));
    header.resizeSection(FleetDeviceTable::kIpColumn,
                         widest({kWidestAddressText, texts::kHeadingIp}));
    header.resizeSection(FleetDeviceTable::kSystemNameColumn,
                         widest({kWidestName, texts::kHeadingSystemName}));
    header.resizeSection(FleetDeviceTable::kStateColumn,
                         widest({texts::kFleetConfirming, texts::kFleetTriggering,
                                 texts::kFleetRestarting, texts::kHeadingState}));
    header.resizeSection(FleetDeviceTable::kProgressColumn,
                         widest({QString(texts::kFleetPercent).arg(100), texts::kHeadingProgress}));
}

void CFleetUpgradeDlg::OnStart() {
    // The Start button is disabled while a rollout runs; this also refuses a click that arrives
    // anyway.
    if (fleet_.Running()) {
        return;
    }
    const std::vector<DeviceKey> devices = table_.CheckedDevices();
    if (devices.empty()) {
        prompts_.MessageBox(texts::kFleetNoneChecked, texts::kCaptionError,
                            UserPrompts::Icon::Error);
        return;
    }
    // One open file for every device, so that each is sent the same bytes.
    FirmwareImage image;
    const QByteArray path = QFile::encodeName(ui_->firmwarePath->text());
    // An empty problem text means the file opened; any other text is shown as it is.
    if (const QString problem = ImageOpeningProblem(image.Open(TextView(path)));
        !problem.isEmpty()) {
        prompts_.MessageBox(problem, texts::kCaptionError, UserPrompts::Icon::Error);
        return;
    }
    // Refused before the rows are cleared: the last rollout's results stay to be exported.
    if (OperationResult checked = UpgradeStart::CheckInputs(ui_->password->text(), image);
        !checked.Succeeded()) {
        Tell(prompts_, checked);
        return;
    }
    const FleetPolicy policy{.parallel = ui_->parallel->value(),
                             .keepGoing = ui_->keepGoing->isChecked()};
    // The rows wait before the rollout begins: a device may end within Start itself.
    table_.BeginRollout(devices);
    const OperationResult started =
        fleet_.Start(devices, ui_->password->text(), std::move(image), policy);
    if (!started.Succeeded()) {
        // The rows that BeginRollout set waiting are cleared again, with no device left waiting.
        table_.BeginRollout({}); // nothing began: no device waits
    }
    // The controls are set to match the rollout before the outcome is told, so they are right
    // while the box is open.
    ShowRunning();
    Tell(prompts_, started);
}

void CFleetUpgradeDlg::OnBrowse() {
    const QString chosen = prompts_.OpenFileName(texts::kHexFileFilter, texts::kHexFileName);
    // A rollout may have begun while the dialog was open: its image stays.
    if (!chosen.isEmpty() && !fleet_.Running()) {
        ui_->firmwarePath->setText(chosen);
    }
}

bool CFleetUpgradeDlg::ExportResults() {
    const QString path =
        prompts_.SaveFileName(texts::kListsFileFilter, texts::kProposedResultsName);
    if (path.isEmpty()) {
        return false;
    }
    // The table as it stands when the dialog closed; a failure has been told.
    table_.ShowPending();
    return SaveWholeFile(path, table_.ResultsCsv(), prompts_, texts::kResultsFileUnwritable);
}

void CFleetUpgradeDlg::closeEvent(QCloseEvent* event) {
    // Closing is refused while one of this window's boxes or file dialogs is open.
    if (prompts_.Running() > 0) {
        event->ignore();
        return;
    }
    if (fleet_.Running()) {
        const UserPrompts::Answer answer =
            prompts_.MessageBox(texts::kFleetCloseWhileRunning, windowTitle(),
                                UserPrompts::Icon::Question, UserPrompts::Buttons::YesNo);
        if (answer != UserPrompts::Answer::Yes) {
            event->ignore();
            return;
        }
        fleet_.Stop(); // nothing when the rollout ended while the box was open
    }
    QDialog::closeEvent(event);
}

void CFleetUpgradeDlg::RelistSoon() {
    if (fleet_.Running()) {
        relistDue_ = true;
        return;
    }
    if (!relist_.isActive()) {
        relist_.start();
    }
}

void CFleetUpgradeDlg::Relist() {
    // This is checked again because the timer may fire after a rollout has begun.
    if (fleet_.Running()) {
        relistDue_ = true;
        return;
    }
    // The flag is cleared before relisting; ShowRunning relists only while it is set.
    relistDue_ = false;
    table_.Relist(ListFleetDevices(discovery_, monitor_, fleet_));
}

void CFleetUpgradeDlg::ShowRunning() {
    // ShowRunning runs at construction, after every start attempt and when the rollout finishes,
    // so the controls follow fleet_.Running() each time.
    const bool running = fleet_.Running();
    for (QWidget* control : std::initializer_list<QWidget*>{
             ui_->startButton, ui_->browseButton, ui_->firmwarePath, ui_->password, ui_->parallel,
             ui_->keepGoing, ui_->selectAllButton, ui_->selectNoneButton}) {
        control->setEnabled(!running);
    }
    ui_->stopButton->setEnabled(running);
    table_.SetLocked(running);
    // Changes to the lists that came in during the rollout reach the table now, in a single
    // relist.
    if (!running && relistDue_) {
        Relist();
    }
}

} // namespace fenwick
