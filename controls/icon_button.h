// The icon button: a 3-D command button that shows a 32 x 32 icon and no text.
// The icon shrinks with the button when the button is smaller than the icon.
// Its tooltip text is also its accessible name.
#pragma once

#include <QToolButton>

namespace pelimoor {

class IconButton : public QToolButton {
    Q_OBJECT
  public:
    // iconName: a file of the icons resource, such as "add-one".
    explicit IconButton(const QString &iconName, const QString &toolTip, QWidget *parent = nullptr);

  protected:
    void resizeEvent(QResizeEvent *event) override;
};

} // namespace pelimoor
