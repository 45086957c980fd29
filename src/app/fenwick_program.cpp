/*
 * Builds the whole program over the real platform, sending both prompt roles to the given
 * UserPrompts when there is one and to the two sets of message boxes otherwise.
 */
#include "fenwick_program.h"

#include <QCoreApplication>
#include <QFileInfo>

namespace fenwick {
namespace {

// The executable's file name as it runs, without extension.
QString ApplicationName() {
    return QFileInfo(QCoreApplication::applicationFilePath()).completeBaseName();
}

} // namespace

FenwickProgram::FenwickProgram(const ConfigFolders& folders, UserPrompts* prompts)
    : state_(std::make_unique<ProgramState>()),
      core_(*state_,
            system_.With(prompts != nullptr ? *prompts : messageBoxes_,
                         prompts != nullptr ? *prompts : upgradeBoxes_, launcher_),
            folders, ApplicationName()),
      window_(core_, &upgradeBoxes_) {
    // The message boxes can be given their owner only here, because the window is the last part
    // built.
    messageBoxes_.SetOwner(&window_);
}

} // namespace fenwick
