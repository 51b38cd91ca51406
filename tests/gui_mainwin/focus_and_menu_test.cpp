// Where the keyboard is at start and in empty lists, the menu bar while a
// dialog it opened is up, and a stored size larger than the screen.
#include "tests/support/window_fixture.h"

#include <QImage>
#include <QMenuBar>
#include <QScreen>
#include <QTest>

namespace pelimoor::testing {
namespace {

using FocusAndMenuTest = WindowTest;

TEST_F(FocusAndMenuTest, TheFirstFocusIsOnTheInputFolderList) {
    frmMain &w = startWindow();
    w.activateWindow();
    // Activation is asynchronous and QApplication::focusWidget() is null until a window of the
    // application is active, so the test stops here on a timeout.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
    EXPECT_EQ(QApplication::focusWidget(), w.dlbDirIn);
    // A stray Space moves no folder.
    const QString out = w.dlbDirOut->path();
    // The key goes to whichever widget holds the focus, as a real key press would, not to a list
    // picked by name.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
    EXPECT_EQ(w.dlbDirOut->path(), out);
}

TEST_F(FocusAndMenuTest, AnEmptyListShowsWhereTheFocusIs) {
    frmMain &w = startWindow();
    w.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
    for (QAbstractItemView *list :
         {static_cast<QAbstractItemView *>(w.ltbKaitouIn), static_cast<QAbstractItemView *>(w.lstExec)}) {
        ASSERT_EQ(list->model()->rowCount(), 0);
        // The focus is parked on another control first, so the first image shows the list
        // unfocused on both passes of the loop.
        w.dlbDirIn->setFocus();
        QApplication::processEvents();
        // Only the viewport is compared, so a change in the frame around the list would not
        // satisfy the test.
        const QImage without = list->viewport()->grab().toImage();
        list->setFocus();
        QApplication::processEvents();
        ASSERT_TRUE(list->hasFocus());
        const QImage with = list->viewport()->grab().toImage();
        EXPECT_NE(with, without) << list->metaObject()->className();
    }
}

TEST_F(FocusAndMenuTest, TheMenuBarLetsGoOfTheEntryWhoseDialogIsUp) {
    frmMain &w = startWindow();
    w.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
    QMenuBar *bar = w.menuBar();
    for (QAction *entry : {w.mnuAbout, w.mnuOption, w.mnuDefault, w.mnuMkdir}) {
        // Starts non-null, so the null check below also fails if the handler never runs.
        QAction *highlighted = entry;
        bool opened = false;
        onNextModal([&](QWidget *modal) {
            opened = true;
            // Read while the dialog is still up; after it closes, the value would say nothing
            // about that moment.
            highlighted = bar->activeAction();
            modal->hide();
        });
        const QPoint at = bar->actionGeometry(entry).center();
        QTest::mouseMove(bar, at);
        QTest::mouseClick(bar, Qt::LeftButton, {}, at);
        QApplication::processEvents();
        EXPECT_TRUE(opened) << entry->text().toStdString();
        EXPECT_EQ(highlighted, nullptr) << entry->text().toStdString();
    }
}

TEST_F(FocusAndMenuTest, AStoredSizeLargerThanTheScreenIsMadeToFit) {
    // The values must be stored before startWindow() creates the window that is to use them.
    storeWrite(QStringLiteral("Main_Left"), QStringLiteral("0"));
    storeWrite(QStringLiteral("Main_Top"), QStringLiteral("0"));
    storeWrite(QStringLiteral("Main_Width"), QStringLiteral("200000"));
    storeWrite(QStringLiteral("Main_Height"), QStringLiteral("200000"));
    frmMain &w = startWindow();
    const QRect screen = w.screen()->availableGeometry();
    // frameGeometry() includes title bar and borders, so the whole window has to fit, and an exact
    // fit passes.
    EXPECT_LE(w.frameGeometry().width(), screen.width());
    EXPECT_LE(w.frameGeometry().height(), screen.height());
}

} // namespace
} // namespace pelimoor::testing
