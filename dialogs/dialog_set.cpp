#include "dialogs/dialog_set.h"

#include "dialogs/frmAbout.h"
#include "dialogs/frmOption.h"

namespace pelimoor {

bool Dialog_Built(DialogKind kind) {
    switch (kind) {
    case DialogKind::Option:
    case DialogKind::About:
        return true;
    case DialogKind::Default:
    case DialogKind::Mkdir:
        return false;
    }
    return false;
}

std::unique_ptr<DialogForm> Dialog_Make(DialogKind kind, MainWindowHost &host, QWidget *parent) {
    switch (kind) {
    case DialogKind::Option:
        return std::make_unique<frmOption>(host, parent);
    case DialogKind::About:
        return std::make_unique<frmAbout>(host, parent);
    case DialogKind::Default:
    case DialogKind::Mkdir:
        return nullptr;
    }
    return nullptr;
}

bool FontChoice_Built() {
    return false;
}

} // namespace pelimoor
