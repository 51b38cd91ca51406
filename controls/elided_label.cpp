/*
 * Measures the text afresh at each paint, so a resize or a new font needs no stored state. Text
 * that fits is left to QLabel's own painting, while longer text is drawn here from shownText().
 * The tooltip uses the same test, and a tooltip set on the label itself takes precedence over it.
 */
#include "controls/elided_label.h"

#include <QHelpEvent>
#include <QPainter>
#include <QStyle>
#include <QToolTip>

namespace pelimoor {

ElidedLabel::ElidedLabel(const QString &text, QWidget *parent) : QLabel(text, parent) {
    setTextFormat(Qt::PlainText);
}

// Text exactly as wide as the contents rectangle still fits.
bool ElidedLabel::elided() const {
    return fontMetrics().horizontalAdvance(text()) > contentsRect().width();
}

QString ElidedLabel::shownText() const {
    return elided() ? fontMetrics().elidedText(text(), Qt::ElideRight, contentsRect().width()) : text();
}

void ElidedLabel::paintEvent(QPaintEvent *event) {
    if (!elided()) {
        QLabel::paintEvent(event);
        return;
    }
    QPainter painter(this);
    style()->drawItemText(&painter, contentsRect(), int(alignment()), palette(), isEnabled(), shownText(),
                          foregroundRole());
}

bool ElidedLabel::event(QEvent *event) {
    // The whole text as the tooltip, while it is shown shortened.
    if (event->type() == QEvent::ToolTip && toolTip().isEmpty()) {
        if (elided())
            QToolTip::showText(static_cast<QHelpEvent *>(event)->globalPos(), text(), this);
        else
            QToolTip::hideText();
        return true;
    }
    return QLabel::event(event);
}

} // namespace pelimoor
