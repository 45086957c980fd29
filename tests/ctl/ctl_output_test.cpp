// A device chooses its names, versions and error texts: what a command prints of them for a
// person reaches the terminal with no control character in it (no escape sequence, no line of
// the device's own), while JSON keeps the exact text.
#include "core/lists/device_columns.h"
#include "ctl/ctl_output.h"
#include "ctl/device_report.h"

#include <QFile>
#include <QJsonObject>
#include <QTemporaryFile>
#include <gtest/gtest.h>
#include <unistd.h>

namespace fenwick::ctl {
namespace {

struct Hostile {
    const char* what;
    QString text;
};

const Hostile kHostile[] = {
    {"window title", QStringLiteral("sw\x1b]0;owned\x07 1")},
    {"screen cleared", QStringLiteral("\x1b[2J\x1b[Hsw")},
    {"a line of its own", QStringLiteral("sw\nfenwickctl: Set Successful")},
    {"a line overwritten", QStringLiteral("sw\rok")},
    {"a tab", QStringLiteral("sw\tok")},
    {"C1 introducer", QString::fromLatin1("sw\x9b"
                                          "31m")},
    {"delete and NUL", QStringLiteral("sw\x7f") + QChar(0) + QStringLiteral("x")},
};

// The control characters of `text` other than line ends.
int ControlsBesidesLineEnds(const QString& text) {
    int controls = 0;
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        controls += u != u'\n' && (u < 0x20 || u == 0x7F || (u >= 0x80 && u <= 0x9F)) ? 1 : 0;
    }
    return controls;
}

// What `write` puts on standard error.
template <typename Write> QString StandardError(Write write) {
    QTemporaryFile file;
    EXPECT_TRUE(file.open());
    const int saved = dup(STDERR_FILENO);
    dup2(file.handle(), STDERR_FILENO);
    write();
    dup2(saved, STDERR_FILENO);
    close(saved);
    file.seek(0);
    return QString::fromLocal8Bit(file.readAll());
}

TEST(CtlOutput, HostileDeviceTextsReachTheTerminalAsBlanksAndJsonAsSent) {
    constexpr auto kName =
        static_cast<std::size_t>(ColumnOf(kDiscoveryFields, DeviceField::SystemName));
    for (const Hostile& hostile : kHostile) {
        SCOPED_TRACE(hostile.what);
        DeviceReport report;
        report.texts[0] = QStringLiteral("02000a4d0105");
        report.texts[kName] = hostile.text;

        const QString table = ReportTable({report});
        EXPECT_EQ(table.count(u'\n'), 2) << "a heading and one line";
        EXPECT_EQ(ControlsBesidesLineEnds(table), 0);
        EXPECT_EQ(ReportJson(report)[QStringLiteral("system_name")].toString(), hostile.text);

        const QString said = StandardError([&] { Say(hostile.text); });
        EXPECT_EQ(said.count(u'\n'), 1) << "one message, one line";
        EXPECT_TRUE(said.endsWith(u'\n'));
        EXPECT_EQ(ControlsBesidesLineEnds(said), 0);
        EXPECT_EQ(Shown(hostile.text).size(), hostile.text.size()) << "each a blank";
    }
}

} // namespace
} // namespace fenwick::ctl
