// The "Upgrade many switches" window: opened from the Option menu beside the main window, one
// at a time; every switch of both lists once, a foreign one greyed with its reason; a rollout of
// the checked switches followed to each one's result and exported; its repaints coalesced
// whatever the traffic; the question before closing while devices are in flight; and never one
// device upgraded by this window and the single upgrade at once.
#include "core/config/config_texts.h"
#include "core/firmware/firmware_texts.h"
#include "core/firmware/fleet_upgrade.h"
#include "core/lists/device_columns.h"
#include "core/monitor/event_log.h"
#include "fake_switches.h"
#include "window_rig.h"
#include "windows/firmware_upgrade_dlg.h"
#include "windows/fleet_upgrade_dlg.h"
#include "windows/kestrel_dlg.h"

#include <QAbstractItemModel>
#include <QCheckBox>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QSignalSpy>
#include <QSpinBox>
#include <QStyle>
#include <QStyleOptionViewItem>
#include <QTest>
#include <QTreeView>

namespace fenwick::testing {

namespace {

const QString kFleetMenu = QStringLiteral("Upgrade many switches...");

enum Column { kMac, kIp, kName, kState, kProgress, kResult };

// A main window over the fake switches, and the rollout's window opened from its menu.
struct FleetRig : WindowRig<CKestrelDlg> {
    FleetRig() : segment(network, clock) {}

    // Opens the rig with `switches` answering, discovered into the Discovery List, and an
    // image of `imageBytes` bytes.
    bool OpenWith(std::vector<FakeSwitch> switches, int imageBytes = 1024) {
        if (!Open()) {
            return false;
        }
        segment.switches = std::move(switches);
        Discover();
        image = root.path() + QStringLiteral("/firmware.hex");
        QFile file(image);
        imageContents.clear();
        for (int i = 0; i < imageBytes; ++i) {
            imageContents.push_back(static_cast<char>('0' + i % 61));
        }
        return file.open(QIODevice::WriteOnly) && file.write(imageContents) == imageBytes;
    }

    void Discover() {
        FindControl<QPushButton>(*window, QStringLiteral("Discovery"))->click();
        segment.Answer();
    }

    // Chooses Option > "Upgrade many switches..." and returns the one such window then open.
    QPointer<CFleetUpgradeDlg> OpenFleetWindow(const char* file = __builtin_FILE(),
                                               int line = __builtin_LINE()) {
        QAction* item = FindMenuItem(*window, {QStringLiteral("Option"), kFleetMenu});
        if (item == nullptr) {
            QTest::qFail("no menu item for the rollout's window", file, line);
            return nullptr;
        }
        item->trigger();
        return TheOpenWindow<CFleetUpgradeDlg>(file, line);
    }

    static QTreeView& Devices(QWidget& fleet) {
        return *FindControl<QTreeView>(fleet, QStringLiteral("Devices"));
    }
    static QAbstractItemModel& Table(QWidget& fleet) { return *Devices(fleet).model(); }

    // The texts of `column`, row by row.
    static QStringList Column(QWidget& fleet, int column) {
        QStringList texts;
        const QAbstractItemModel& table = Table(fleet);
        for (int row = 0; row < table.rowCount(); ++row) {
            texts << table.index(row, column).data().toString();
        }
        return texts;
    }

    // The row showing `mac`, or -1.
    static int RowOf(QWidget& fleet, const QString& mac) {
        return static_cast<int>(Column(fleet, kMac).indexOf(mac));
    }

    // The MAC addresses of the checked rows.
    static QStringList Checked(QWidget& fleet) {
        QStringList checked;
        const QAbstractItemModel& table = Table(fleet);
        for (int row = 0; row < table.rowCount(); ++row) {
            if (table.index(row, kMac).data(Qt::CheckStateRole).toInt() == Qt::Checked) {
                checked << table.index(row, kMac).data().toString();
            }
        }
        return checked;
    }

    // Checks or unchecks the row of `mac` as a person does from the keyboard: a click on its
    // address, then the space bar.
    static void Check(QWidget& fleet, const QString& mac) {
        QTreeView& view = Devices(fleet);
        const QModelIndex cell = view.model()->index(RowOf(fleet, mac), kIp);
        QTest::mouseClick(view.viewport(), Qt::LeftButton, {}, view.visualRect(cell).center());
        QTest::keyClick(&view, Qt::Key_Space);
    }

    // The same with the mouse, on the row's check box.
    static void ClickCheckBox(QWidget& fleet, const QString& mac) {
        QTreeView& view = Devices(fleet);
        QStyleOptionViewItem option;
        option.initFrom(&view);
        option.rect = view.visualRect(view.model()->index(RowOf(fleet, mac), kMac));
        option.features |= QStyleOptionViewItem::HasCheckIndicator;
        const QRect box =
            view.style()->subElementRect(QStyle::SE_ItemViewItemCheckIndicator, &option, &view);
        QTest::mouseClick(view.viewport(), Qt::LeftButton, {}, box.center());
    }

    // Types the image's path and the password and presses "Start".
    void Start(QWidget& fleet, const QString& password = QStringLiteral("admin")) {
        FindControl<QLineEdit>(fleet, QStringLiteral("Firmware path"))->setText(image);
        FindControl<QLineEdit>(fleet, QStringLiteral("Password"))->setText(password);
        FindControl<QPushButton>(fleet, QStringLiteral("Start"))->click();
    }

    static QPushButton& Button(QWidget& fleet, const QString& name) {
        return *FindControl<QPushButton>(fleet, name);
    }

    QString LogText() const {
        QFile log(core->Log().Path());
        return log.open(QIODevice::ReadOnly) ? QString::fromLatin1(log.readAll()) : QString();
    }

    FakeSwitches segment;
    QTemporaryDir root;
    QString image;
    QByteArray imageContents;
};

std::vector<FakeSwitch> Numbered(std::initializer_list<int> numbers) {
    std::vector<FakeSwitch> switches;
    for (const int n : numbers) {
        switches.push_back(FakeSwitch::Numbered(n));
    }
    return switches;
}

// The visible single upgrade windows.
int FirmwareUpgradeWindows() {
    int open = 0;
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        open += qobject_cast<CFirmwareUpgradeDlg*>(widget) != nullptr && widget->isVisible();
    }
    return open;
}

DeviceKey KeyOf(const FakeSwitch& device, bool inMonitor = false) {
    return DeviceKey{inMonitor, device.MacText().toStdString()};
}

// Answers the next modal box with `button`, after checking that it says `text`.
bool AnswerBox(const std::function<void()>& open, const QString& text,
               QMessageBox::StandardButton button, const char* file = __builtin_FILE(),
               int line = __builtin_LINE()) {
    QString said;
    const bool opened = OnNextModal(
        open,
        [&](QWidget& modal) {
            auto* box = qobject_cast<QMessageBox*>(&modal);
            if (box != nullptr) {
                said = box->text();
                box->button(button)->click();
            }
        },
        file, line);
    if (opened && said != text) {
        QTest::qFail(
            QStringLiteral("the box said \"%1\", not \"%2\"").arg(said, text).toUtf8().constData(),
            file, line);
        return false;
    }
    return opened;
}

} // namespace

class FleetUpgradeDlgTest final : public QObject {
    Q_OBJECT

private slots:
    void listsEverySwitchOnceWithTheForeignOnesGreyed();
    void upgradesTheCheckedSwitchesAndExportsTheResults();
    void repaintsAtTheRefreshWhateverTheTraffic();
    void resultsSayHowEachDeviceEnded_data();
    void resultsSayHowEachDeviceEnded();
    void asksBeforeClosingWhileDevicesAreInFlight();
    void theSingleUpgradeAndTheRolloutNeverShareADevice();
};

void FleetUpgradeDlgTest::listsEverySwitchOnceWithTheForeignOnesGreyed() {
    FleetRig rig;
    std::vector<FakeSwitch> switches = Numbered({1, 2, 3, 4, 5, 6});
    switches[3].protocolVersion = 3; // a foreign protocol version
    switches[4].loader = true;
    switches[5].interfaceVersion = 2;
    QVERIFY(rig.OpenWith(switches));
    // The last is monitored, and so is the first, by an entry a monitor list file brought with
    // an address it no longer has: the Discovery List's entry names it. An entry added by its
    // address alone has no MAC address to name it by.
    QVERIFY(rig.core->AddToMonitorList(KeyOf(switches[5])).Succeeded());
    QVERIFY(rig.core->AddItem(0x0A4D0163).Succeeded()); // 10.77.1.99
    const int slot = rig.core->MonitorList().RowCount();
    DeviceRecord& stale = rig.core->State().MonitorTable[static_cast<std::size_t>(slot)];
    stale = RecordWithTexts("000a5b010001", "10.77.1.101");
    stale.IpAddress = 0x0A4D0165;
    stale.ProtocolVersion = kProtocolVersion;
    stale.InterfaceVersion = 1;
    rig.core->ShowMonitorRow(slot);

    QPointer<CFleetUpgradeDlg> fleet = rig.OpenFleetWindow();
    QVERIFY(fleet);
    QVERIFY(fleet->parentWidget() == nullptr);
    QVERIFY(QApplication::activeModalWidget() == nullptr);
    QCOMPARE(fleet->windowTitle(), QStringLiteral("Upgrade many switches"));
    QStringList macs;
    for (const FakeSwitch& device : switches) {
        macs << device.MacText();
    }
    QCOMPARE(FleetRig::Column(*fleet, kMac), macs);
    QCOMPARE(FleetRig::Column(*fleet, kIp).front(), QStringLiteral("10.77.1.1"));
    QCOMPARE(FleetRig::Column(*fleet, kName).back(), QStringLiteral("switch-6"));
    QCOMPARE(
        FleetRig::Column(*fleet, kResult),
        (QStringList{{}, {}, {}, texts::kProtocolNotSupported, {}, texts::kInterfaceNotSupported}));
    const QAbstractItemModel& table = FleetRig::Table(*fleet);
    QStringList greyed;
    for (int row = 0; row < table.rowCount(); ++row) {
        if (!(table.flags(table.index(row, kMac)) & Qt::ItemIsEnabled)) {
            greyed << table.index(row, kMac).data().toString();
        }
    }
    QCOMPARE(greyed, (QStringList{macs[3], macs[5]}));

    // Select all takes every switch that can be upgraded, the one in loader mode included; a
    // greyed one is not checked by a person either.
    FleetRig::Button(*fleet, QStringLiteral("Select all")).click();
    QCOMPARE(FleetRig::Checked(*fleet), (QStringList{macs[0], macs[1], macs[2], macs[4]}));
    FleetRig::Button(*fleet, QStringLiteral("Select none")).click();
    QCOMPARE(FleetRig::Checked(*fleet), QStringList());
    FleetRig::Check(*fleet, macs[1]);
    FleetRig::ClickCheckBox(*fleet, macs[2]);
    FleetRig::ClickCheckBox(*fleet, macs[3]);
    FleetRig::ClickCheckBox(*fleet, macs[5]);
    QCOMPARE(FleetRig::Checked(*fleet), (QStringList{macs[1], macs[2]}));
    FleetRig::ClickCheckBox(*fleet, macs[2]);
    QCOMPARE(FleetRig::Checked(*fleet), QStringList{macs[1]});

    // A switch that answers later is added; the rows keep their checks.
    rig.segment.switches.push_back(FakeSwitch::Numbered(7));
    rig.Discover();
    QTRY_COMPARE(FleetRig::Column(*fleet, kMac).size(), 7);
    QCOMPARE(FleetRig::Column(*fleet, kMac).back(), FakeSwitch::Numbered(7).MacText());
    QCOMPARE(FleetRig::Checked(*fleet), QStringList{macs[1]});

    // The menu again brings the open window forward.
    QApplication::setActiveWindow(rig.window.get());
    QCOMPARE(rig.OpenFleetWindow().data(), fleet.data());
    QTRY_COMPARE(QApplication::activeWindow(), fleet.data());
    FleetRig::Button(*fleet, QStringLiteral("Close")).click();
    QTRY_VERIFY(fleet.isNull());
}

void FleetUpgradeDlgTest::upgradesTheCheckedSwitchesAndExportsTheResults() {
    FleetRig rig;
    std::vector<FakeSwitch> switches = Numbered({1, 2, 3, 4});
    switches[1].systemName = "=cmd|'/c calc'!A1"; // a name a spreadsheet would run
    QVERIFY(rig.OpenWith(switches));
    QPointer<CFleetUpgradeDlg> fleet = rig.OpenFleetWindow();
    QVERIFY(fleet);
    QCOMPARE(FindControl<QSpinBox>(*fleet, QStringLiteral("Parallel"))->value(), 4);
    QCOMPARE(FindControl<QLineEdit>(*fleet, QStringLiteral("Password"))->echoMode(),
             QLineEdit::Password);
    for (int n = 0; n < 3; ++n) {
        FleetRig::Check(*fleet, switches[static_cast<std::size_t>(n)].MacText());
    }
    rig.Start(*fleet);
    QVERIFY(rig.core->Fleet().Running());
    QVERIFY(!FleetRig::Button(*fleet, QStringLiteral("Start")).isEnabled());
    QVERIFY(FleetRig::Button(*fleet, QStringLiteral("Stop")).isEnabled());
    QTRY_COMPARE(FleetRig::Column(*fleet, kState).mid(0, 3),
                 (QStringList{QStringLiteral("triggering"), QStringLiteral("triggering"),
                              QStringLiteral("triggering")}));

    // The unchecked switch leaves, and a discovery no longer finds it: while the rollout runs
    // the rows stay as they are (the lists' refresh falls due before the table's next one).
    const FakeSwitch gone = rig.segment.switches.back();
    rig.segment.switches.pop_back();
    rig.Discover();
    rig.segment.Run(3000); // the images are sent
    QTRY_COMPARE(
        FleetRig::Column(*fleet, kProgress).mid(0, 3),
        (QStringList{QStringLiteral("100%"), QStringLiteral("100%"), QStringLiteral("100%")}));
    QCOMPARE(FleetRig::Column(*fleet, kMac).size(), 4);

    rig.segment.Run(60000);
    const QStringList successful(3, QString(texts::kUpgradeSuccessful));
    QTRY_COMPARE(FleetRig::Column(*fleet, kResult), successful);
    QCOMPARE(FleetRig::Column(*fleet, kState),
             (QStringList{QStringLiteral("done"), QStringLiteral("done"), QStringLiteral("done")}));
    for (const FakeSwitch& device : rig.segment.switches) {
        QCOMPARE(QByteArray(reinterpret_cast<const char*>(device.image.data()),
                            static_cast<qsizetype>(device.image.size())),
                 rig.imageContents);
    }
    QVERIFY(
        std::none_of(rig.network.sent.begin(), rig.network.sent.end(),
                     [&gone](const MemoryNetwork::Sent& sent) { return sent.address == gone.ip; }));
    QVERIFY(FleetRig::Button(*fleet, QStringLiteral("Start")).isEnabled());
    QVERIFY(!FleetRig::Button(*fleet, QStringLiteral("Stop")).isEnabled());
    // A success is not logged, as the single upgrade logs none.
    QCOMPARE(rig.LogText(), QString());

    const QString exported = rig.root.path() + QStringLiteral("/results.csv");
    QVERIFY(OnNextModal(
        [&] { FleetRig::Button(*fleet, QStringLiteral("Export results...")).click(); },
        [&](QWidget& modal) {
            auto* dialog = qobject_cast<QFileDialog*>(&modal);
            QVERIFY(dialog != nullptr);
            QCOMPARE(dialog->nameFilters(), QStringList{QStringLiteral("CSV File (*.csv)")});
            dialog->selectFile(exported);
            static_cast<QDialog*>(dialog)->accept(); // as "Save" does
        }));
    QFile file(exported);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    QVERIFY(bytes.startsWith("\xEF\xBB\xBF")); // UTF-8, as spreadsheets know it
    const QStringList lines = QString::fromUtf8(bytes.mid(3)).split(QStringLiteral("\r\n"));
    QCOMPARE(
        lines.mid(0, 3),
        (QStringList{QStringLiteral("MAC Address,IP Address,System Name,State,Progress,Result"),
                     QStringLiteral("000a5b010001,10.77.1.1,switch-1,done,100%,Upgrade successful"),
                     QStringLiteral("000a5b010002,10.77.1.2,'=cmd|'/c calc'!A1,done,100%,"
                                    "Upgrade successful")}));

    // A Start refused for its password leaves the results as they were.
    QVERIFY(AnswerBox([&] { rig.Start(*fleet, QString()); },
                      QStringLiteral("Password lengths between 1-20"), QMessageBox::Ok));
    QCOMPARE(FleetRig::Column(*fleet, kResult), successful);
    fleet->close();
}

void FleetUpgradeDlgTest::repaintsAtTheRefreshWhateverTheTraffic() {
    FleetRig rig;
    // 128 blocks of 512 bytes each for three switches at once.
    QVERIFY(rig.OpenWith(Numbered({1, 2, 3}), 128 * 512));
    QPointer<CFleetUpgradeDlg> fleet = rig.OpenFleetWindow();
    QVERIFY(fleet);
    FleetRig::Button(*fleet, QStringLiteral("Select all")).click();
    rig.Start(*fleet);
    rig.segment.Answer();    // the triggers are acknowledged, one after another
    rig.clock.Advance(2000); // their waits are over: the write requests go out
    QSignalSpy repaints(&FleetRig::Table(*fleet), &QAbstractItemModel::dataChanged);
    QElapsedTimer elapsed;
    elapsed.start();
    // Each round of blocks comes in an event loop turn of its own, as datagrams do.
    int rounds = 0;
    while (rig.segment.switches.back().image.size() < std::size_t{128 * 512} && ++rounds < 1000) {
        rig.segment.AnswerRound();
        QCoreApplication::processEvents();
    }
    QCOMPARE(rounds, 129);
    // One repaint a refresh at most, however many blocks came in between: counted against the
    // time the rounds took, so that a slow machine allows more, never fewer.
    const qint64 refreshes = elapsed.elapsed() * FleetDeviceTable::kRefreshesPerSecond / 1000;
    QVERIFY2(
        repaints.count() <= refreshes + 1,
        qPrintable(
            QStringLiteral("%1 repaints in %2 ms").arg(repaints.count()).arg(elapsed.elapsed())));
    QTRY_COMPARE(
        FleetRig::Column(*fleet, kProgress),
        (QStringList{QStringLiteral("100%"), QStringLiteral("100%"), QStringLiteral("100%")}));
    FleetRig::Button(*fleet, QStringLiteral("Stop")).click();
    fleet->close();
}

void FleetUpgradeDlgTest::resultsSayHowEachDeviceEnded_data() {
    QTest::addColumn<int>("end");
    QTest::addColumn<int>("stage");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("deviceText");
    QTest::addColumn<QString>("result");
    const QString none;
    QTest::newRow("upgraded") << int(FleetEnd::Upgraded) << int(FleetStep::Confirming) << none
                              << none << QStringLiteral("Upgrade successful");
    QTest::newRow("failed") << int(FleetEnd::Failed) << int(FleetStep::Sending)
                            << QStringLiteral("Upgrade fail, translate 512/1024 bytes") << none
                            << QStringLiteral("Upgrade fail, translate 512/1024 bytes");
    QTest::newRow("refused by the device")
        << int(FleetEnd::Failed) << int(FleetStep::Triggering) << QString(texts::kTriggerFail)
        << QStringLiteral("password error") << QStringLiteral("Trigger fail: password error");
    QTest::newRow("skipped") << int(FleetEnd::Skipped) << int(FleetStep::Waiting) << none << none
                             << QStringLiteral("Skipped after a failure");
    QTest::newRow("stopped") << int(FleetEnd::Interrupted) << int(FleetStep::Sending) << none
                             << none << QStringLiteral("Stopped");
    QTest::newRow("stopped with the whole image")
        << int(FleetEnd::Interrupted) << int(FleetStep::Restarting) << none << none
        << QStringLiteral("Stopped after the switch took the whole image, which it writes "
                          "before it restarts");
}

void FleetUpgradeDlgTest::resultsSayHowEachDeviceEnded() {
    QFETCH(int, end);
    QFETCH(int, stage);
    QFETCH(QString, message);
    QFETCH(QString, deviceText);
    QFETCH(QString, result);
    FleetDeviceTable table;
    FleetListing listing;
    listing.key = DeviceKey{false, "000a5b010001"};
    table.Relist({listing});
    table.BeginRollout({listing.key});
    FleetDeviceEnd ended;
    ended.end = static_cast<FleetEnd>(end);
    ended.stage = static_cast<FleetStep>(stage);
    ended.result.message = message;
    ended.result.deviceText = deviceText;
    table.ShowEnd(QStringLiteral("000a5b010001"), ended);
    table.ShowPending();
    QCOMPARE(table.index(0, kResult).data().toString(), result);
    QCOMPARE(table.index(0, kState).data().toString(), QStringLiteral("done"));
}

void FleetUpgradeDlgTest::asksBeforeClosingWhileDevicesAreInFlight() {
    FleetRig rig;
    QVERIFY(rig.OpenWith(Numbered({1, 2, 3})));
    QPointer<CFleetUpgradeDlg> fleet = rig.OpenFleetWindow();
    QVERIFY(fleet);
    FleetRig::Button(*fleet, QStringLiteral("Select all")).click();
    rig.Start(*fleet);
    rig.segment.Run(1000); // the images are sent; the switches restart
    QVERIFY(rig.core->Fleet().Running());

    QPushButton& close = FleetRig::Button(*fleet, QStringLiteral("Close"));
    const QString question =
        QStringLiteral("Switches are still being upgraded. Stop them and close?");
    QVERIFY(AnswerBox([&] { close.click(); }, question, QMessageBox::No));
    QVERIFY(fleet->isVisible());
    QVERIFY(rig.core->Fleet().Running());
    QVERIFY(AnswerBox([&] { close.click(); }, question, QMessageBox::Yes));
    QTRY_VERIFY(fleet.isNull());
    QVERIFY(!rig.core->Fleet().Running());

    // Without devices in flight it closes at once.
    fleet = rig.OpenFleetWindow();
    QVERIFY(fleet);
    FleetRig::Button(*fleet, QStringLiteral("Close")).click();
    QTRY_VERIFY(fleet.isNull());
}

void FleetUpgradeDlgTest::theSingleUpgradeAndTheRolloutNeverShareADevice() {
    FleetRig rig;
    const std::vector<FakeSwitch> switches = Numbered({1, 2, 3});
    QVERIFY(rig.OpenWith(switches));
    QPointer<CFleetUpgradeDlg> fleet = rig.OpenFleetWindow();
    QVERIFY(fleet);

    // The single upgrade has the second switch: the rollout tells that of its row, and, going on
    // after a failure, upgrades the others.
    rig.core->DiscoverySelection().SelectRow(1);
    FindControl<QPushButton>(*rig.window, QStringLiteral("Firmware upgrade"))->click();
    QPointer<CFirmwareUpgradeDlg> single = TheOpenWindow<CFirmwareUpgradeDlg>();
    QVERIFY(single);
    rig.core->Upgrade().BeginUpgrade(QStringLiteral("admin"), rig.image);
    rig.segment.Answer(); // its trigger is acknowledged
    QVERIFY(rig.core->Upgrade().Busy());
    FleetRig::Button(*fleet, QStringLiteral("Select all")).click();
    FindControl<QCheckBox>(*fleet, QStringLiteral("Keep going after a failure"))->setChecked(true);
    rig.Start(*fleet);
    rig.segment.Run(60000);
    QTRY_COMPARE(FleetRig::Column(*fleet, kResult),
                 (QStringList{texts::kUpgradeSuccessful, texts::kDeviceUpgradedAlone,
                              texts::kUpgradeSuccessful}));

    // The rollout has the first switch: "Firmware upgrade" on it is refused with the core's
    // box, and nothing is sent.
    QTRY_VERIFY(single.isNull());
    FleetRig::Button(*fleet, QStringLiteral("Select none")).click();
    FleetRig::Check(*fleet, switches[0].MacText());
    rig.Start(*fleet);
    QVERIFY(rig.core->Fleet().Holds(switches[0].MacText()));
    rig.core->DiscoverySelection().DeselectAll();
    rig.core->DiscoverySelection().SelectRow(0);
    std::size_t sent = rig.network.sent.size();
    FindControl<QPushButton>(*rig.window, QStringLiteral("Firmware upgrade"))->click();
    QCOMPARE(rig.prompts.boxes.back().text, QString(texts::kDeviceInRollout));
    QCOMPARE(FirmwareUpgradeWindows(), 0);
    QCOMPARE(rig.network.sent.size(), sent);
    FleetRig::Button(*fleet, QStringLiteral("Stop")).click();
    QVERIFY(!rig.core->Fleet().Running());

    // The single upgrade's window was open on the third switch before the rollout took it: its
    // "Start" is refused with the same box, and nothing is sent.
    rig.core->DiscoverySelection().DeselectAll();
    rig.core->DiscoverySelection().SelectRow(2);
    FindControl<QPushButton>(*rig.window, QStringLiteral("Firmware upgrade"))->click();
    single = TheOpenWindow<CFirmwareUpgradeDlg>();
    QVERIFY(single);
    FleetRig::Button(*fleet, QStringLiteral("Select none")).click();
    FleetRig::Check(*fleet, switches[2].MacText());
    rig.Start(*fleet);
    QVERIFY(rig.core->Fleet().Holds(switches[2].MacText()));
    sent = rig.network.sent.size();
    FindControl<QLineEdit>(*single, QStringLiteral("Password"))->setText(QStringLiteral("admin"));
    FindControl<QLineEdit>(*single, QStringLiteral("Firmware Path"))->setText(rig.image);
    FindControl<QPushButton>(*single, QStringLiteral("Start"))->click();
    QVERIFY(!rig.upgradePrompts.boxes.empty());
    QCOMPARE(rig.upgradePrompts.boxes.back().text, QString(texts::kDeviceInRollout));
    QCOMPARE(rig.network.sent.size(), sent);
    single->close();
    FleetRig::Button(*fleet, QStringLiteral("Stop")).click();
    fleet->close();
}

} // namespace fenwick::testing

int RunFleetUpgradeDlgTests(int argc, char** argv) {
    fenwick::testing::FleetUpgradeDlgTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "fleet_upgrade_dlg_test.moc"
