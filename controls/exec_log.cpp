/*
 * Lines enter the model's deque at once, but the view learns of them only through publish().
 * AddExec() stores a line, works out the new current row and then flushes or starts the timer;
 * flush() publishes, selects current_ and repaints. While publishing_ is set, current-row changes
 * reported by the selection model do not touch current_.
 */
#include "controls/exec_log.h"

namespace pelimoor {

namespace {
// One synchronous repaint per this interval at most; lines that arrive faster
// are shown together by the deferred flush.
constexpr qint64 PaintIntervalMs = 30;
} // namespace

int ExecLogModel::rowCount(const QModelIndex &parent) const {
    return parent.isValid() ? 0 : shown_;
}

QVariant ExecLogModel::data(const QModelIndex &index, int role) const {
    if (!index.isValid() || index.row() >= shown_ || index.row() >= count())
        return {};
    if (role == Qt::DisplayRole || role == Qt::ToolTipRole)
        return line(index.row());
    return {};
}

void ExecLogModel::append(const QString &line) {
    lines_.push_back(line);
}

void ExecLogModel::removeFirst() {
    if (lines_.empty())
        return;
    lines_.pop_front();
    frontDropped_ = true;
}

void ExecLogModel::clear() {
    beginResetModel();
    lines_.clear();
    shown_ = 0;
    frontDropped_ = false;
    endResetModel();
}

bool ExecLogModel::publish() {
    // Must come before the comparison of counts: after one drop and one append the counts are
    // equal although every line has moved up.
    if (frontDropped_) {
        // The rows the view knows have moved; a reset costs one layout, as an
        // insertion would.
        beginResetModel();
        shown_ = count();
        frontDropped_ = false;
        endResetModel();
        return true;
    }
    if (shown_ == count())
        return false;
    // The last row is inclusive: with 3 rows shown and 5 lines stored, rows 3 to 4 are announced.
    beginInsertRows({}, shown_, count() - 1);
    shown_ = count();
    endInsertRows();
    return true;
}

ExecLog::ExecLog(QWidget *parent) : WithFocusCue<QListView>(parent), model_(new ExecLogModel(this)) {
    setModel(model_);
    setUniformItemSizes(true);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setTextElideMode(Qt::ElideNone);
    flushTimer_.setSingleShot(true);
    connect(&flushTimer_, &QTimer::timeout, this, &ExecLog::flush);
    // A click or a key moves the current line; AddExec continues from there.
    connect(selectionModel(), &QItemSelectionModel::currentChanged, this, [this](const QModelIndex &current) {
        if (!publishing_)
            current_ = current.isValid() ? current.row() : -1;
    });
}

void ExecLog::AddExec(const QString &strData) {
    const int old = current_;
    // The current row decides, not the length of the log. With 10 lines and row 3 current, the new
    // line becomes row 10 and row 4 becomes current. If nobody moves the selection, the log grows
    // to 30002 lines (current row 30001) and stays there.
    if (old <= RollOverIndex) {
        model_->append(strData);
        current_ = old + 1;
    } else {
        model_->removeFirst();
        model_->append(strData);
        current_ = old;
    }
    if (!lastPaint_.isValid() || lastPaint_.elapsed() >= PaintIntervalMs)
        flush();
    else
        scheduleFlush();
}

QStringList ExecLog::lines() const {
    QStringList result;
    result.reserve(count());
    for (int row = 0; row < count(); ++row)
        result.append(model_->line(row));
    return result;
}

void ExecLog::clear() {
    flushTimer_.stop();
    publishing_ = true;
    model_->clear();
    publishing_ = false;
    current_ = -1;
    viewport()->update();
}

void ExecLog::flush() {
    // A flush that comes before the timer makes the pending one needless.
    flushTimer_.stop();
    lastPaint_.start();
    publishing_ = true;
    const bool changed = model_->publish();
    if (changed && current_ >= 0 && current_ < model_->rowCount()) {
        const QModelIndex index = model_->index(current_);
        selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect);
        scrollTo(index);
    }
    publishing_ = false;
    viewport()->repaint();
}

void ExecLog::scheduleFlush() {
    // A running timer is not restarted, so a steady stream of lines cannot put the flush off. If
    // the last paint was 12 ms ago, it fires in 18 ms.
    if (!flushTimer_.isActive())
        flushTimer_.start(static_cast<int>(qMax<qint64>(0, PaintIntervalMs - lastPaint_.elapsed())));
}

} // namespace pelimoor
