// The four dialogs of the main window's menu and how each is made.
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

// A new, not yet loaded instance.
std::unique_ptr<DialogForm> Dialog_Make(DialogKind kind, MainWindowHost &host, QWidget *parent);

} // namespace pelimoor
