// The configuration folder holds what the program trusts (its definition file, its monitor
// list) and what it writes (the event log). Another user who may write there can plant or
// replace any of them.
#pragma once

#include <QString>

namespace fenwick {

enum class FolderTrust {
    Own,              // the operator's alone, or not there yet (the program makes it private)
    OwnedByOther,     // another user's
    WritableByOthers, // the operator's, but group or others may write in it
};

FolderTrust JudgeFolder(const QString& folder);

// Why `folder` is not the operator's own, as the box that says so at start-up; empty when it
// is.
QString FolderTrustProblem(const QString& folder);

} // namespace fenwick
