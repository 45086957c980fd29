// The end-to-end tests drive the real window, so they need an application object first.
#include "support/honest_exit.h"

#include <QApplication>
#include <gtest/gtest.h>

int main(int argc, char** argv) {
    // A zone away from UTC, so that timestamps in UTC instead of local time show.
    qputenv("TZ", "FWK-05:30");
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    // Outside a lab every test skips itself: that must not read as a pass.
    return fenwick::testing::HonestExitCode(RUN_ALL_TESTS());
}
