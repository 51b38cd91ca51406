#include "dialogs/dialog_set.h"

#include "dialogs/frmDefault.h"
#include "dialogs/frmMkdir.h"

namespace pelimoor {

bool Dialog_Built(DialogKind kind) {
    switch (kind) {
    case DialogKind::Default:
    case DialogKind::Mkdir:
        return true;
    case DialogKind::Option:
    case DialogKind::About:
        return false;
    }
    return false;
}

std::unique_ptr<DialogForm> Dialog_Make(DialogKind kind, MainWindowHost &host, QWidget *parent) {
    switch (kind) {
    case DialogKind::Default:
        return std::make_unique<frmDefault>(host, parent);
    case DialogKind::Mkdir:
        return std::make_unique<frmMkdir>(host, parent);
    case DialogKind::Option:
    case DialogKind::About:
        return nullptr;
    }
    return nullptr;
}

bool FontChoice_Built() {
    return true;
}

} // namespace pelimoor
