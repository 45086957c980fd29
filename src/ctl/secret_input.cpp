#include "secret_input.h"

#include "core/support/file_descriptor.h"
#include "ctl/ctl_texts.h"

#include <QFile>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <string>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

namespace fenwick::ctl {
namespace {

// The signals that end a command at a terminal's question.
constexpr int kEndingSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT};

// What the handler puts back; one question is asked at a time.
volatile sig_atomic_t echoDescriptor = -1;
termios echoSaved{};

// Ctrl+C at the question: the terminal as it was, then the signal's own end.
void RestoreEchoAndEnd(int signal) {
    if (echoDescriptor >= 0) {
        tcsetattr(echoDescriptor, TCSANOW, &echoSaved);
        [[maybe_unused]] const ssize_t written = write(STDERR_FILENO, "\n", 1);
    }
    struct sigaction byDefault {};
    byDefault.sa_handler = SIG_DFL;
    sigemptyset(&byDefault.sa_mask);
    sigaction(signal, &byDefault, nullptr);
    raise(signal); // delivered once the handler returns
}

// The terminal's echo, off while a secret is typed and put back however the reading ends.
class EchoOff {
public:
    explicit EchoOff(int descriptor) : descriptor_(descriptor) {
        if (tcgetattr(descriptor_, &saved_) != 0) {
            return;
        }
        echoSaved = saved_;
        echoDescriptor = descriptor_;
        struct sigaction restoring {};
        restoring.sa_handler = RestoreEchoAndEnd;
        sigemptyset(&restoring.sa_mask);
        for (std::size_t i = 0; i < std::size(kEndingSignals); ++i) {
            sigaction(kEndingSignals[i], &restoring, &savedActions_[i]);
        }
        termios quiet = saved_;
        quiet.c_lflag &= ~static_cast<tcflag_t>(ECHO);
        restore_ = tcsetattr(descriptor_, TCSAFLUSH, &quiet) == 0;
    }
    ~EchoOff() {
        if (echoDescriptor < 0) {
            return;
        }
        if (restore_) {
            tcsetattr(descriptor_, TCSAFLUSH, &saved_);
        }
        for (std::size_t i = 0; i < std::size(kEndingSignals); ++i) {
            sigaction(kEndingSignals[i], &savedActions_[i], nullptr);
        }
        echoDescriptor = -1;
    }
    EchoOff(const EchoOff&) = delete;
    EchoOff& operator=(const EchoOff&) = delete;

private:
    int descriptor_;
    termios saved_{};
    bool restore_ = false;
    struct sigaction savedActions_[std::size(kEndingSignals)]{};
};

// One line typed on the terminal, without its line end; nothing at the end of input.
std::optional<QString> Ask(const QString& prompt) {
    const QByteArray shown = prompt.toLocal8Bit();
    std::fwrite(shown.constData(), 1, static_cast<std::size_t>(shown.size()), stderr);
    std::fflush(stderr);
    std::string line;
    {
        const EchoOff quiet(STDIN_FILENO);
        int c = 0;
        while ((c = std::fgetc(stdin)) != EOF && c != '\n') {
            line += static_cast<char>(c);
        }
        if (c == EOF && line.empty()) {
            std::fputc('\n', stderr);
            return std::nullopt;
        }
    }
    std::fputc('\n', stderr); // the Enter that was not echoed
    return QString::fromLocal8Bit(line);
}

QString SystemError(int error) {
    return QString::fromLocal8Bit(std::strerror(error));
}

// The first line of the file, without its line end: read no further than that line (a
// /dev/zero is no password), and never waited on longer than a while (a FIFO opened without
// blocking waits for a writer only in poll).
std::optional<QString> ReadFirstLine(const QString& path, QString& problem, QString& warning) {
    const FileDescriptor file(
        open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY));
    if (file.Get() < 0) {
        problem = SystemError(errno);
        return std::nullopt;
    }
    struct stat status {};
    if (fstat(file.Get(), &status) == 0 && S_ISREG(status.st_mode) &&
        (status.st_mode & (S_IRWXG | S_IRWXO)) != 0) {
        warning =
            QString(texts::kSecretFileOpen)
                .arg(path, QString::number(status.st_mode & 07777, 8).rightJustified(4, u'0'));
    }
    QByteArray line;
    while (true) {
        pollfd readable{file.Get(), POLLIN, 0};
        const int ready = poll(&readable, 1, kSecretFileWaitMilliseconds);
        if (ready < 0 && errno == EINTR) {
            continue;
        }
        if (ready == 0) {
            problem = texts::kSecretNotWritten;
            return std::nullopt;
        }
        char bytes[256];
        const ssize_t got = ready < 0 ? -1 : read(file.Get(), bytes, sizeof bytes);
        if (got < 0) {
            if (errno == EAGAIN || errno == EINTR) {
                continue;
            }
            problem = SystemError(errno);
            return std::nullopt;
        }
        if (got == 0) {
            break;
        }
        line.append(bytes, got);
        if (const qsizetype end = line.indexOf('\n'); end >= 0) {
            line.truncate(end);
            break;
        }
        if (line.size() > kMaxSecretLineBytes) {
            break;
        }
    }
    if (line.endsWith('\r')) {
        line.chop(1);
    }
    if (line.size() > kMaxSecretLineBytes) {
        problem = QString(texts::kSecretTooLong).arg(kMaxSecretLineBytes);
        return std::nullopt;
    }
    return QString::fromLocal8Bit(line);
}

} // namespace

Secret ReadSecret(const SecretSource& source, const QString& missingText) {
    if (!source.file.isEmpty()) {
        QString problem;
        QString warning;
        const std::optional<QString> line = ReadFirstLine(source.file, problem, warning);
        if (!line) {
            return {std::nullopt,
                    QString(texts::kSecretUnreadable).arg(source.file, problem),
                    {},
                    warning};
        }
        return {line, {}, *line, warning};
    }
    if (const char* value = std::getenv(source.variable); value != nullptr) {
        const QString text = QString::fromLocal8Bit(value);
        return {text, {}, text, {}};
    }
    if (isatty(STDIN_FILENO) == 0) {
        return {std::nullopt, missingText, {}, {}};
    }
    const std::optional<QString> typed = Ask(source.prompt);
    if (!typed) {
        return {std::nullopt, missingText, {}, {}};
    }
    if (!source.askTwice) {
        return {typed, {}, *typed, {}};
    }
    const std::optional<QString> again = Ask(QString(texts::kNewPasswordAgainPrompt));
    return {typed, {}, again.value_or(QString()), {}};
}

} // namespace fenwick::ctl
