// Every control a user can reach carries a name a screen reader can say: a
// walk over the accessibility tree of each form finds no nameless button,
// check box, option button, list, drive list or text box.
#include "controls/help_window.h"
#include "tests/support/window_fixture.h"

#include <QAccessible>
#include <QApplication>
#include <QLineEdit>
#include <QListWidget>
#include <QToolButton>
#include <functional>

namespace pelimoor::testing {
namespace {

// The roles of the controls that must be named.
bool mustBeNamed(QAccessible::Role role) {
    switch (role) {
    case QAccessible::Button:
    case QAccessible::ButtonMenu:
    case QAccessible::ButtonDropDown:
    case QAccessible::CheckBox:
    case QAccessible::RadioButton:
    case QAccessible::ComboBox:
    case QAccessible::List:
    case QAccessible::Tree:
    case QAccessible::Table:
    case QAccessible::EditableText:
    case QAccessible::SpinBox:
        return true;
    default:
        return false;
    }
}

struct Walk {
    QStringList nameless; // class and object name of each
    int named = 0;
};

void walk(QAccessibleInterface *node, Walk &result, int depth = 0) {
    if (!node || !node->isValid() || depth > 64 || node->state().invisible)
        return;
    if (mustBeNamed(node->role())) {
        if (node->text(QAccessible::Name).trimmed().isEmpty()) {
            const QObject *object = node->object();
            result.nameless.append(QStringLiteral("%1 %2 (role %3)")
                                       .arg(object ? QString::fromLatin1(object->metaObject()->className())
                                                   : QStringLiteral("?"),
                                            object ? object->objectName() : QString())
                                       .arg(int(node->role())));
        } else {
            ++result.named;
        }
    }
    // List rows and cells carry their own text; their children are not controls.
    if (node->role() == QAccessible::List || node->role() == QAccessible::Table)
        return;
    for (int i = 0; i < node->childCount(); ++i)
        walk(node->child(i), result, depth + 1);
}

// One row per form: how to bring it on screen from a started main window.
struct Form {
    const char *name;
    std::function<QWidget *(frmMain &)> open;
    int atLeastNamed; // controls the walk must meet, so that it saw the form
};

const Form kForms[] = {
    {"frmMain", [](frmMain &w) -> QWidget * { return &w; }, 18},
    {"HelpWindow",
     // Its read-only document is static text, named all the same.
     [](frmMain &w) -> QWidget * { return HelpWindow::openContents(&w, QStringLiteral("TRIVO.HLP")); }, 0},
    // The dialogs join here, one row each, e.g.
    // {"frmOption", [](frmMain &w) -> QWidget * { return w.dialogs().option(); }, 30},
};

class AccessibilityTest : public WindowTest, public ::testing::WithParamInterface<Form> {};

TEST_P(AccessibilityTest, NoNamelessControl) {
    frmMain &w = startWindow();
    QWidget *form = GetParam().open(w);
    ASSERT_NE(form, nullptr);
    form->show();
    QApplication::processEvents();
    Walk result;
    walk(QAccessible::queryAccessibleInterface(form), result);
    EXPECT_TRUE(result.nameless.isEmpty()) << result.nameless.join(QStringLiteral("\n")).toStdString();
    EXPECT_GE(result.named, GetParam().atLeastNamed);
    if (form != &w)
        form->close();
}

INSTANTIATE_TEST_SUITE_P(Forms, AccessibilityTest, ::testing::ValuesIn(kForms),
                         [](const auto &info) { return std::string(info.param.name); });

// The walk itself sees a nameless list and a nameless text box.
TEST(AccessibilityWalk, FindsNamelessControls) {
    QWidget form;
    auto *list = new QListWidget(&form);
    list->addItem(QStringLiteral("item"));
    new QLineEdit(&form);
    auto *named = new QLineEdit(&form);
    named->setAccessibleName(QStringLiteral("named"));
    form.show();
    Walk result;
    walk(QAccessible::queryAccessibleInterface(&form), result);
    EXPECT_EQ(result.nameless.size(), 2) << result.nameless.join(QStringLiteral("\n")).toStdString();
    EXPECT_EQ(result.named, 1);
}

TEST_F(AccessibilityTest, IconButtonsAreNamedByTheirTooltips) {
    frmMain &w = startWindow();
    const QList<QToolButton *> buttons = w.findChildren<QToolButton *>();
    int icons = 0;
    for (QToolButton *button : buttons) {
        if (button->toolTip().isEmpty())
            continue;
        ++icons;
        EXPECT_EQ(QAccessible::queryAccessibleInterface(button)->text(QAccessible::Name), button->toolTip());
    }
    EXPECT_EQ(icons, 7);
}

} // namespace
} // namespace pelimoor::testing
