// The core's boxes for a command run from a script: nobody is there to press a button, so a box
// never waits and nothing of it is kept or written (a command reports its results in its own
// words); a question is answered with the choice that changes nothing.
#pragma once

#include "core/ports/user_prompts.h"

#include <QString>

namespace fenwick::ctl {

class ScriptPrompts final : public UserPrompts {
public:
    // OK for a box that only tells; Cancel or No for one that asks.
    Answer MessageBox(const QString& text, const QString& caption, Icon icon,
                      Buttons buttons = Buttons::Ok) override;
    // A command names its files on the command line; a dialog that asks for one is cancelled.
    QString SaveFileName(const QString& filter, const QString& proposedName) override;
    QString OpenFileName(const QString& filter, const QString& proposedName) override;
};

} // namespace fenwick::ctl
