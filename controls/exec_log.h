// The execution log lstExec: a single-selection list whose lines are appended
// only by AddExec. The lines live in a deque of the log's own and reach the
// list view (uniform item sizes) in batches: a line is shown at once when the
// list was last painted a frame ago or more, otherwise with the others of its
// burst at the next frame. A list view lays out all its rows after every
// change of the model, so handing it each line on its own would make a long
// log quadratic.
#pragma once

#include "controls/focus_cue.h"

#include <QAbstractListModel>
#include <QElapsedTimer>
#include <QListView>
#include <QStringList>
#include <QTimer>
#include <deque>

namespace pelimoor {

// The log's lines. rowCount() is the number of lines the view has been told
// of; lines() and count() are always the whole log.
class ExecLogModel : public QAbstractListModel {
    Q_OBJECT
  public:
    using QAbstractListModel::QAbstractListModel;

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;

    void append(const QString &line);
    void removeFirst();
    void clear();
    // Tells the view of the lines added or dropped since the last call.
    // Returns false when nothing changed.
    bool publish();

    int count() const { return static_cast<int>(lines_.size()); }
    const QString &line(int row) const { return lines_[static_cast<size_t>(row)]; }

  private:
    std::deque<QString> lines_;
    int shown_ = 0;             // rows the view knows
    bool frontDropped_ = false; // a line was dropped since the last publish
};

// An empty log shows a focus cue while it has the focus.
class ExecLog : public WithFocusCue<QListView> {
    Q_OBJECT
  public:
    // Above this current index a new line pushes the oldest one out.
    static constexpr int RollOverIndex = 30000;

    explicit ExecLog(QWidget *parent = nullptr);

    // Appends one line. When the current line's index (-1 for none) is at most
    // RollOverIndex the line is appended and the current index becomes the old
    // one plus one; otherwise the first line is dropped, the line appended and
    // the current index set back to the old one. The list shows the change at once.
    void AddExec(const QString &strData);

    QStringList lines() const;
    QString line(int row) const { return model_->line(row); }
    int count() const { return model_->count(); }
    // Index of the current (selected) line, -1 when there is none.
    int currentRow() const { return current_; }
    void clear();
    // Shows every line appended so far and repaints the list now.
    void flush();

  private:
    void scheduleFlush();

    ExecLogModel *model_;
    int current_ = -1;
    bool publishing_ = false;
    QElapsedTimer lastPaint_;
    QTimer flushTimer_;
};

} // namespace pelimoor
