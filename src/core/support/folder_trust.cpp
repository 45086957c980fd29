/*
 * Sorts a configuration folder by who owns it and who may write in it. FolderTrustProblem turns
 * any verdict other than Own into the operator's sentence, with the folder filled in for %1.
 */
#include "folder_trust.h"

#include "core/support/support_texts.h"

#include <QFileInfo>
#include <unistd.h>

namespace fenwick {

FolderTrust JudgeFolder(const QString& folder) {
    const QFileInfo info(folder);
    if (!info.isDir()) {
        // A path that is not a directory, either absent or a plain file, counts as Own, and the
        // ownership and permission checks are skipped.
        return FolderTrust::Own;
    }
    // Compared with the effective user id, so the folder is judged against the identity the
    // process acts as.
    if (info.ownerId() != ::geteuid()) {
        return FolderTrust::OwnedByOther;
    }
    // Only the group and other write bits count here; read or execute rights for others leave the
    // folder Own.
    if ((info.permissions() & (QFileDevice::WriteGroup | QFileDevice::WriteOther)) != 0) {
        return FolderTrust::WritableByOthers;
    }
    return FolderTrust::Own;
}

QString FolderTrustProblem(const QString& folder) {
    switch (JudgeFolder(folder)) {
    case FolderTrust::Own:
        return {};
    case FolderTrust::OwnedByOther:
        return QString(texts::kFolderOwnedByOther).arg(folder);
    case FolderTrust::WritableByOthers:
        return QString(texts::kFolderWritableByOthers).arg(folder);
    }
    return {};
}

} // namespace fenwick
