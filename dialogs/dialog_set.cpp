#include "dialogs/dialog_set.h"

namespace pelimoor {

bool Dialog_Built(DialogKind kind) {
    switch (kind) {
    case DialogKind::Default:
    case DialogKind::Option:
    case DialogKind::About:
    case DialogKind::Mkdir:
        return false;
    }
    return false;
}

std::unique_ptr<DialogForm> Dialog_Make(DialogKind kind, MainWindowHost &host, QWidget *parent) {
    (void)host;
    (void)parent;
    switch (kind) {
    case DialogKind::Default:
    case DialogKind::Option:
    case DialogKind::About:
    case DialogKind::Mkdir:
        return nullptr;
    }
    return nullptr;
}

bool FontChoice_Built() {
    return false;
}

} // namespace pelimoor
