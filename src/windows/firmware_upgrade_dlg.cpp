/*
 * Window for upgrading one device. It shows the target's IP, MAC and image path, starts the
 * upgrade with the typed password and path, and follows signals from UpgradeStart and
 * TftpTransfer. State text and progress are stored as they arrive, and a timer paints them, so a
 * burst of signals costs one repaint per interval. Input is ignored while UpgradeStart waits and
 * from the final acknowledgement until the transfer ends, and a close is refused meanwhile. When
 * the transfer ends, the window closes itself, but waits until the prompts' open message boxes
 * have returned.
 */
#include "firmware_upgrade_dlg.h"

#include "core/firmware/tftp_transfer.h"
#include "core/firmware/upgrade_start.h"
#include "dialog_setup.h"
#include "message_box_prompts.h"
#include "ui_firmware_upgrade_dlg.h"

#include <QCloseEvent>
#include <algorithm>

namespace fenwick {
namespace {

// The bar counts to 1000, so each step is a tenth of a percent.
constexpr int kProgressSteps = 1000;

} // namespace

CFirmwareUpgradeDlg::CFirmwareUpgradeDlg(UpgradeStart& start, MessageBoxPrompts* prompts)
    : QDialog(nullptr), start_(start), prompts_(prompts),
      ui_(std::make_unique<Ui::CFirmwareUpgradeDlg>()) {
    ui_->setupUi(this);
    // A window of its own, without owner, so nothing blocks the main window.
    SetUpDialog(*this, *ui_->client, DialogFrame::OwnWindow, DialogKeys::Ignored);
    // prompts may be null; then nothing delays the closing.
    if (prompts_ != nullptr) {
        prompts_->SetOwner(this);
        connect(prompts_, &MessageBoxPrompts::allReturned, this, [this] {
            if (closePending_) {
                CloseWhenFree();
            }
        });
    }
    // Thousandths, shown as a percentage, so that an image of any size fits the bar's range.
    ui_->upgradeProgress->setRange(0, kProgressSteps);
    ui_->upgradeProgress->setFormat(QStringLiteral("%p%"));
    ui_->upgradeProgress->setTextVisible(true);
    // The interval is in milliseconds; with 10 refreshes a second it would be 100 ms.
    refresh_.setInterval(1000 / kRefreshesPerSecond);
    connect(&refresh_, &QTimer::timeout, this, &CFirmwareUpgradeDlg::ShowLatest);
    // Runs after the timer is set up, as it shows the busy state.
    OnInitDialog();

    connect(ui_->startButton, &QPushButton::clicked, this, &CFirmwareUpgradeDlg::OnStart);
    connect(ui_->browseButton, &QPushButton::clicked, this, &CFirmwareUpgradeDlg::OnBrowse);
    connect(ui_->cancelButton, &QPushButton::clicked, this, &CFirmwareUpgradeDlg::OnCancel);

    TftpTransfer& transfer = start_.Transfer();
    connect(&start, &UpgradeStart::upgradeStateChanged, this,
            &CFirmwareUpgradeDlg::ShowUpgradeState);
    connect(&transfer, &TftpTransfer::upgradeStateChanged, this,
            &CFirmwareUpgradeDlg::ShowUpgradeState);
    // The bool from waitingChanged drives IgnoreInput. ShowBusy ignores it and asks start_.Busy()
    // instead.
    connect(&start, &UpgradeStart::waitingChanged, this, &CFirmwareUpgradeDlg::IgnoreInput);
    connect(&start, &UpgradeStart::waitingChanged, this, &CFirmwareUpgradeDlg::ShowBusy);
    connect(&transfer, &TftpTransfer::runningChanged, this, &CFirmwareUpgradeDlg::ShowBusy);
    connect(&transfer, &TftpTransfer::progressChanged, this, &CFirmwareUpgradeDlg::ShowProgress);
    // From the final acknowledgement until transferEnded, closeEvent refuses every close.
    connect(&transfer, &TftpTransfer::finalAcknowledged, this, [this] { IgnoreInput(true); });
    // Fires for a completed or a failed transfer alike: input returns and the window closes.
    connect(&transfer, &TftpTransfer::transferEnded, this, [this] {
        IgnoreInput(false);
        CloseWhenFree();
    });
    ui_->cancelButton->setFocus();
}

CFirmwareUpgradeDlg::~CFirmwareUpgradeDlg() = default;

void CFirmwareUpgradeDlg::OnInitDialog() {
    ui_->deviceIp->setText(start_.TargetIpText());
    ui_->deviceMac->setText(start_.TargetMacText());
    ui_->firmwarePath->setText(start_.PathInUse());
    ShowBusy();
}

void CFirmwareUpgradeDlg::OnStart() {
    start_.BeginUpgrade(ui_->password->text(), ui_->firmwarePath->text());
}

void CFirmwareUpgradeDlg::OnBrowse() {
    ui_->firmwarePath->setText(start_.ChooseImage());
}

void CFirmwareUpgradeDlg::OnCancel() {
    close();
}

// The Cancel button and the close box both come here, and closing cancels any transfer.
void CFirmwareUpgradeDlg::closeEvent(QCloseEvent* event) {
    if (ignoringInput_) {
        event->ignore();
        return;
    }
    start_.Transfer().Cancel();
    QDialog::closeEvent(event);
}

void CFirmwareUpgradeDlg::ShowUpgradeState(const QString& text) {
    latestState_ = text;
    RefreshSoon();
}

// Example: 300000 of 1200000 bytes gives 300000 × 1000 / 1200000 = 250, shown as 25%. A size of 0
// shows full, sent is capped at size, and the 64-bit product cannot overflow.
void CFirmwareUpgradeDlg::ShowProgress(quint32 sent, quint32 size) {
    const quint64 done =
        size == 0 ? kProgressSteps : quint64{std::min(sent, size)} * kProgressSteps / size;
    latestProgress_ = static_cast<int>(done);
    RefreshSoon();
}

// Marks the latest values as unpainted. The timer keeps them from being painted more than once per
// interval.
void CFirmwareUpgradeDlg::RefreshSoon() {
    latestShown_ = false;
    if (!refresh_.isActive()) {
        ShowLatest(); // the first change of a burst at once, the rest at the next refresh
        refresh_.start();
    }
}

// The timer fires while changes keep coming, and one tick without a change stops it.
void CFirmwareUpgradeDlg::ShowLatest() {
    if (latestShown_) {
        refresh_.stop(); // nothing new since the last refresh: rest until the next change
        return;
    }
    latestShown_ = true;
    if (ui_->upgradeState->text() != latestState_) {
        ui_->upgradeState->setText(latestState_);
    }
    ui_->upgradeProgress->setValue(latestProgress_);
}

void CFirmwareUpgradeDlg::IgnoreInput(bool ignore) {
    ignoringInput_ = ignore;
    ui_->client->setEnabled(!ignore);
}

void CFirmwareUpgradeDlg::ShowBusy() {
    // The image is fixed from "Start" until the transfer ends; one attempt at a time.
    const bool busy = start_.Busy();
    ui_->startButton->setEnabled(!busy);
    ui_->browseButton->setEnabled(!busy);
    ui_->firmwarePath->setEnabled(!busy);
}

// If a message box is still open, the close waits for allReturned, which calls here again.
void CFirmwareUpgradeDlg::CloseWhenFree() {
    if (prompts_ != nullptr && prompts_->Running() > 0) {
        closePending_ = true;
        return;
    }
    closePending_ = false;
    // Paints any values still pending; if nothing is pending, it only stops the timer.
    ShowLatest();
    accept();
}

} // namespace fenwick
