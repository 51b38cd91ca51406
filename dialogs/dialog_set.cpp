/*
 * Maps each dialog kind to its concrete form class and hands ownership to the caller, who must
 * still run Form_Load().
 */
#include "dialogs/dialog_set.h"

#include "dialogs/frmAbout.h"
#include "dialogs/frmDefault.h"
#include "dialogs/frmMkdir.h"
#include "dialogs/frmOption.h"

namespace pelimoor {

std::unique_ptr<DialogForm> Dialog_Make(DialogKind kind, MainWindowHost &host, QWidget *parent) {
    switch (kind) {
    case DialogKind::Default:
        return std::make_unique<frmDefault>(host, parent);
    case DialogKind::Option:
        return std::make_unique<frmOption>(host, parent);
    case DialogKind::About:
        return std::make_unique<frmAbout>(host, parent);
    case DialogKind::Mkdir:
        return std::make_unique<frmMkdir>(host, parent);
    }
    // Reached only for a value outside the enumerators; DialogOwner::show() then opens nothing.
    return nullptr;
}

} // namespace pelimoor
