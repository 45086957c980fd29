// Where a password comes from: the file's first line before the variable, and without either
// and without a terminal, a clear refusal instead of a wait. A password file is read as
// carefully as a key: a word when others may read it, one bounded line, and no wait on a FIFO
// that no one writes to.
#include "ctl/secret_input.h"

#include <QFile>
#include <QTemporaryDir>
#include <cstdlib>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>

namespace fenwick::ctl {
namespace {

// Every test starts with the variable unset and standard input on /dev/null. TearDown puts the
// real standard input back and unsets the variable again, so neither carries over into the next
// test of the process.
class Secrets : public ::testing::Test {
protected:
    void SetUp() override {
        unsetenv(kVariable);
        // Standard input as a script has it: no terminal to ask on.
        saved_ = dup(STDIN_FILENO);
        // saved_ keeps a duplicate of the real standard input. dup2 then makes descriptor 0 the
        // null device, and closing the extra descriptor leaves /dev/null open on 0 alone.
        const int nothing = open("/dev/null", O_RDONLY);
        dup2(nothing, STDIN_FILENO);
        close(nothing);
    }
    void TearDown() override {
        unsetenv(kVariable);
        dup2(saved_, STDIN_FILENO);
        close(saved_);
    }

    QString File(const QByteArray& bytes, const QString& name = QStringLiteral("secret")) {
        const QString path = folder.path() + u'/' + name;
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size());
        return path;
    }

    // Every read passes "none given" as the problem to report when no password can be had;
    // NeitherWithoutATerminalIsRefusedWithAReason compares that text exactly.
    Secret Read(const QString& file) {
        return ReadSecret({file, kVariable, QStringLiteral("Password: "), false},
                          QStringLiteral("none given"));
    }

    // A variable name of the tests' own, so a password exported in the shell that runs the tests
    // never takes part.
    static constexpr const char* kVariable = "FENWICK_TEST_SECRET";
    QTemporaryDir folder;
    int saved_ = -1;
};

TEST_F(Secrets, TheFilesFirstLineWithoutItsLineEnd) {
    // The variable holds a different text, so each case shows the file winning over it.
    setenv(kVariable, "from-variable", 1);
    struct Case {
        QByteArray bytes;
        const char* secret;
    };
    // An empty first line gives the empty password, not the next line. A CR before the LF is
    // dropped along with it.
    const Case cases[] = {
        {"adm in\nsecond\n", "adm in"},
        {"crlf\r\nsecond", "crlf"},
        {"no line end", "no line end"},
        {"\nafter an empty line", ""},
    };
    for (const Case& c : cases) {
        const Secret secret = Read(File(c.bytes));
        ASSERT_TRUE(secret.value) << c.bytes.toStdString();
        EXPECT_EQ(*secret.value, QLatin1String(c.secret));
        // When read from a file, the confirmation is the same text as the value.
        EXPECT_EQ(secret.confirmation, *secret.value);
    }
}

TEST_F(Secrets, TheVariableWhenNoFileIsNamedEvenEmpty) {
    setenv(kVariable, "", 1);
    // Read({}) names no file, and the variable set to "" still counts as given.
    const Secret secret = Read({});
    ASSERT_TRUE(secret.value);
    EXPECT_TRUE(secret.value->isEmpty());
}

TEST_F(Secrets, NeitherWithoutATerminalIsRefusedWithAReason) {
    const Secret missing = Read({});
    EXPECT_FALSE(missing.value);
    EXPECT_EQ(missing.problem, QStringLiteral("none given"));

    // A named file that cannot be opened is also a refusal, with a problem that starts with the
    // path.
    const Secret unreadable = Read(folder.path() + QStringLiteral("/absent"));
    EXPECT_FALSE(unreadable.value);
    EXPECT_TRUE(unreadable.problem.startsWith(folder.path() + QStringLiteral("/absent")))
        << unreadable.problem.toStdString();
}

TEST_F(Secrets, AFileOthersMayReadIsTakenWithAWarning) {
    struct Case {
        mode_t mode;
        bool warned;
    };
    // The owner-only modes 0600 and 0400 are read quietly. A group bit (0640) or an other bit
    // (0604) still gives the password but adds a warning that names the file.
    for (const Case c :
         {Case{0600, false}, Case{0400, false}, Case{0640, true}, Case{0604, true}}) {
        const QString path = File("pw\n");
        ASSERT_EQ(chmod(QFile::encodeName(path).constData(), c.mode), 0);
        const Secret secret = Read(path);
        EXPECT_EQ(secret.value, QStringLiteral("pw")) << std::oct << c.mode;
        EXPECT_EQ(secret.warning.contains(path), c.warned) << secret.warning.toStdString();
        // Removed so the next File call creates the file anew; after the 0400 case, opening the
        // same path for writing would fail.
        ASSERT_TRUE(QFile::remove(path));
    }
}

TEST_F(Secrets, AFileIsReadToItsFirstLineOnlyAndNeverWaitedOn) {
    const QString fifo = folder.path() + QStringLiteral("/fifo");
    // A FIFO that no process writes to. The case below expects a refusal saying nothing came
    // within a second, rather than a wait.
    ASSERT_EQ(mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    int piped[2];
    ASSERT_EQ(pipe(piped), 0);
    // The 17 bytes include the literal's terminating zero byte, which lies after the first line
    // and so is never part of the password.
    ASSERT_EQ(write(piped[1], "from a pipe\nrest", 17), 17);
    // Closing the write end lets the reader see end of file after the bytes.
    close(piped[1]);
    struct Case {
        const char* what;
        QString path;
        std::optional<QString> secret; // nothing: refused, `problem` says this
        const char* problem;
    };
    // A line of exactly kMaxSecretLineBytes bytes followed by a line end is accepted. One more
    // byte without a line end is refused with a problem that names 1024. /dev/zero, which never
    // ends, is refused the same way rather than read forever.
    const QByteArray longest(kMaxSecretLineBytes, 'p');
    // /dev/fd/N opens the pipe's read end by path, the way a shell's process substitution hands
    // one to a command.
    const Case cases[] = {
        {"a pipe, as <(...) gives it", QStringLiteral("/dev/fd/%1").arg(piped[0]),
         QStringLiteral("from a pipe"), ""},
        {"a line as long as allowed", File(longest + "\nrest", QStringLiteral("longest")),
         QString::fromLatin1(longest), ""},
        {"a line too long", File(longest + 'p', QStringLiteral("long")), std::nullopt,
         "longer than 1024 bytes"},
        {"endless bytes", QStringLiteral("/dev/zero"), std::nullopt, "longer than"},
        {"a FIFO no one writes to", fifo, std::nullopt, "nothing came within a second"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Secret secret = Read(c.path);
        EXPECT_EQ(secret.value, c.secret) << secret.problem.toStdString();
        EXPECT_TRUE(secret.problem.contains(QLatin1String(c.problem)))
            << secret.problem.toStdString();
    }
    close(piped[0]);
}

} // namespace
} // namespace fenwick::ctl
