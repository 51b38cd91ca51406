// Answering the modal windows that the code under test opens while the test
// waits in it: every message box while an answerer lives, or the next modal
// widget of any kind.
#pragma once

#include <QList>
#include <QMessageBox>
#include <QString>
#include <QTimer>
#include <functional>

class QFileDialog;

namespace pelimoor::testing {

// Answers every message box that opens while it lives and records it.
class MessageBoxAnswerer {
  public:
    explicit MessageBoxAnswerer(QMessageBox::StandardButton answer);
    ~MessageBoxAnswerer();

    struct Seen {
        QString caption;
        QString text;
        QMessageBox::Icon icon;
        QMessageBox::StandardButtons buttons;
        int buttonsWithIcons; // buttons that show an icon
    };
    const QList<Seen> &seen() const { return seen_; }

  private:
    QMessageBox::StandardButton answer_;
    QTimer timer_;
    QList<Seen> seen_;
};

// Runs `action` on the interface thread as soon as a modal widget is open (a
// message box, a dialog, the save dialog), while the code under test waits in it.
// Returns the watch: deleting it before a modal came ends it (a modal that a
// test only guards against must not be taken by a later test).
QObject *onNextModal(std::function<void(QWidget *)> action);

// Puts `path` into a file dialog as a user would: its folder opened and its
// name typed into the name box.
void enterFileName(QFileDialog *dialog, const QString &path);

// Clicks a standard button of the next message box and reports its text; any
// other modal widget is closed.
void answerNextMessageBox(QMessageBox::StandardButton answer, QString *text = nullptr);

} // namespace pelimoor::testing
