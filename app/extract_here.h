// Extract here, the file manager's context-menu command: every archive named
// on the command line is extracted next to itself, in its own folder, by the
// same engine and safety rules as a batch run of the window: mode 0 (a new
// folder named after the archive) or mode 1 (the archive's folder itself).
// A small window shows which archive of how many and how far it has come; its
// 解凍中断 button, Escape and its close box stop the run. At the end a message
// lists what failed and why; a run that ended while the user was elsewhere is
// also told on the desktop. The settings are read, never written.
#pragma once

#include <QProgressBar>
#include <QPushButton>
#include <QStringList>
#include <QWidget>
#include <cstdint>

class QLabel;

namespace pelimoor {

class BatchRun;

class ExtractHereWindow : public QWidget {
    Q_OBJECT
  public:
    ExtractHereWindow();

    // Runs the archives (full paths); returns 0 when every one was extracted,
    // 1 when any failed, 2 when the run was stopped.
    int run(const QStringList &archives, int16_t mode);

    QLabel *lblArchive;
    QProgressBar *prgRun;
    QPushButton *btnCancel;
    // The failure report of the last run, shown at its end.
    QString report() const { return report_; }

  protected:
    void closeEvent(QCloseEvent *event) override;

  private:
    void stop();
    void refresh();

    BatchRun *run_ = nullptr;
    int index_ = 0;
    int archives_ = 0;
    QString report_;
};

// The program's extract-here start: `files` as the command line gave them
// (relative names taken in the current folder). Returns the exit status.
int ExtractHere_Main(const QStringList &files, int16_t mode);

} // namespace pelimoor
