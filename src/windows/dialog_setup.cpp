/*
 * Gives a dialog its window flags, its dialog-unit geometry and, if asked, its Enter/Escape filter
 * in one call. The overload with a client widget also lays out that widget's children by dialog
 * units measured in the dialog's own font. The other overload only sets the frame and the keys,
 * for forms laid out by layouts.
 */
#include "dialog_setup.h"

#include "dialog_units.h"
#include "enter_escape_filter.h"

#include <QDialog>
#include <QFontMetrics>

namespace fenwick {
namespace {

Qt::WindowFlags FlagsOf(DialogFrame frame) {
    // CustomizeWindowHint turns off Qt's default title-bar hints, so only the buttons named here
    // appear.
    const Qt::WindowFlags caption = Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                                    Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;
    switch (frame) {
    case DialogFrame::Fixed:
        return Qt::Dialog | caption;
    case DialogFrame::OwnWindow:
        return Qt::Window | caption;
    case DialogFrame::MainWindow:
        return Qt::Window | caption | Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint;
    }
    return Qt::Dialog | caption;
}

void FilterKeys(QDialog& dialog, DialogKeys keys) {
    if (keys == DialogKeys::Ignored) {
        EnterEscapeFilter::Install(dialog);
    }
}

} // namespace

void SetUpDialog(QDialog& dialog, QWidget& client, DialogFrame frame, DialogKeys keys) {
    dialog.setWindowFlags(FlagsOf(frame));
    // Uses the dialog's font after setupUi, so the units follow whatever font the form gave it.
    DialogUnits(QFontMetrics(dialog.font(), &dialog)).Lay(client);
    FilterKeys(dialog, keys);
}

void SetUpDialog(QDialog& dialog, DialogFrame frame, DialogKeys keys) {
    dialog.setWindowFlags(FlagsOf(frame));
    FilterKeys(dialog, keys);
}

} // namespace fenwick
