// The common frame of the four modal dialogs. A dialog is loaded at its first
// opening (Form_Load), reloads its controls at every opening (Form_Activate),
// is hidden by its own buttons and stays loaded, and is unloaded by its close
// box, a change of font or the main window's shut-down (Form_QueryUnload,
// which stores its place). DialogOwner drives these steps.
#pragma once

#include "dialogs/main_window_host.h"

#include <QDialog>

class QAbstractButton;

namespace pelimoor {

class DialogForm : public QDialog {
    Q_OBJECT
  public:
    DialogForm(MainWindowHost &host, QWidget *parent);

    // Runs once, before the first display: fonts, place, texts.
    virtual void Form_Load() = 0;
    // Runs before every display.
    virtual void Form_Activate() {}
    // Runs when the dialog is unloaded; stores its place. Never refuses.
    virtual void Form_QueryUnload() = 0;

    // True once the close box was used: the owner then unloads the dialog.
    bool closeBoxUsed() const { return closeBoxUsed_; }
    void clearCloseBox() { closeBoxUsed_ = false; }

  protected:
    MainWindowHost &mainWindow() const { return host_; }
    // The button that Esc presses; without one Esc does nothing.
    void setCancelButton(QAbstractButton *button) { cancelButton_ = button; }

    void closeEvent(QCloseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

  private:
    MainWindowHost &host_;
    QAbstractButton *cancelButton_ = nullptr;
    bool closeBoxUsed_ = false;
};

} // namespace pelimoor
