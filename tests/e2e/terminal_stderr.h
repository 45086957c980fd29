// A pseudo-terminal for a child's standard error, for what a program draws only on a terminal
// (fenwickctl's progress bar): the child writes to its far end, the test reads what came.
#pragma once

#include <QByteArray>
#include <QProcess>
#include <cstdlib>
#include <fcntl.h>
#include <unistd.h>

namespace fenwick::testing {

class TerminalStderr {
public:
    TerminalStderr() {
        master_ = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
        char name[64];
        if (master_ < 0 || grantpt(master_) != 0 || unlockpt(master_) != 0 ||
            ptsname_r(master_, name, sizeof name) != 0 ||
            fcntl(master_, F_SETFL, fcntl(master_, F_GETFL) | O_NONBLOCK) != 0) {
            return;
        }
        far_ = open(name, O_RDWR | O_NOCTTY | O_CLOEXEC);
    }
    ~TerminalStderr() {
        for (const int fd : {master_, far_}) {
            if (fd >= 0) {
                close(fd);
            }
        }
    }
    TerminalStderr(const TerminalStderr&) = delete;
    TerminalStderr& operator=(const TerminalStderr&) = delete;

    bool IsOpen() const { return master_ >= 0 && far_ >= 0; }

    // Makes the terminal `process`'s standard error; before it starts.
    void Attach(QProcess& process) const {
        process.setChildProcessModifier([far = far_] { dup2(far, STDERR_FILENO); });
    }

    // Everything written to it so far.
    const QByteArray& Written() {
        char bytes[512];
        ssize_t got = 0;
        while ((got = read(master_, bytes, sizeof bytes)) > 0) {
            written_.append(bytes, got);
        }
        return written_;
    }

private:
    int master_ = -1;
    int far_ = -1;
    QByteArray written_;
};

} // namespace fenwick::testing
