// Every control a user can reach carries a name a screen reader can say: a
// walk over the accessibility tree of each form finds no nameless button,
// check box, option button, list, drive list or text box. The dialogs open
// through their menu entries, as a user opens them.
#include "controls/font_dialog.h"
#include "controls/help_window.h"
#include "dialogs/frmAbout.h"
#include "dialogs/frmDefault.h"
#include "dialogs/frmMkdir.h"
#include "dialogs/frmOption.h"
#include "tests/gui_dialogs/dialog_driver.h"
#include "tests/support/window_fixture.h"

#include <QAccessible>
#include <QApplication>
#include <QLineEdit>
#include <QListWidget>
#include <QToolButton>
#include <functional>
#include <ostream>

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

// What the test does with a form while it is on screen.
using Check = std::function<void(QWidget *)>;

// One row per form: how to bring it on screen from a started main window and
// run the check on it while it is shown; false when it did not open.
struct Form {
    const char *name;
    std::function<bool(frmMain &, const Check &)> open;
    int atLeastNamed; // controls the walk must meet, so that it saw the form
};

// The row's name in the test's output.
void PrintTo(const Form &form, std::ostream *os) {
    *os << form.name;
}

// A modeless form, shown and checked at once.
bool shownDirectly(QWidget *form, const Check &check) {
    if (!form)
        return false;
    form->show();
    QApplication::processEvents();
    check(form);
    return true;
}

// A modal dialog, opened by its menu entry and checked while it waits for the user.
template <typename Dialog>
std::function<bool(frmMain &, const Check &)> throughMenu(QAction *frmMain::*entry) {
    return [entry](frmMain &w, const Check &check) {
        return whileShown<Dialog>(w.*entry, [&check](Dialog &dialog) {
            QApplication::processEvents();
            check(&dialog);
        });
    };
}

const Form kForms[] = {
    {"frmMain", [](frmMain &w, const Check &check) { return shownDirectly(&w, check); }, 18},
    {"HelpWindow",
     // Its read-only document is static text, named all the same.
     [](frmMain &w, const Check &check) {
         QWidget *help = HelpWindow::openContents(&w, QStringLiteral("TRIVO.HLP"));
         const bool shown = shownDirectly(help, check);
         if (help)
             help->close();
         return shown;
     },
     0},
    {"frmOption", throughMenu<frmOption>(&frmMain::mnuOption), 27},
    {"frmDefault", throughMenu<frmDefault>(&frmMain::mnuDefault), 10},
    {"frmMkdir", throughMenu<frmMkdir>(&frmMain::mnuMkdir), 3},
    {"frmAbout", throughMenu<frmAbout>(&frmMain::mnuAbout), 1},
    {"FontDialog", throughMenu<FontDialog>(&frmMain::mnuFont), 8},
};

class AccessibilityTest : public WindowTest, public ::testing::WithParamInterface<Form> {};

TEST_P(AccessibilityTest, NoNamelessControl) {
    frmMain &w = startWindow();
    Walk result;
    ASSERT_TRUE(GetParam().open(w, [&result](QWidget *form) {
        walk(QAccessible::queryAccessibleInterface(form), result);
    })) << "the form did not open";
    EXPECT_TRUE(result.nameless.isEmpty()) << result.nameless.join(QStringLiteral("\n")).toStdString();
    EXPECT_GE(result.named, GetParam().atLeastNamed);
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
