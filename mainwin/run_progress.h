// What the main window shows while a batch run goes on: a progress bar in the
// button bar (how far the current archive is; in the wide form also which
// archive of how many) and the same in the caption, "Pelimoor for Win32 -
// 3/10 45%". Once the user asked the run to stop (解凍中断, Escape, the close
// box, a stop signal) the cancel button is disabled at once and the caption
// says "中断しています" until the run has ended.
//
// The library reports into the run's progress from its worker thread; a timer
// on the interface thread shows it a few times a second, so a run of many
// small archives pays nothing per archive for it.
#pragma once

#include "controls/twips.h"
#include "engine/batch_run.h"

#include <QObject>
#include <QString>
#include <QTimer>

class QMainWindow;
class QProgressBar;
class QPushButton;
class QShortcut;
class QWidget;

namespace pelimoor {

class RunProgress : public QObject {
    Q_OBJECT
  public:
    // bar is made as a hidden child of buttonBar; cancel gets Escape.
    RunProgress(QMainWindow *window, QWidget *buttonBar, QPushButton *cancel);

    QProgressBar *bar() const { return bar_; }
    // The progress of the run shown; null outside a run.
    const ExtractProgress *extractProgress() const { return run_ ? &run_->progress() : nullptr; }

    void place(const TwipsRect &rect, double perPixel);

    // Shows run until end(); it must outlive that.
    void begin(BatchRun &run, int archives);
    void setArchive(int index);
    // The user asked to stop: sets the run's stop token (the library stops at
    // its next chunk) and shows that the run is stopping.
    void requestStop();
    void end();

    // The caption during a run, from the caption before it.
    static QString captionText(const QString &caption, int index, int archives,
                               const ExtractProgress::Snapshot &s, bool stopping);

  private:
    void refresh();

    QMainWindow *window_;
    QProgressBar *bar_;
    QPushButton *cancel_;
    QShortcut *escape_;
    BatchRun *run_ = nullptr;
    QTimer timer_;
    QString caption_; // the caption before the run
    int archives_ = 0;
    int index_ = -1;
};

} // namespace pelimoor
