// frmPassword: asks for the passphrase of an encrypted archive during a
// batch run. It shows the archive's name, hides what is typed, and offers
// to try the same passphrase on the run's other archives. ｷｬﾝｾﾙ (or the
// close box) gives this archive up; 解凍中断 (or Escape, as in the main
// window during a run) stops the run. The dialog also closes as 解凍中断 when
// the run's stop is asked for from elsewhere (a signal) while it is open.
#pragma once

#include "archivers/include/secret_text.h"
#include "controls/panel_3d.h"

#include <QCheckBox>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <functional>

namespace pelimoor {

extern const char *const kPasswordPrompt;
extern const char *const kPasswordWrong;
extern const char *const kPasswordSameForRun;

class frmPassword : public QDialog {
    Q_OBJECT
  public:
    enum class Answer { Given, Skipped, Stopped };

    // archiveName: the archive as the queue shows it; retry: the last
    // passphrase for it was wrong. stopRequested is polled while the dialog is open.
    frmPassword(const QString &archiveName, bool retry, std::function<bool()> stopRequested,
                QWidget *parent = nullptr);
    ~frmPassword() override;

    // Shows the dialog modally. On Given, passphrase holds what was typed
    // (the field is emptied) and sameForRun() tells the box.
    Answer ask(SecretText &passphrase);
    bool sameForRun() const { return ckbSame->isChecked(); }

    // Controls, named as the form has them.
    Panel3D *pnlPassword;
    QLabel *lblPrompt;
    QLabel *lblArchive;
    QLineEdit *tbxPassword;
    QCheckBox *ckbSame;
    Panel3D *pnlButtons;
    QPushButton *btnOk;
    QPushButton *btnCancel;
    QPushButton *btnStop;

  protected:
    void keyPressEvent(QKeyEvent *event) override;

  private:
    void Font_Set();

    Answer answer_ = Answer::Skipped;
    std::function<bool()> stopRequested_;
    QTimer stopWatch_;
};

} // namespace pelimoor
