// Wiring of the main window: its controls as laid out, each command reaching its handler,
// Enter and Escape, the ways out, the selection rule by clicks, and the pictures.
#include "codec/packet_header.h"
#include "core/lists/list_view_model.h"
#include "fenwick_version.h"
#include "window_rig.h"
#include "windows/kestrel_dlg.h"

#include <QGroupBox>
#include <QHash>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QTreeView>
#include <cmath>

namespace fenwick::testing {

namespace {

// Records which handler a control reaches instead of running it.
class RecordingKestrelDlg final : public CKestrelDlg {
public:
    using CKestrelDlg::CKestrelDlg;

    // Handlers reached, in order; a handler that takes an argument adds it after a space. Tests
    // compare the whole list, so a control that reaches no handler, two handlers or the same one
    // twice fails.
    QStringList calls;

protected:
    // Each override records its own name through __func__ instead of running the real handler, so
    // clicking a control proves which handler it reaches without starting discovery, dialogs or
    // network traffic.
    void OnDiscovery() override { Record(__func__); }
    void OnAddToMonitorList() override { Record(__func__); }
    void OnViewTrap() override { Record(__func__); }
    void OnAddItem() override { Record(__func__); }
    void OnDeleteItem() override { Record(__func__); }
    void OnConfigurationSetting() override { Record(__func__); }
    void OnPasswordChange() override { Record(__func__); }
    void OnFirmwareUpgrade() override { Record(__func__); }
    void OnFleetUpgrade() override { Record(__func__); }
    void OnWebAccess() override { Record(__func__); }
    void OnExit() override { Record(__func__); }
    void OnMonitorSave() override { Record(__func__); }
    void OnMonitorSaveAs() override { Record(__func__); }
    void OnMonitorLoad() override { Record(__func__); }
    void OnExportLists() override { Record(__func__); }
    void OnFileExit() override { Record(__func__); }
    void OnViewLog() override { Record(__func__); }
    void OnClearLog() override { Record(__func__); }
    // The seconds are recorded, so the menu item "1 min" must show up as "OnRefreshTime 60", not
    // as the menu text.
    void OnRefreshTime(int seconds) override { Record(__func__, seconds); }
    void OnAbout() override { Record(__func__); }
    void OnDiscoveryListDoubleClick() override { Record(__func__); }
    // onRow is stored as 1 or 0; the double-click row expects 1 because the test double-clicks a
    // filled row.
    void OnMonitorListDoubleClick(bool onRow) override { Record(__func__, onRow ? 1 : 0); }
    void OnDiscoveryColumnClick(int column) override { Record(__func__, column); }
    void OnMonitorColumnClick(int column) override { Record(__func__, column); }

private:
    // __func__ is a plain char array holding the unqualified function name, such as "OnExit", so
    // QLatin1String can wrap it directly.
    void Record(const char* handler) { calls << QLatin1String(handler); }
    void Record(const char* handler, int value) {
        // Builds "name value", for example "OnMonitorColumnClick 2", which is the form used in the
        // handler column of commandsReachTheirHandlers_data.
        calls << QStringLiteral("%1 %2").arg(QLatin1String(handler)).arg(value);
    }
};

// Client area size in dialog units. controlsFollowTheLayout divides the client's pixel size by it
// to get one scale factor per axis.
const QSize kLayoutSize(403, 333);

// Texts of the Option > Refresh time items in menu order;
// refreshTimeStartsAtFifteenSecondsAndIsExclusive looks each one up to see which are checked.
const QStringList kRefreshTimes = {QStringLiteral("15 secs"), QStringLiteral("30 secs"),
                                   QStringLiteral("1 min"), QStringLiteral("2 mins"),
                                   QStringLiteral("5 mins")};

// A control that takes the keyboard focus, by accessible name (a group box and a list share
// theirs).
QWidget* FocusableControl(const QWidget& window, const QString& name) {
    // The first match in findChildren order wins. Skipping NoFocus widgets passes over the group
    // box, so "Discovery List" resolves to the tree view with the same name. Returns nullptr when
    // nothing matches.
    for (QWidget* control : window.findChildren<QWidget*>()) {
        if (control->accessibleName() == name && control->focusPolicy() != Qt::NoFocus) {
            return control;
        }
    }
    return nullptr;
}

// Clicks the centre of the row's cell in column 1, in viewport coordinates, because item views
// take mouse events on their viewport. Passing Qt::ControlModifier adds the row to the selection
// instead of replacing it.
void ClickRow(QTreeView& view, int row, Qt::KeyboardModifiers modifiers = {}) {
    QTest::mouseClick(view.viewport(), Qt::LeftButton, modifiers,
                      view.visualRect(view.model()->index(row, 1)).center());
}

// Turns the row indices of a selection into a QList<int>, so QCOMPARE can compare them with the
// data-table rows and print both lists on failure.
QList<int> AsList(const std::vector<int>& rows) {
    return {rows.begin(), rows.end()};
}

// Inserts rows 0 to rows-1 and passes the row index as both leading arguments. The text is
// "00000000000" followed by the row number, so row 2 gets "000000000002". A count of zero inserts
// nothing.
void FillList(ListViewModel& list, int rows) {
    for (int row = 0; row < rows; ++row) {
        list.InsertRow(row, row, QStringLiteral("00000000000%1").arg(row));
    }
}

// The thresholds are loose so that anti-aliased edge pixels still count. IsYellow needs green
// above 170 and IsRed needs green below 90, so no pixel can count as both.
bool IsYellow(QColor c) {
    return c.red() > 200 && c.green() > 170 && c.blue() < 90;
}
bool IsRed(QColor c) {
    return c.red() > 170 && c.green() < 90 && c.blue() < 90;
}
// Relative test: green must beat both red and blue by more than 40. For example (0,128,0) passes
// and (100,130,100) fails.
bool IsGreen(QColor c) {
    return c.green() > c.red() + 40 && c.green() > c.blue() + 40;
}

} // namespace

// Each private slot is a Qt Test function. A slot ending in _data supplies rows to the slot of the
// same name, which then runs once per row. Every run opens its own window through WindowRig, so no
// state carries over from one test to the next.
class KestrelDlgTest final : public QObject {
    Q_OBJECT

private slots:
    void controlsFollowTheLayout_data();
    void controlsFollowTheLayout();
    void everyControlHasAnAccessibleName();
    void tabOrderFollowsTheLayout();
    void windowIsResizableWithItsCaption();
    void listsTakeTheRoomButtonsKeepTheirPlaces();
    void windowFitsTheScreen_data();
    void windowFitsTheScreen();
    void refreshTimeStartsAtFifteenSecondsAndIsExclusive();
    void commandsReachTheirHandlers_data();
    void commandsReachTheirHandlers();
    void discoveryBroadcastsTheRequest();
    void everyWayOutClosesBothSockets_data();
    void everyWayOutClosesBothSockets();
    void enterAndEscapeChangeNothing_data();
    void enterAndEscapeChangeNothing();
    void listsShowTheirModelsAsReports_data();
    void listsShowTheirModelsAsReports();
    void clickingOneListClearsTheOther_data();
    void clickingOneListClearsTheOther();
    void monitorListShowsStatusImages_data();
    void monitorListShowsStatusImages();
    void trapIndicatorSwitchesColour();
    void aboutBoxShowsTheVersions();
};

// One row per control: its kind, its text, its accessible name, and its rectangle in dialog units
// as x, y, width and height. Buttons and groups use their text as their name. Lists and pictures
// have no text.
void KestrelDlgTest::controlsFollowTheLayout_data() {
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QRect>("dialogUnits");

    // Row names read like "button Exit" or "list Monitor List", so a failure names the control.
    const auto add = [](const char* kind, const QString& text, const QString& name, QRect rect) {
        QTest::addRow("%s %s", kind, qPrintable(name))
            << QString::fromLatin1(kind) << text << name << rect;
    };
    const auto button = [&](const char* text, QRect rect) {
        add("button", QLatin1String(text), QLatin1String(text), rect);
    };
    const auto group = [&](const char* text, QRect rect) {
        add("group", QLatin1String(text), QLatin1String(text), rect);
    };
    group("Discovery List", {18, 0, 368, 133});
    button("Discovery", {307, 118, 72, 12});
    button("Add to monitor list", {151, 137, 72, 12});
    button("View trap", {45, 269, 72, 12});
    button("Add item", {223, 269, 72, 12});
    button("Delete item", {307, 269, 72, 12});
    button("Configuration setting", {24, 295, 72, 12});
    button("Password change", {118, 295, 72, 12});
    button("Firmware upgrade", {214, 295, 72, 12});
    button("Web access", {307, 295, 72, 12});
    // Each list carries the same name as the group around it. The kind column makes the test
    // search for a QTreeView, which tells them apart.
    add("list", {}, QStringLiteral("Discovery List"), {26, 10, 353, 106});
    group("Monitor List", {18, 148, 368, 136});
    add("list", {}, QStringLiteral("Monitor List"), {26, 159, 353, 108});
    add("picture", {}, QStringLiteral("Trap indicator"), {26, 270, 11, 9});
    add("picture", {}, QStringLiteral("Down arrow"), {228, 138, 8, 9});
    group("Device Setting", {18, 284, 368, 28});
    button("Exit", {307, 315, 72, 12});
}

// Finds the control by kind and name, checks its text and visibility, then compares its pixel
// edges with the dialog-unit rectangle after scaling.
void KestrelDlgTest::controlsFollowTheLayout() {
    QFETCH(QString, kind);
    QFETCH(QString, text);
    QFETCH(QString, name);
    QFETCH(QRect, dialogUnits);

    WindowRig<CKestrelDlg> rig;
    QVERIFY(rig.Open());
    const QWidget& window = *rig.window;
    QWidget* control = nullptr;
    if (kind == QLatin1String("button")) {
        auto* button = FindControl<QPushButton>(window, name);
        QVERIFY(button != nullptr);
        QCOMPARE(button->text(), text);
        // With autoDefault off, a focused button does not become the default, so Enter does not
        // press it; enterAndEscapeChangeNothing relies on the same behaviour.
        QVERIFY(!button->autoDefault());
        control = button;
    } else if (kind == QLatin1String("group")) {
        auto* group = FindControl<QGroupBox>(window, name);
        QVERIFY(group != nullptr);
        QCOMPARE(group->title(), text);
        control = group;
    } else if (kind == QLatin1String("list")) {
        // Lists and pictures are checked only for presence, visibility and place, because they
        // have no text to compare.
        control = FindControl<QTreeView>(window, name);
    } else {
        control = FindControl<QLabel>(window, name);
    }
    QVERIFY(control != nullptr);
    QVERIFY(control->isVisible());

    // Dialog units scale each axis by one factor: the client area is the layout's size.
    const QWidget& client = *control->parentWidget();
    // Worked example: a client area of 806x666 pixels gives sx = sy = 2. The Exit button
    // {307,315,72,12} must then span 614 to 758 across and 630 to 654 down.
    const double sx = client.width() / double(kLayoutSize.width());
    const double sy = client.height() / double(kLayoutSize.height());
    const QRect at = control->geometry();
    // One pixel of slack absorbs rounding when the scale factor is fractional.
    const auto near = [](int pixels, double expected) {
        return std::abs(pixels - expected) <= 1.0;
    };
    // The right and bottom edges are computed as left+width and top+height rather than with
    // QRect::right and QRect::bottom, which are one pixel less, so they match the expected values
    // computed the same way.
    QVERIFY2(near(at.left(), dialogUnits.left() * sx) && near(at.top(), dialogUnits.top() * sy) &&
                 near(at.left() + at.width(), (dialogUnits.left() + dialogUnits.width()) * sx) &&
                 near(at.top() + at.height(), (dialogUnits.top() + dialogUnits.height()) * sy),
             qPrintable(QStringLiteral("at %1,%2 %3x%4")
                            .arg(at.x())
                            .arg(at.y())
                            .arg(at.width())
                            .arg(at.height())));
}

// Takes the client area as the Discovery list's parent and counts only its direct children. The 17
// matches the rows of controlsFollowTheLayout_data, so a control added without a layout row fails
// here. On failure the object name is printed, because the accessible name is the empty one.
void KestrelDlgTest::everyControlHasAnAccessibleName() {
    WindowRig<CKestrelDlg> rig;
    QVERIFY(rig.Open());
    const QTreeView* list = FindControl<QTreeView>(*rig.window, QStringLiteral("Discovery List"));
    QVERIFY(list != nullptr);
    const QWidget* client = list->parentWidget();
    const QList<QWidget*> controls = client->findChildren<QWidget*>(Qt::FindDirectChildrenOnly);
    QCOMPARE(controls.size(), 17);
    for (const QWidget* control : controls) {
        QVERIFY2(!control->accessibleName().isEmpty(), qPrintable(control->objectName()));
    }
}

// Follows nextInFocusChain from the window until it returns to the window. Only visible widgets
// that accept Tab focus are recorded, so groups and pictures drop out. The loop also stops once 65
// names are recorded, so a chain that never returns to the window cannot loop forever.
void KestrelDlgTest::tabOrderFollowsTheLayout() {
    WindowRig<CKestrelDlg> rig;
    QVERIFY(rig.Open());
    QStringList order;
    QWidget* const start = rig.window.get();
    QWidget* widget = start;
    do {
        if ((widget->focusPolicy() & Qt::TabFocus) == Qt::TabFocus && widget->isVisible()) {
            order << widget->accessibleName();
        }
        widget = widget->nextInFocusChain();
    } while (widget != start && order.size() <= 64);

    const QStringList layoutOrder = {
        QStringLiteral("Discovery"),       QStringLiteral("Add to monitor list"),
        QStringLiteral("View trap"),       QStringLiteral("Add item"),
        QStringLiteral("Delete item"),     QStringLiteral("Configuration setting"),
        QStringLiteral("Password change"), QStringLiteral("Firmware upgrade"),
        QStringLiteral("Web access"),      QStringLiteral("Discovery List"),
        QStringLiteral("Monitor List"),    QStringLiteral("Exit"),
    };
    // Order matters: a swapped pair fails, and both lists are printed.
    QCOMPARE(order, layoutOrder);
}

// A maximum above the current size in both directions means the window can grow. A minimum height
// below the current height means it can shrink vertically; the minimum width is not checked.
void KestrelDlgTest::windowIsResizableWithItsCaption() {
    WindowRig<CKestrelDlg> rig;
    QVERIFY(rig.Open());
    const CKestrelDlg& window = *rig.window;
    QCOMPARE(window.windowTitle(), QStringLiteral("Fenwick"));
    QVERIFY(window.isWindow());
    QVERIFY(window.maximumHeight() > window.height());
    QVERIFY(window.maximumWidth() > window.width());
    QVERIFY(window.minimumHeight() < window.height());
    QVERIFY(window.windowFlags().testFlag(Qt::WindowMinimizeButtonHint));
    QVERIFY(window.windowFlags().testFlag(Qt::WindowMaximizeButtonHint));
    QVERIFY(!window.windowIcon().isNull());
}

void KestrelDlgTest::listsTakeTheRoomButtonsKeepTheirPlaces() {
    WindowRig<CKestrelDlg> rig;
    QVERIFY(rig.Open());
    CKestrelDlg& window = *rig.window;
    const QStringList names = {
        QStringLiteral("Discovery List"),
        QStringLiteral("Monitor List"),
        QStringLiteral("Discovery"),
        QStringLiteral("Add to monitor list"),
        QStringLiteral("View trap"),
        QStringLiteral("Delete item"),
        QStringLiteral("Web access"),
        QStringLiteral("Exit"),
        QStringLiteral("Configuration setting"),
    };
    // Names ending in "List" are looked up as tree views and all others as buttons. A missing
    // control yields an invalid QRect, which the isValid check reports by name.
    const auto place = [&](const QString& name) {
        const QWidget* control = name.endsWith(QLatin1String("List"))
                                     ? static_cast<QWidget*>(FindControl<QTreeView>(window, name))
                                     : FindControl<QPushButton>(window, name);
        return control == nullptr ? QRect() : control->geometry();
    };
    QHash<QString, QRect> laid;
    for (const QString& name : names) {
        laid[name] = place(name);
        QVERIFY2(laid[name].isValid(), qPrintable(name));
    }

    // The 300 extra pixels of width go entirely to each list, and the 200 extra pixels of height
    // are split 100 and 100. The monitor list therefore moves down by the 100 that the discovery
    // list above it grew.
    const QSize extra(300, 200);
    window.resize(window.size() + extra);
    // Lets the layout process the resize before geometries are read again.
    QCoreApplication::processEvents();
    const QRect discovery = place(names[0]);
    const QRect monitor = place(names[1]);
    // The lists share the extra height and take all the extra width.
    QCOMPARE(discovery.size(), laid[names[0]].size() + QSize(300, 100));
    QCOMPARE(monitor.size(), laid[names[1]].size() + QSize(300, 100));
    QCOMPARE(monitor.top(), laid[names[1]].top() + 100);
    // Each button stays where it was relative to the lists: below the list it was below, at
    // the same distance, and as far across the lists in proportion.
    for (const QString& name : names.mid(2)) {
        const QRect before = laid[name];
        const QRect after = place(name);
        QCOMPARE(after.size(), before.size());
        // Buttons starting below the monitor list's original bottom (View trap, Delete item, Web
        // access, Exit, Configuration setting) are measured against the monitor list. The rest are
        // measured against the discovery list.
        const QRect& list = before.top() > laid[names[1]].bottom() ? monitor : discovery;
        const QRect& listBefore =
            before.top() > laid[names[1]].bottom() ? laid[names[1]] : laid[names[0]];
        // The vertical gap from the list's bottom to the button's top must stay the same number of
        // pixels.
        QVERIFY2(after.top() - list.bottom() == before.top() - listBefore.bottom(),
                 qPrintable(name));
        // Horizontal place as a fraction of the list width. In dialog units Exit's centre is at
        // 343 and the list spans 26 to 379, giving (343-26)/353 ≈ 0.898. After the resize the
        // fraction must stay within 0.01 of that.
        const double shareBefore =
            (before.center().x() - listBefore.left()) / double(listBefore.width());
        const double shareAfter = (after.center().x() - list.left()) / double(list.width());
        QVERIFY2(std::abs(shareAfter - shareBefore) < 0.01, qPrintable(name));
    }
}

void KestrelDlgTest::windowFitsTheScreen_data() {
    // Each row is an available screen area in logical pixels.
    QTest::addColumn<QRect>("available");
    QTest::newRow("1366x768") << QRect(0, 0, 1366, 768);
    // 2560x1440 at a scale factor of 2, less a panel.
    QTest::newRow("2560x1440 at 2x") << QRect(0, 0, 1280, 692);
}

void KestrelDlgTest::windowFitsTheScreen() {
    QFETCH(QRect, available);
    WindowRig<CKestrelDlg> rig;
    QVERIFY(rig.Open());
    CKestrelDlg& window = *rig.window;
    // Moving the window to the centre first leaves part of it off the area, so FitInto has to
    // bring it back.
    window.move(available.center());
    window.FitInto(available);
    QCoreApplication::processEvents();
    // frameGeometry includes the caption and borders, so the whole window, not only the client
    // area, must fit.
    QVERIFY(available.contains(window.frameGeometry()));
    // Hidden widgets, separate windows and menus are skipped. Menus are popups that are placed on
    // their own.
    for (const QWidget* control : window.findChildren<QWidget*>()) {
        if (!control->isVisibleTo(&window) || control->isWindow() ||
            qobject_cast<const QMenu*>(control) != nullptr) {
            continue;
        }
        // Maps the control's origin into the window and adds the client area's screen position
        // from geometry(), giving the control's rectangle on screen.
        const QRect onScreen(control->mapTo(&window, QPoint(0, 0)) + window.geometry().topLeft(),
                             control->size());
        QVERIFY2(available.contains(onScreen),
                 qPrintable(control->accessibleName() + QLatin1Char(' ') + control->objectName()));
    }
    // Exit is checked separately, so a shrink that hides it fails even though hidden widgets are
    // skipped above.
    const auto* exit = FindControl<QPushButton>(window, QStringLiteral("Exit"));
    QVERIFY(exit != nullptr && exit->isVisibleTo(&window));
}

void KestrelDlgTest::refreshTimeStartsAtFifteenSecondsAndIsExclusive() {
    WindowRig<CKestrelDlg> rig;
    QVERIFY(rig.Open());
    // A missing menu item is counted as checked, so it shows up in the comparison instead of being
    // silently skipped.
    const auto checked = [&] {
        QStringList items;
        for (const QString& time : kRefreshTimes) {
            QAction* item = FindMenuItem(
                *rig.window, {QStringLiteral("Option"), QStringLiteral("Refresh time"), time});
            if (item == nullptr || item->isChecked()) {
                items << time;
            }
        }
        return items;
    };
    QCOMPARE(checked(), QStringList{QStringLiteral("15 secs")});
    // Triggering "1 min" must uncheck "15 secs", leaving exactly one item checked.
    FindMenuItem(*rig.window, {QStringLiteral("Option"), QStringLiteral("Refresh time"),
                               QStringLiteral("1 min")})
        ->trigger();
    QCOMPARE(checked(), QStringList{QStringLiteral("1 min")});
}

// Each row is a source kind, a path and the expected record. A path is a button text, a menu path
// from the top menu down to the item, or a list name. Row names read like "menu Option>Refresh
// time>1 min".
void KestrelDlgTest::commandsReachTheirHandlers_data() {
    QTest::addColumn<QString>("source");
    QTest::addColumn<QStringList>("path");
    QTest::addColumn<QString>("handler");

    const auto add = [](const char* source, const QStringList& path, const QString& handler) {
        QTest::addRow("%s %s", source, qPrintable(path.join(QLatin1Char('>'))))
            << QString::fromLatin1(source) << path << handler;
    };
    const std::pair<const char*, const char*> buttons[] = {
        {"Discovery", "OnDiscovery"},
        {"Add to monitor list", "OnAddToMonitorList"},
        {"View trap", "OnViewTrap"},
        {"Add item", "OnAddItem"},
        {"Delete item", "OnDeleteItem"},
        {"Configuration setting", "OnConfigurationSetting"},
        {"Password change", "OnPasswordChange"},
        {"Firmware upgrade", "OnFirmwareUpgrade"},
        {"Web access", "OnWebAccess"},
        {"Exit", "OnExit"},
    };
    for (const auto& [text, handler] : buttons) {
        add("button", {QLatin1String(text)}, QLatin1String(handler));
    }
    const std::pair<QStringList, const char*> items[] = {
        {{QStringLiteral("File"), QStringLiteral("Monitor save")}, "OnMonitorSave"},
        {{QStringLiteral("File"), QStringLiteral("Monitor save as")}, "OnMonitorSaveAs"},
        {{QStringLiteral("File"), QStringLiteral("Monitor load")}, "OnMonitorLoad"},
        {{QStringLiteral("File"), QStringLiteral("Export lists...")}, "OnExportLists"},
        {{QStringLiteral("File"), QStringLiteral("Exit")}, "OnFileExit"},
        {{QStringLiteral("View"), QStringLiteral("View log")}, "OnViewLog"},
        {{QStringLiteral("View"), QStringLiteral("Clear log")}, "OnClearLog"},
        {{QStringLiteral("Option"), QStringLiteral("Refresh time"), QStringLiteral("15 secs")},
         "OnRefreshTime 15"},
        {{QStringLiteral("Option"), QStringLiteral("Refresh time"), QStringLiteral("30 secs")},
         "OnRefreshTime 30"},
        {{QStringLiteral("Option"), QStringLiteral("Refresh time"), QStringLiteral("1 min")},
         "OnRefreshTime 60"},
        {{QStringLiteral("Option"), QStringLiteral("Refresh time"), QStringLiteral("2 mins")},
         "OnRefreshTime 120"},
        {{QStringLiteral("Option"), QStringLiteral("Refresh time"), QStringLiteral("5 mins")},
         "OnRefreshTime 300"},
        {{QStringLiteral("Option"), QStringLiteral("Upgrade many switches...")}, "OnFleetUpgrade"},
        {{QStringLiteral("Help"), QStringLiteral("About")}, "OnAbout"},
    };
    for (const auto& [path, handler] : items) {
        add("menu", path, QLatin1String(handler));
    }
    // The monitor list's double click expects onRow 1. Both column clicks expect column 2, the
    // header section the test clicks.
    add("double click", {QStringLiteral("Discovery List")},
        QStringLiteral("OnDiscoveryListDoubleClick"));
    add("double click", {QStringLiteral("Monitor List")},
        QStringLiteral("OnMonitorListDoubleClick 1"));
    add("column click", {QStringLiteral("Discovery List")},
        QStringLiteral("OnDiscoveryColumnClick 2"));
    add("column click", {QStringLiteral("Monitor List")}, QStringLiteral("OnMonitorColumnClick 2"));
}

void KestrelDlgTest::commandsReachTheirHandlers() {
    QFETCH(QString, source);
    QFETCH(QStringList, path);
    QFETCH(QString, handler);

    // The recording subclass stands in for the real handlers; calls must end up holding exactly
    // the one expected entry.
    WindowRig<RecordingKestrelDlg> rig;
    QVERIFY(rig.Open());
    RecordingKestrelDlg& window = *rig.window;
    if (source == QLatin1String("button")) {
        auto* button = FindControl<QPushButton>(window, path.front());
        QVERIFY(button != nullptr);
        QTest::mouseClick(button, Qt::LeftButton);
    } else if (source == QLatin1String("menu")) {
        QAction* item = FindMenuItem(window, path);
        QVERIFY(item != nullptr);
        item->trigger();
    } else {
        auto* list = FindControl<QTreeView>(window, path.front());
        QVERIFY(list != nullptr);
        if (source == QLatin1String("double click")) {
            // One row is added so that the double click lands on an item. The cast assumes the
            // view's model is a ListViewModel.
            FillList(*qobject_cast<ListViewModel*>(list->model()), 1);
            // A double click arrives as press, release, double click.
            const QPoint row = list->visualRect(list->model()->index(0, 1)).center();
            QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, row);
            QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, row);
        } else {
            // Clicks the middle of header section 2. sectionViewportPosition accounts for
            // horizontal scrolling, and the click goes to the header's viewport.
            QHeaderView& header = *list->header();
            const QPoint middle(header.sectionViewportPosition(2) + header.sectionSize(2) / 2,
                                header.height() / 2);
            QTest::mouseClick(header.viewport(), Qt::LeftButton, {}, middle);
        }
    }
    QCOMPARE(window.calls, QStringList{handler});
}

void KestrelDlgTest::discoveryBroadcastsTheRequest() {
    WindowRig<CKestrelDlg> rig;
    QVERIFY(rig.Open());
    QTest::mouseClick(FindControl<QPushButton>(*rig.window, QStringLiteral("Discovery")),
                      Qt::LeftButton);

    QCOMPARE(rig.network.sent.size(), std::size_t{1});
    const MemoryNetwork::Sent& request = rig.network.sent.front();
    QCOMPARE(request.fromPort, kRigBasePort);
    QCOMPARE(request.address, 0xFFFFFFFFu);
    QCOMPARE(request.port, std::uint16_t(kRigBasePort + 2));
    QVERIFY(request.broadcastPermitted);
    QCOMPARE(request.bytes.size(), kHeaderLength);
    const PacketHeader header = DecodeHeader(request.bytes);
    QCOMPARE(header.CommandCode, std::uint16_t(kCommandDiscovery));
    QCOMPARE(header.AgentKey, kRigAgentKey);
}

void KestrelDlgTest::everyWayOutClosesBothSockets_data() {
    QTest::addColumn<QString>("way");
    QTest::addColumn<int>("result");
    // The Exit button ends the dialog as Accepted. File > Exit and the close box end it as
    // Rejected.
    QTest::newRow("Exit button") << QStringLiteral("button") << int(QDialog::Accepted);
    QTest::newRow("File > Exit") << QStringLiteral("menu") << int(QDialog::Rejected);
    QTest::newRow("close box") << QStringLiteral("close") << int(QDialog::Rejected);
}

// Opening binds the base port and the next one. Every way out must hide the window, set the
// expected result and unbind both.
void KestrelDlgTest::everyWayOutClosesBothSockets() {
    QFETCH(QString, way);
    QFETCH(int, result);

    WindowRig<CKestrelDlg> rig;
    QVERIFY(rig.Open());
    QVERIFY(rig.network.BoundTo(kRigBasePort) != nullptr);
    QVERIFY(rig.network.BoundTo(kRigBasePort + 1) != nullptr);
    // -1 is neither Accepted nor Rejected, so the final comparison proves that the way out set the
    // result itself.
    rig.window->setResult(-1);

    if (way == QLatin1String("button")) {
        QTest::mouseClick(FindControl<QPushButton>(*rig.window, QStringLiteral("Exit")),
                          Qt::LeftButton);
    } else if (way == QLatin1String("menu")) {
        FindMenuItem(*rig.window, {QStringLiteral("File"), QStringLiteral("Exit")})->trigger();
    } else {
        // close() returns true only when the close event was accepted.
        QVERIFY(rig.window->close());
    }

    QVERIFY(!rig.window->isVisible());
    QCOMPARE(rig.window->result(), result);
    QVERIFY(rig.network.BoundTo(kRigBasePort) == nullptr);
    QVERIFY(rig.network.BoundTo(kRigBasePort + 1) == nullptr);
}

// Three keys times five targets gives 15 rows. An empty target means the window itself, named "the
// window" in the row, as in "Escape on the window".
void KestrelDlgTest::enterAndEscapeChangeNothing_data() {
    QTest::addColumn<int>("key");
    QTest::addColumn<QString>("target");
    const std::pair<int, const char*> keys[] = {
        {Qt::Key_Return, "Return"}, {Qt::Key_Enter, "Enter"}, {Qt::Key_Escape, "Escape"}};
    const QStringList targets = {QString(), QStringLiteral("Discovery"), QStringLiteral("Exit"),
                                 QStringLiteral("Discovery List"), QStringLiteral("Monitor List")};
    for (const auto& [key, keyName] : keys) {
        for (const QString& target : targets) {
            QTest::addRow("%s on %s", keyName, target.isEmpty() ? "the window" : qPrintable(target))
                << key << target;
        }
    }
}

// By default a QDialog closes on Escape and presses its default button on Enter. This test
// requires that the window stays visible and that no handler is reached.
void KestrelDlgTest::enterAndEscapeChangeNothing() {
    QFETCH(int, key);
    QFETCH(QString, target);

    WindowRig<RecordingKestrelDlg> rig;
    QVERIFY(rig.Open());
    RecordingKestrelDlg& window = *rig.window;
    // Both lists get a row, so a focused list has an item that a key could act on.
    FillList(rig.core->DiscoveryList(), 1);
    FillList(rig.core->MonitorList(), 1);
    // FocusableControl makes "Discovery List" resolve to the tree view rather than the group box
    // with the same name.
    QWidget* receiver = target.isEmpty() ? &window : FocusableControl(window, target);
    QVERIFY(receiver != nullptr);
    receiver->setFocus();

    QTest::keyClick(receiver, Qt::Key(key));

    QVERIFY(window.isVisible());
    QCOMPARE(window.calls, QStringList());
}

void KestrelDlgTest::listsShowTheirModelsAsReports_data() {
    QTest::addColumn<QString>("name");
    QTest::newRow("Discovery List") << QStringLiteral("Discovery List");
    QTest::newRow("Monitor List") << QStringLiteral("Monitor List");
}

// The view must use the core's own model and selection model objects, so a selection made in the
// window is the selection the core reads.
void KestrelDlgTest::listsShowTheirModelsAsReports() {
    QFETCH(QString, name);

    WindowRig<CKestrelDlg> rig;
    QVERIFY(rig.Open());
    const bool discovery = name == QLatin1String("Discovery List");
    ListViewModel& model = discovery ? rig.core->DiscoveryList() : rig.core->MonitorList();
    // Both branches of the conditional need one type, so the discovery selection is cast to its
    // QItemSelectionModel base.
    QItemSelectionModel& selection =
        discovery ? static_cast<QItemSelectionModel&>(rig.core->DiscoverySelection())
                  : rig.core->MonitorSelection();
    const QTreeView* list = FindControl<QTreeView>(*rig.window, name);
    QVERIFY(list != nullptr);

    QCOMPARE(list->model(), static_cast<QAbstractItemModel*>(&model));
    QCOMPARE(list->selectionModel(), &selection);
    // Report look: no root decoration, whole-row selection, and Ctrl/Shift multi-selection.
    QVERIFY(!list->rootIsDecorated());
    QCOMPARE(list->selectionBehavior(), QAbstractItemView::SelectRows);
    QCOMPARE(list->selectionMode(), QAbstractItemView::ExtendedSelection);

    const QHeaderView& header = *list->header();
    QVERIFY(header.isVisible());
    QVERIFY(header.height() >= list->fontMetrics().height());
    // One header section per model column, each at least the width the column declares.
    QCOMPARE(header.count(), int(model.Columns().size()));
    for (int column = 0; column < header.count(); ++column) {
        // At least as wide as first drawn; wider where the font needs it.
        QVERIFY(header.sectionSize(column) >= model.Columns()[std::size_t(column)].width);
    }
}

// first gets firstRows selected, then one click on secondRow in the other list.
void KestrelDlgTest::clickingOneListClearsTheOther_data() {
    QTest::addColumn<QString>("first");
    QTest::addColumn<QList<int>>("firstRows");
    QTest::addColumn<QString>("second");
    QTest::addColumn<int>("secondRow");

    QTest::newRow("Discovery row while a Monitor row is selected")
        << QStringLiteral("Monitor List") << QList<int>{0} << QStringLiteral("Discovery List") << 1;
    QTest::newRow("Monitor row while Discovery rows are selected")
        << QStringLiteral("Discovery List") << QList<int>{0, 2} << QStringLiteral("Monitor List")
        << 1;
}

// Both lists get three rows. Worked case, second row: clicking Discovery rows 0 and then 2 with
// Ctrl gives {0,2}. Clicking Monitor row 1 then gives Monitor {1} and Discovery {}.
void KestrelDlgTest::clickingOneListClearsTheOther() {
    QFETCH(QString, first);
    QFETCH(QList<int>, firstRows);
    QFETCH(QString, second);
    QFETCH(int, secondRow);

    WindowRig<CKestrelDlg> rig;
    QVERIFY(rig.Open());
    FillList(rig.core->DiscoveryList(), 3);
    FillList(rig.core->MonitorList(), 3);
    const auto selected = [&](const QString& name) {
        return AsList(name == QLatin1String("Discovery List")
                          ? rig.core->DiscoverySelection().SelectedRows()
                          : rig.core->MonitorSelection().SelectedRows());
    };
    QTreeView& firstList = *FindControl<QTreeView>(*rig.window, first);
    QTreeView& secondList = *FindControl<QTreeView>(*rig.window, second);

    for (int i = 0; i < firstRows.size(); ++i) {
        // Only the first click is plain; later clicks hold Ctrl so they add to the selection.
        ClickRow(firstList, firstRows[i], i == 0 ? Qt::NoModifier : Qt::ControlModifier);
    }
    QCOMPARE(selected(first), firstRows);

    ClickRow(secondList, secondRow);
    QCOMPARE(selected(second), QList<int>{secondRow});
    QCOMPARE(selected(first), QList<int>());
}

// Each row sets this image index on row 0 (-1 for none) and says whether yellow and red pixels are
// expected in its first cell.
void KestrelDlgTest::monitorListShowsStatusImages_data() {
    QTest::addColumn<int>("image");
    QTest::addColumn<bool>("yellow");
    QTest::addColumn<bool>("red");
    QTest::newRow("none") << -1 << false << false;
    QTest::newRow("warning sign") << 0 << true << true;
    QTest::newRow("failure sign") << 1 << false << true;
}

void KestrelDlgTest::monitorListShowsStatusImages() {
    QFETCH(int, image);
    QFETCH(bool, yellow);
    QFETCH(bool, red);

    WindowRig<CKestrelDlg> rig;
    QVERIFY(rig.Open());
    ListViewModel& model = rig.core->MonitorList();
    FillList(model, 1);
    model.SetImage(0, image);
    QTreeView& list = *FindControl<QTreeView>(*rig.window, QStringLiteral("Monitor List"));

    // Grabs the viewport as drawn. visualRect uses viewport coordinates, so the cell can be
    // scanned directly in the grabbed image.
    const QImage shown = list.viewport()->grab().toImage();
    const QRect cell = list.visualRect(model.index(0, 0));
    int yellowPixels = 0;
    int redPixels = 0;
    for (int y = cell.top(); y <= cell.bottom(); ++y) {
        for (int x = cell.left(); x <= cell.right(); ++x) {
            const QColor colour = shown.pixelColor(x, y);
            yellowPixels += IsYellow(colour) ? 1 : 0;
            redPixels += IsRed(colour) ? 1 : 0;
        }
    }
    // Only whether any matching pixel exists is compared, not how many.
    QCOMPARE(yellowPixels > 0, yellow);
    QCOMPARE(redPixels > 0, red);
}

void KestrelDlgTest::trapIndicatorSwitchesColour() {
    WindowRig<CKestrelDlg> rig;
    QVERIFY(rig.Open());
    const QLabel& light = *FindControl<QLabel>(*rig.window, QStringLiteral("Trap indicator"));
    // Samples the pixel at the middle of the label's pixmap.
    const auto centre = [&] {
        const QImage picture = light.pixmap().toImage();
        return picture.pixelColor(picture.width() / 2, picture.height() / 2);
    };
    QVERIFY(IsGreen(centre()));
    rig.window->SetTrapIndicator(true);
    // With the indicator on, the centre must not be green, and red must exceed green by more than
    // 60. Switching it off must restore green.
    QVERIFY(!IsGreen(centre()) && centre().red() > centre().green() + 60);
    rig.window->SetTrapIndicator(false);
    QVERIFY(IsGreen(centre()));
}

void KestrelDlgTest::aboutBoxShowsTheVersions() {
    WindowRig<CKestrelDlg> rig;
    QVERIFY(rig.Open());
    QString caption;
    QStringList lines;
    bool pictureShown = false;
    bool okIsDefault = false;
    bool closedByOk = false;
    // The first lambda opens Help > About. The second receives the box and records what it shows,
    // so the checks that follow run on those recorded values.
    OnNextModal(
        [&] {
            FindMenuItem(*rig.window, {QStringLiteral("Help"), QStringLiteral("About")})->trigger();
        },
        [&](QWidget& box) {
            caption = box.windowTitle();
            // Labels with text become lines. A label with no text but with a pixmap counts as the
            // picture.
            for (const QLabel* label : box.findChildren<QLabel*>()) {
                if (!label->text().isEmpty()) {
                    lines << label->text();
                } else if (!label->pixmap().isNull()) {
                    pictureShown = true;
                }
            }
            // Sorting makes the comparison independent of the order the labels were created in.
            lines.sort();
            const QList<QPushButton*> buttons = box.findChildren<QPushButton*>();
            // OK is clicked only when it is the sole button, so an extra button leaves okIsDefault
            // and closedByOk false.
            if (buttons.size() == 1 && buttons.front()->text() == QLatin1String("OK")) {
                okIsDefault = buttons.front()->isDefault();
                QTest::mouseClick(buttons.front(), Qt::LeftButton);
                closedByOk = !box.isVisible();
            }
        });

    QCOMPARE(caption, QStringLiteral("About"));
    // FENWICK_VERSION is joined to the literal at compile time, so the expected line follows the
    // build's version.
    QCOMPARE(lines, (QStringList{QStringLiteral("Fenwick Version " FENWICK_VERSION),
                                 QStringLiteral("Protocol Version 2.001.001")}));
    QVERIFY(pictureShown);
    QVERIFY(okIsDefault);
    QVERIFY(closedByOk);
    // Closing the About box must leave the main window open.
    QVERIFY(rig.window->isVisible());
}

} // namespace fenwick::testing

// Runs every test slot with Qt Test's command-line options taken from argc and argv. Returns zero
// when all tests pass.
int RunKestrelDlgTests(int argc, char** argv) {
    fenwick::testing::KestrelDlgTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "kestrel_dlg_test.moc"
