// Boxes that nobody is there to answer: a command run from a script, or a rollout that reports
// each device's end instead of showing it. A box never waits and nothing of it is kept or
// written (the caller reports its results in its own words); a question is answered with the
// choice that changes nothing.
#pragma once

#include "core/ports/user_prompts.h"

#include <QString>

namespace fenwick {

class QuietPrompts final : public UserPrompts {
public:
    // OK for a box that only tells; Cancel or No for one that asks.
    Answer MessageBox(const QString& text, const QString& caption, Icon icon,
                      Buttons buttons = Buttons::Ok) override;
    // Files are named by the caller; a dialog that asks for one is cancelled.
    QString SaveFileName(const QString& filter, const QString& proposedName) override;
    QString OpenFileName(const QString& filter, const QString& proposedName) override;
};

} // namespace fenwick
