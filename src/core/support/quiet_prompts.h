// Prompts for work that tells its results instead of showing them: every box is left out
// (answered as if closed), and no file is chosen.
#pragma once

#include "core/ports/user_prompts.h"

namespace fenwick {

class QuietPrompts final : public UserPrompts {
public:
    Answer MessageBox(const QString&, const QString&, Icon, Buttons buttons) override {
        switch (buttons) {
        case Buttons::Ok:
            return Answer::Ok;
        case Buttons::OkCancel:
            return Answer::Cancel;
        case Buttons::YesNo:
            return Answer::No;
        }
        return Answer::Cancel;
    }
    QString SaveFileName(const QString&, const QString&) override { return {}; }
    QString OpenFileName(const QString&, const QString&) override { return {}; }
};

} // namespace fenwick
