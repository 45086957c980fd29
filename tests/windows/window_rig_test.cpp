// The rig's own helper for windows that an action must open: when no modal window opens, it
// fails the test that called it, instead of letting the test go on as if one had.
#include "window_rig.h"

#include <QPushButton>
#include <QTest>

namespace fenwick::testing {

class WindowRigTest final : public QObject {
    Q_OBJECT

private slots:
    void onNextModalFailsWhenNoModalWindowOpens_data();
    void onNextModalFailsWhenNoModalWindowOpens();
};

void WindowRigTest::onNextModalFailsWhenNoModalWindowOpens_data() {
    QTest::addColumn<bool>("opensModeless");
    QTest::newRow("the button opens nothing") << false;
    QTest::newRow("the button opens a modeless window") << true;
}

void WindowRigTest::onNextModalFailsWhenNoModalWindowOpens() {
    QFETCH(bool, opensModeless);
    QWidget window;
    auto* button = new QPushButton(QStringLiteral("Open"), &window);
    QWidget modeless;
    QObject::connect(button, &QPushButton::clicked, &window, [&] {
        if (opensModeless) {
            modeless.show();
        }
    });
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));

    bool handled = false;
    QEXPECT_FAIL("", "the helper fails the test when no modal window opens", Continue);
    const bool opened = OnNextModal([&] { QTest::mouseClick(button, Qt::LeftButton); },
                                    [&](QWidget&) { handled = true; });
    // The helper's failure uses up the expected one; had it not failed the test, this first check
    // would be an unexpected pass, which fails it.
    QVERIFY(!handled);
    QVERIFY(!opened);
    QVERIFY2(!modeless.isVisible(), "the window the action opened is closed again");
}

} // namespace fenwick::testing

int RunWindowRigTests(int argc, char** argv) {
    fenwick::testing::WindowRigTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "window_rig_test.moc"
