/*
 * Holds at most one instance per dialog kind, created on first use and reused while its slot stays
 * filled. show() gets the instance through load() and blocks in the modal loop; a dialog hidden by
 * its own button keeps its slot.
 */
#include "dialogs/dialog_owner.h"

namespace pelimoor {

DialogOwner::DialogOwner(MainWindowHost &host, QWidget *mainWindow) : host_(host), mainWindow_(mainWindow) {}

DialogOwner::~DialogOwner() = default;

std::unique_ptr<DialogForm> &DialogOwner::slot(DialogKind kind) {
    // The enum value is the array index, so a fifth kind would need a larger array.
    return dialogs_[static_cast<size_t>(kind)];
}

const std::unique_ptr<DialogForm> &DialogOwner::slot(DialogKind kind) const {
    return dialogs_[static_cast<size_t>(kind)];
}

DialogForm *DialogOwner::loaded(DialogKind kind) const {
    return slot(kind).get();
}

DialogForm *DialogOwner::load(DialogKind kind) {
    std::unique_ptr<DialogForm> &dialog = slot(kind);
    if (!dialog) {
        dialog = Dialog_Make(kind, host_, mainWindow_);
        if (dialog)
            dialog->Form_Load();
    }
    return dialog.get();
}

void DialogOwner::show(DialogKind kind) {
    DialogForm *dialog = load(kind);
    if (!dialog)
        return;
    dialog->clearCloseBox();
    dialog->Form_Activate();
    dialog->exec(); // ends when the dialog hides itself
    // Code run during the modal loop may have unloaded this dialog, so the slot is compared before
    // the pointer is dereferenced.
    if (loaded(kind) == dialog && dialog->closeBoxUsed())
        unload(kind);
}

void DialogOwner::unload(DialogKind kind) {
    std::unique_ptr<DialogForm> &dialog = slot(kind);
    if (!dialog)
        return;
    dialog->Form_QueryUnload();
    dialog->hide();
    dialog.reset();
}

void DialogOwner::unloadAll() {
    for (DialogKind kind : kDialogUnloadOrder)
        unload(kind);
}

} // namespace pelimoor
