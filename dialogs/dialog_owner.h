// The main window's one owner of its four dialogs: it loads a dialog at its
// first opening, shows it modally, lets its buttons hide it, unloads it when
// its close box was used, and unloads all of them (in kDialogUnloadOrder) at
// a change of font and at shut-down. Unloading runs the dialog's
// Form_QueryUnload, which stores its place, and discards the instance.
#pragma once

#include "dialogs/dialog_set.h"

#include <array>
#include <memory>

namespace pelimoor {

class DialogOwner {
  public:
    // host: the main window's calls; mainWindow: the parent of the dialogs.
    DialogOwner(MainWindowHost &host, QWidget *mainWindow);
    // Dialogs still loaded are discarded without their unload handlers.
    ~DialogOwner();
    DialogOwner(const DialogOwner &) = delete;
    DialogOwner &operator=(const DialogOwner &) = delete;

    // The menu command: loads the dialog if it is not loaded, activates it
    // and shows it modally until it hides itself. A dialog that is not built
    // opens nothing.
    void show(DialogKind kind);

    // The loaded instance, or nullptr.
    DialogForm *loaded(DialogKind kind) const;
    // Loads the dialog if needed (without showing it) and returns it; nullptr
    // when the dialog is not built.
    DialogForm *load(DialogKind kind);
    // Unloads one dialog; one that is not loaded is left alone.
    void unload(DialogKind kind);
    // Unloads every loaded dialog in kDialogUnloadOrder.
    void unloadAll();

  private:
    std::unique_ptr<DialogForm> &slot(DialogKind kind);
    const std::unique_ptr<DialogForm> &slot(DialogKind kind) const;

    MainWindowHost &host_;
    QWidget *mainWindow_;
    std::array<std::unique_ptr<DialogForm>, 4> dialogs_;
};

} // namespace pelimoor
