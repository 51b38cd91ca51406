// The program's message boxes show text buttons only, even under a style that
// puts theme icons on dialog buttons (as desktop themes do).
#include "controls/message_box.h"
#include "tests/support/message_box_answerer.h"

#include <QApplication>
#include <QProxyStyle>
#include <QStyleFactory>
#include <gtest/gtest.h>

namespace pelimoor::testing {
namespace {

class IconButtonsStyle : public QProxyStyle {
  public:
    IconButtonsStyle() : QProxyStyle(QStyleFactory::create(QStringLiteral("Fusion"))) {}
    int styleHint(StyleHint hint, const QStyleOption *option, const QWidget *widget,
                  QStyleHintReturn *data) const override {
        if (hint == SH_DialogButtonBox_ButtonsHaveIcons)
            return 1;
        return QProxyStyle::styleHint(hint, option, widget, data);
    }
};

TEST(MessageBoxes, ShowNoIconOnTheirButtons) {
    const QString before = QApplication::style()->name();
    QApplication::setStyle(new IconButtonsStyle); // the application owns it
    {
        MessageBoxAnswerer answerer(QMessageBox::Yes);
        MsgBox_Ok(nullptr, QStringLiteral("セーブできませんでした"));
        EXPECT_TRUE(
            MsgBox_YesNo(nullptr, QStringLiteral("ファイルが存在しています。上書きしてよろしいですか。")));
        ASSERT_EQ(answerer.seen().size(), 2);
        for (const MessageBoxAnswerer::Seen &box : answerer.seen()) {
            EXPECT_EQ(box.icon, QMessageBox::NoIcon);
            EXPECT_EQ(box.buttonsWithIcons, 0) << box.text.toStdString();
        }
    }
    QApplication::setStyle(before);
}

} // namespace
} // namespace pelimoor::testing
