// Passwords for fenwickctl, never from the command line: the first line of a file, a variable
// of the environment, or asked on the terminal without echo. The terminal gets its echo back
// however the question ends, a signal included.
#pragma once

#include <QString>
#include <optional>

namespace fenwick::ctl {

struct SecretSource {
    QString file;          // a file whose first line is the secret; empty: none given
    const char* variable;  // the environment variable that may hold it
    QString prompt;        // asked on the terminal with this when neither gives it
    bool askTwice = false; // a new password is typed twice
};

struct Secret {
    std::optional<QString> value; // nothing: `problem` says why
    QString problem;
    // The second typing when asked twice (the core judges whether they agree); else `value`.
    QString confirmation;
    // Said to the operator, the secret taken all the same: a file others may read.
    QString warning;
};

// The longest first line a password file may have, in bytes.
inline constexpr int kMaxSecretLineBytes = 1024;
// How long a password file (a FIFO, say) may keep its first line waiting.
inline constexpr int kSecretFileWaitMilliseconds = 1000;

// The file wins over the variable (a set variable may be empty: an empty password); the
// terminal is asked only when standard input is one. The file is read up to its first line end,
// at most kMaxSecretLineBytes, and refused when nothing comes within
// kSecretFileWaitMilliseconds (a FIFO no one writes to) rather than waited on.
Secret ReadSecret(const SecretSource& source, const QString& missingText);

} // namespace fenwick::ctl
