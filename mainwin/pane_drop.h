// Drag and drop onto the main window's two panes.
//
// Local files dropped on the input pane (its lists, labels and buttons, the
// queue included) are queued by the rules of the add buttons: only the files
// the file list would show (the enabled families' pattern), hidden and
// vanished files skipped, no duplicates, and the 1000-entry limit with its
// message. A folder dropped on a pane opens in that pane: on the input pane
// with its file list, on the output pane as the output folder. A drop onto
// the output pane takes folders only. Nothing is accepted during a batch run,
// and anything that is not a local file or folder (a web address) is ignored.
#pragma once

#include <QObject>
#include <QStringList>

class QMimeData;

namespace pelimoor {

class frmMain;

class PaneDrop : public QObject {
    Q_OBJECT
  public:
    // Makes every control of both panes a drop target of the form.
    explicit PaneDrop(frmMain &form);

    enum class Pane { Input, Output };
    // The local files and folders a drop carries, in its order.
    struct Dropped {
        QStringList files;
        QStringList folders;
    };
    static Dropped localItems(const QMimeData *data);
    // True when the pane would take something of this drop now.
    bool accepts(Pane pane, const QMimeData *data) const;
    // Carries the drop out; false when nothing was taken.
    bool drop(Pane pane, const QMimeData *data);

  protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

  private:
    void watch(QWidget *target);
    bool accepts(Pane pane, const Dropped &items) const;
    frmMain &form_;
};

} // namespace pelimoor
