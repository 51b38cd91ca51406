// A focus cue for a list that is empty: with no row to draw the focus on,
// the style's focus frame is drawn where the first row would be, so that the
// user sees where the keyboard is.
#pragma once

#include <QListWidget>

class QAbstractItemView;
class QPaintEvent;

namespace pelimoor {

// Draws the cue on the view's viewport when the view is empty and has the
// focus; for a view's paintEvent, after the view has painted.
void drawEmptyFocusCue(QAbstractItemView *view);

// A list widget with that cue.
class FocusCueListWidget : public QListWidget {
    Q_OBJECT
  public:
    using QListWidget::QListWidget;

  protected:
    void paintEvent(QPaintEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
};

} // namespace pelimoor
