// A label that sizes itself to its text (sizeHint() is the whole text) and,
// when its form gives it less room than the text needs, ends the text with
// "…" and shows the whole of it as a tooltip, rather than cutting it off at
// the panel's edge. Plain text only: an "&" shows as it is.
#pragma once

#include <QLabel>

namespace pelimoor {

class ElidedLabel : public QLabel {
    Q_OBJECT
  public:
    explicit ElidedLabel(const QString &text = QString(), QWidget *parent = nullptr);

    // True when the text does not fit and is shown shortened.
    bool elided() const;
    // The text as it is drawn.
    QString shownText() const;

  protected:
    void paintEvent(QPaintEvent *event) override;
    bool event(QEvent *event) override;
};

} // namespace pelimoor
