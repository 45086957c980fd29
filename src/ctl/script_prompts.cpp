/*
 * Every prompt returns at once without showing anything; an empty QString from the file dialogs
 * stands for a dialog that was cancelled.
 */
#include "script_prompts.h"

namespace fenwick::ctl {

UserPrompts::Answer ScriptPrompts::MessageBox(const QString&, const QString&, Icon,
                                              Buttons buttons) {
    switch (buttons) {
    case Buttons::Ok:
        return Answer::Ok;
    case Buttons::OkCancel:
        return Answer::Cancel;
    case Buttons::YesNo:
        return Answer::No;
    }
    // A value outside the enumeration is answered with Cancel.
    return Answer::Cancel;
}

QString ScriptPrompts::SaveFileName(const QString&, const QString&) {
    return {};
}

QString ScriptPrompts::OpenFileName(const QString&, const QString&) {
    return {};
}

} // namespace fenwick::ctl
