// The four dialogs of the main window's menu and how each is made. A dialog
// that is not part of the program yet has no maker: its menu entry stays
// disabled.
#pragma once

#include "dialogs/dialog_form.h"

#include <array>
#include <memory>

namespace pelimoor {

enum class DialogKind { Default, Option, About, Mkdir };

// The order in which the dialogs are unloaded, at a change of font and at
// shut-down alike.
inline constexpr std::array<DialogKind, 4> kDialogUnloadOrder = {DialogKind::Default, DialogKind::Option,
                                                                 DialogKind::About, DialogKind::Mkdir};

// True when the program has the dialog.
bool Dialog_Built(DialogKind kind);
// A new, not yet loaded instance; nullptr when the dialog is not built.
std::unique_ptr<DialogForm> Dialog_Make(DialogKind kind, MainWindowHost &host, QWidget *parent);

// True when the program has the font choice of the Font menu.
bool FontChoice_Built();

} // namespace pelimoor
