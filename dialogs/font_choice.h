// The font choice of the main window's "Fon(&t)" command: the font dialog
// preset with the four font fields; a change is stored, the dialogs are
// discarded so that their next opening applies it, and the user is told that
// the main window follows at the next start.
#pragma once

#include "controls/font_dialog.h"
#include "engine/app_settings.h"

#include <functional>

class QWidget;

namespace pelimoor {

// The dialog's values as the font fields hold them.
FontValues FontChoice_Preset(const AppSettings &settings);
// True when the dialog's values differ from the fields: the face name exactly,
// the size unrounded against the stored whole size, bold, italic.
bool FontChoice_Differs(const FontValues &chosen, const AppSettings &settings);
// Stores the dialog's values; the size rounded to a whole number, halves to
// the even neighbour (9.5 gives 10, 8.5 gives 8).
void FontChoice_Store(const FontValues &chosen, AppSettings &settings);

extern const char *const kFontNextTimeMessage;

// The whole choice. unloadDialogs discards the four dialogs in the order
// frmDefault, frmOption, frmAbout, frmMkdir, each storing its place. Returns
// true when a new font was stored. Cancel, or OK without a change, does
// nothing.
bool mnuFont_Choose(QWidget *parent, const std::function<void()> &unloadDialogs);

} // namespace pelimoor
