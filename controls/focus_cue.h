// A focus cue for a list that is empty: with no row to draw the focus on,
// the style's focus frame is drawn where the first row would be, so that the
// user sees where the keyboard is.
#pragma once

#include <QFocusEvent>
#include <QListWidget>
#include <QPaintEvent>

class QAbstractItemView;

namespace pelimoor {

// Draws the cue on the view's viewport when the view is empty and has the
// focus; for a view's paintEvent, after the view has painted.
void drawEmptyFocusCue(QAbstractItemView *view);

// An item view with that cue.
template <typename View> class WithFocusCue : public View {
  public:
    using View::View;

  protected:
    void paintEvent(QPaintEvent *event) override {
        View::paintEvent(event);
        drawEmptyFocusCue(this);
    }
    void focusInEvent(QFocusEvent *event) override {
        View::focusInEvent(event);
        this->viewport()->update();
    }
    void focusOutEvent(QFocusEvent *event) override {
        View::focusOutEvent(event);
        this->viewport()->update();
    }
};

using FocusCueListWidget = WithFocusCue<QListWidget>;

} // namespace pelimoor
