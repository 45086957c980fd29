/*
 * Answers every box at once without showing it: OK for a box that only tells, the declining choice
 * for a question, and an empty name for any file dialog.
 */
#include "quiet_prompts.h"

namespace fenwick {

UserPrompts::Answer QuietPrompts::MessageBox(const QString&, const QString&, Icon,
                                             Buttons buttons) {
    switch (buttons) {
    case Buttons::Ok:
        return Answer::Ok;
    case Buttons::OkCancel:
        return Answer::Cancel;
    case Buttons::YesNo:
        return Answer::No;
    }
    // Reached only for a Buttons value outside the named cases; it declines as well.
    return Answer::Cancel;
}

QString QuietPrompts::SaveFileName(const QString&, const QString&) {
    return {};
}

QString QuietPrompts::OpenFileName(const QString&, const QString&) {
    return {};
}

} // namespace fenwick
