// The terminal is left as it was found: Ctrl+C at a password question ends the command with the
// echo back on, and a second Ctrl+C ends a command that is stopping at once.
#include "ctl/secret_input.h"
#include "ctl/stop_signals.h"

#include <QCoreApplication>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <termios.h>
#include <thread>
#include <unistd.h>

namespace fenwick::ctl {
namespace {

// Waits up to five seconds for `done`, looking every few milliseconds.
template <typename Done> bool Within5Seconds(Done done) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (!done()) {
        if (std::chrono::steady_clock::now() > end) {
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

bool Echoes(int terminal) {
    termios settings{};
    return tcgetattr(terminal, &settings) == 0 && (settings.c_lflag & ECHO) != 0;
}

// How the child ended: the signal that ended it, or -1.
int EndingSignal(pid_t child) {
    int status = 0;
    if (waitpid(child, &status, 0) != child) {
        return -1;
    }
    return WIFSIGNALED(status) ? WTERMSIG(status) : -1;
}

TEST(Terminal, CtrlCAtThePasswordQuestionEndsWithTheEchoBack) {
    int controller = -1;
    int terminal = -1;
    ASSERT_EQ(openpty(&controller, &terminal, nullptr, nullptr, nullptr), 0);
    ASSERT_TRUE(Echoes(terminal));
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // The question as a command at a terminal asks it: the terminal its own, in front.
        setsid();
        ioctl(terminal, TIOCSCTTY, 0);
        dup2(terminal, STDIN_FILENO);
        dup2(terminal, STDOUT_FILENO);
        dup2(terminal, STDERR_FILENO);
        unsetenv("FENWICK_TEST_SECRET");
        static_cast<void>(ReadSecret(
            {QString(), "FENWICK_TEST_SECRET", QStringLiteral("Password: "), false}, {}));
        _exit(0);
    }
    ASSERT_TRUE(Within5Seconds([&] { return !Echoes(terminal); })) << "never asked";
    ASSERT_EQ(write(controller, "\x03", 1), 1); // Ctrl+C
    EXPECT_EQ(EndingSignal(child), SIGINT);
    EXPECT_TRUE(Echoes(terminal)) << "the terminal was left without its echo";
    close(controller);
    close(terminal);
}

TEST(Terminal, ASecondStopSignalEndsAtOnce) {
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        int argc = 1;
        char name[] = "ctl_tests";
        char* argv[] = {name, nullptr};
        const QCoreApplication application(argc, argv);
        const StopSignals stop([] {});
        raise(SIGINT); // taken: the command would stop cleanly on its event loop
        raise(SIGINT); // the operator's second Ctrl+C before that
        _exit(0);
    }
    EXPECT_EQ(EndingSignal(child), SIGINT);
}

} // namespace
} // namespace fenwick::ctl
