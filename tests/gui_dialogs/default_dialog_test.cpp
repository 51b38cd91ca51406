// frmDefault through the main window's "(&D)efault" command.
#include "controls/elided_label.h"
#include "dialog_driver.h"
#include "dialogs/frmDefault.h"
#include "engine/app_settings.h"
#include "engine/path_rules.h"
#include "tests/support/text_contrast.h"
#include "tests/support/window_fixture.h"

#include <QDir>
#include <QFile>
#include <QTest>
#include <unistd.h>

namespace pelimoor::testing {
namespace {

// Opens the Default dialog, which picks the folders for archives and for extraction, from the main
// window's menu and checks how its choices reach the settings and the store. Each test starts the
// main window, after writing any stored values it needs, and works on the dialog inside open().
// Set copies folders and check boxes to appSettings(), Cancel and Escape drop them, and shut-down
// writes the settings to the store. The main window's own folder panes do not follow Set. Set and
// Cancel only hide the dialog, while the close box unloads it and stores its place and size.
class DefaultDialog : public WindowTest {
  protected:
    // A dialog that did not show is recorded as a failure, but the test goes on, so the checks
    // after open() still run.
    void open(frmMain &w, const std::function<void(frmDefault &)> &action) {
        EXPECT_TRUE(whileShown<frmDefault>(w.mnuDefault, action));
    }
    // The controls that the input check box greys. The box itself is left out, as it must stay
    // usable to switch the pane on again.
    static QList<QWidget *> inputPane(const frmDefault &d) {
        return {d.lblDriveIn, d.dlbDriveIn, d.lblDirIn, d.dlbDirIn, d.txbDirInPath};
    }
    static QList<QWidget *> outputPane(const frmDefault &d) {
        return {d.lblDriveOut, d.dlbDriveOut, d.lblDirOut, d.dlbDirOut, d.txbDirOutPath};
    }
    // The dialog holds and stores folders with a closing separator, while the folder lists report
    // them without one.
    static QString slashed(const QString &path) { return path + QLatin1Char('/'); }
};

TEST_F(DefaultDialog, FirstDisplayOnAFreshStoreShowsTheCurrentDirectory) {
    frmMain &w = startWindow();
    ASSERT_TRUE(w.mnuDefault->isEnabled());
    open(w, [&](frmDefault &d) {
        EXPECT_EQ(d.windowTitle(), QStringLiteral("Default"));
        EXPECT_EQ(d.dlbDirIn->path(), home_);
        EXPECT_EQ(d.dlbDirOut->path(), home_);
        EXPECT_EQ(d.strDirIn, slashed(home_));
        EXPECT_EQ(d.strDirOut, slashed(home_));
        // The path box shows the shortened form; the full path is kept in strDirIn.
        EXPECT_EQ(d.txbDirInPath->text(), Path_Abbreviate(slashed(home_)));
        EXPECT_TRUE(d.txbDirInPath->isReadOnly());
        EXPECT_TRUE(d.cbxDriveIn->isChecked());
        EXPECT_TRUE(d.cbxDriveOut->isChecked());
        // Nothing differs from the settings yet, so there is nothing to set.
        EXPECT_FALSE(d.btnOk->isEnabled());
        EXPECT_FALSE(d.blnChanged);
        EXPECT_EQ(d.lblDriveIn->text(), QStringLiteral("圧縮ﾌｧｲﾙ格納ﾄﾞﾗｲﾌﾞ名"));
        EXPECT_EQ(d.lblDirIn->text(), QStringLiteral("圧縮ﾌｧｲﾙ格納ﾌｫﾙﾀﾞ名"));
        EXPECT_EQ(d.lblDirOut->text(), QStringLiteral("解凍先ﾌｫﾙﾀﾞ名"));
        // The heading and the free space of the drive shown (which other
        // programs change meanwhile).
        EXPECT_TRUE(d.lblDriveOut->text().startsWith(QStringLiteral("解凍先ﾄﾞﾗｲﾌﾞ名 (")));
        EXPECT_TRUE(d.lblDriveOut->text().endsWith(QStringLiteral("M Free)")));
        EXPECT_EQ(d.btnOk->text(), QStringLiteral("設定"));
        EXPECT_EQ(d.btnCancel->text(), QStringLiteral("ｷｬﾝｾﾙ"));
        // Every control says what it is.
        for (QWidget *control : inputPane(d) + outputPane(d) +
                                    QList<QWidget *>{d.cbxDriveIn, d.cbxDriveOut, d.btnOk, d.btnCancel})
            EXPECT_FALSE(control->accessibleName().isEmpty()) << control->metaObject()->className();
        d.btnCancel->click();
    });
}

TEST_F(DefaultDialog, AStoredFolderThatIsGoneOffersSetAtOnce) {
    storeWrite(QStringLiteral("Dir_In"), root_.filePath(QStringLiteral("removed/folder/")));
    storeWrite(QStringLiteral("Dir_Out"), QStringLiteral("/no-such-volume-pelimoor/x/"));
    frmMain &w = startWindow();
    open(w, [&](frmDefault &d) {
        EXPECT_EQ(d.dlbDirIn->path(), home_);
        EXPECT_EQ(d.dlbDirOut->path(), home_);
        // The folders shown are fallbacks that differ from the stored ones, so Set is enabled
        // without any action by the user, and pressing it replaces the stale paths.
        EXPECT_TRUE(d.btnOk->isEnabled());
        d.btnOk->click();
    });
    EXPECT_EQ(appSettings().dirIn, slashed(home_));
    EXPECT_EQ(appSettings().dirOut, slashed(home_));
}

TEST_F(DefaultDialog, AStoredFolderTheUserMayNotReadFallsBackLikeAGoneOne) {
    if (geteuid() == 0)
        GTEST_SKIP() << "root may read any folder";
    const QString locked = makeFolder(QStringLiteral("locked"));
    // An empty permission set takes away all access, the owner's too.
    ASSERT_TRUE(QFile::setPermissions(locked, QFileDevice::Permissions()));
    storeWrite(QStringLiteral("Dir_In"), locked + QLatin1Char('/'));
    frmMain &w = startWindow();
    open(w, [&](frmDefault &d) {
        EXPECT_EQ(d.dlbDirIn->path(), home_);
        EXPECT_TRUE(d.btnOk->isEnabled());
        d.btnCancel->click();
    });
    // Gives the owner access again so that the folder can be read and removed. A failed check
    // inside open() does not leave the test, so this line is still reached.
    QFile::setPermissions(locked, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

TEST_F(DefaultDialog, UncheckingABoxGreysItsPaneAndSetStillStoresItsFolder) {
    const QString in = makeFolder(QStringLiteral("archives"));
    frmMain &w = startWindow();
    open(w, [&](frmDefault &d) {
        ASSERT_TRUE(d.dlbDirIn->setPath(in));
        d.cbxDriveIn->click();
        for (QWidget *control : inputPane(d))
            EXPECT_FALSE(control->isEnabled()) << control->metaObject()->className();
        for (QWidget *control : outputPane(d))
            EXPECT_TRUE(control->isEnabled()) << control->metaObject()->className();
        // Either change, the new folder or the cleared box, is still unsaved.
        EXPECT_TRUE(d.btnOk->isEnabled());
        d.btnOk->click();
    });
    EXPECT_FALSE(appSettings().dirInEnabled);
    EXPECT_TRUE(appSettings().dirOutEnabled);
    // The folder is stored although its pane is off, so it is there when the box is checked again.
    EXPECT_EQ(appSettings().dirIn, slashed(in));
    EXPECT_EQ(appSettings().dirOut, slashed(home_));
    // The main window's panes stay where they were.
    EXPECT_EQ(w.dlbDirIn->path(), home_);

    // The next opening shows the stored state; checking the box again ungreys.
    open(w, [&](frmDefault &d) {
        EXPECT_FALSE(d.cbxDriveIn->isChecked());
        EXPECT_FALSE(d.dlbDirIn->isEnabled());
        EXPECT_EQ(d.dlbDirIn->path(), in);
        // The dialog shows just what is stored, so Set is disabled until something changes.
        EXPECT_FALSE(d.btnOk->isEnabled());
        // The path box looks greyed like its pane: not black on white, still legible.
        EXPECT_FALSE(d.txbDirInPath->isEnabled());
        const double greyed = drawnTextContrast(d.txbDirInPath);
        const double normal = drawnTextContrast(d.txbDirOutPath);
        // Bounds the greying from both sides: were the normal contrast 21, the greyed one would
        // have to be at least 3.0 and below 12.6.
        EXPECT_LT(greyed, normal * 0.6);
        EXPECT_GE(greyed, 3.0);
        d.cbxDriveIn->click();
        for (QWidget *control : inputPane(d))
            EXPECT_TRUE(control->isEnabled());
        d.btnCancel->click();
    });
    // Cancel dropped the box checked a moment ago, so shut-down below writes the unchecked state.
    EXPECT_FALSE(appSettings().dirInEnabled);

    // Stored at shut-down, read at the next start.
    closeWindow();
    // The switch is stored as a word, not as 0 or 1.
    EXPECT_EQ(storeValue(QStringLiteral("Dir_In_Yuko")), QStringLiteral("False"));
    EXPECT_EQ(storeValue(QStringLiteral("Dir_In")), slashed(in));
}

TEST_F(DefaultDialog, ADeepFolderShowsAbbreviatedAndIsStoredInFull) {
    const QString deep = makeFolder(QStringLiteral("a/b/c/d"));
    frmMain &w = startWindow();
    open(w, [&](frmDefault &d) {
        ASSERT_TRUE(d.dlbDirOut->setPath(deep));
        EXPECT_EQ(d.strDirOut, slashed(deep));
        EXPECT_EQ(d.txbDirOutPath->text(), Path_Abbreviate(slashed(deep)));
        // The middle of the path is replaced by "..." and the last folder stays, so this text
        // cannot serve as a path; what Set stores below is the full one.
        EXPECT_TRUE(d.txbDirOutPath->text().endsWith(QStringLiteral("/.../d/")));
        d.btnOk->click();
    });
    EXPECT_EQ(appSettings().dirOut, slashed(deep));
    EXPECT_EQ(w.dlbDirOut->path(), home_);
}

TEST_F(DefaultDialog, EnterAndBackspaceInTheFolderListsAndEnterInADriveList) {
    // These two become rows 0 and 1 of the folder list, as the current directory is home.
    makeFolder(QStringLiteral("home/first"));
    makeFolder(QStringLiteral("home/second"));
    frmMain &w = startWindow();
    open(w, [&](frmDefault &d) {
        d.dlbDirIn->setFocus();
        d.dlbDirIn->setListIndex(1);
        QTest::keyClick(d.dlbDirIn, Qt::Key_Return);
        EXPECT_EQ(d.dlbDirIn->path(), home_ + QStringLiteral("/second"));
        EXPECT_EQ(d.strDirIn, home_ + QStringLiteral("/second/"));
        QTest::keyClick(d.dlbDirIn, Qt::Key_Backspace); // the open folder highlighted: its parent
        EXPECT_EQ(d.dlbDirIn->path(), home_);
        d.dlbDirIn->setListIndex(0);
        QTest::keyClick(d.dlbDirIn, Qt::Key_Backspace); // the first subfolder: the open folder itself
        EXPECT_EQ(d.dlbDirIn->path(), home_);

        ASSERT_TRUE(d.dlbDirOut->setPath(QStringLiteral("/")));
        QTest::keyClick(d.dlbDirOut, Qt::Key_Backspace); // the root has nothing above it
        EXPECT_EQ(d.dlbDirOut->path(), QStringLiteral("/"));

        d.dlbDriveOut->setFocus();
        QTest::keyClick(d.dlbDriveOut, Qt::Key_Return);
        // Enter in the drive list opens nothing but moves on to the folder list of the same pane.
        EXPECT_EQ(d.focusWidget(), d.dlbDirOut);
        d.btnCancel->click();
    });
    // There is no closing separator: this is still the start-up value, and Set would have stored
    // the slashed form.
    EXPECT_EQ(appSettings().dirIn, home_); // Cancel stores nothing
}

TEST_F(DefaultDialog, EscapeCancelsAndTheNextOpeningShowsTheStoredFolders) {
    const QString other = makeFolder(QStringLiteral("other"));
    frmMain &w = startWindow();
    open(w, [&](frmDefault &d) {
        // One folder and one check box are changed, so that Escape is seen to drop both kinds of
        // choice.
        ASSERT_TRUE(d.dlbDirIn->setPath(other));
        d.cbxDriveOut->click();
        QTest::keyClick(&d, Qt::Key_Escape);
        EXPECT_FALSE(d.isVisible());
    });
    EXPECT_EQ(appSettings().dirIn, home_);
    EXPECT_TRUE(appSettings().dirOutEnabled);
    open(w, [&](frmDefault &d) {
        EXPECT_EQ(d.dlbDirIn->path(), home_);
        EXPECT_TRUE(d.cbxDriveOut->isChecked());
        // The dialog was only hidden, so it must have taken the stored values again on this
        // opening; otherwise Set would be enabled.
        EXPECT_FALSE(d.btnOk->isEnabled());
        d.btnCancel->click();
    });
}

TEST_F(DefaultDialog, AFolderThatCannotBeResolvedGivesALoneSeparator) {
    const QString doomed = makeFolder(QStringLiteral("doomed"));
    frmMain &w = startWindow();
    open(w, [&](frmDefault &d) {
        ASSERT_TRUE(d.dlbDirIn->setPath(doomed));
        // The folder goes after the list has opened it, since setPath is needed to get there while
        // it still exists.
        ASSERT_TRUE(QDir(doomed).removeRecursively());
        d.dlbDirIn_Change(); // as the list reports its (vanished) folder again
        EXPECT_EQ(d.strDirIn, QStringLiteral("/"));
        EXPECT_EQ(d.txbDirInPath->text(), QStringLiteral("/"));
        d.btnOk->click();
    });
    EXPECT_EQ(appSettings().dirIn, QStringLiteral("/"));
}

TEST_F(DefaultDialog, TheCloseBoxStoresThePlaceAndTheNextOpeningRestoresIt) {
    // At 15 twips per pixel these are whole pixels (100, 80, 480 and 400), so reading and writing
    // them back loses nothing to rounding. Odd values could come back changed.
    storeWrite(QStringLiteral("Default_Left"), QStringLiteral("1500"));
    storeWrite(QStringLiteral("Default_Top"), QStringLiteral("1200"));
    storeWrite(QStringLiteral("Default_Width"), QStringLiteral("7200"));
    storeWrite(QStringLiteral("Default_Height"), QStringLiteral("6000"));
    frmMain &w = startWindow();
    QSize firstSize;
    open(w, [&](frmDefault &d) {
        firstSize = d.size();
        d.close();
    });
    // The close box unloads the dialog, so the next opening must take its size from the store.
    EXPECT_EQ(w.dialogs().loaded(DialogKind::Default), nullptr);
    EXPECT_EQ(storeValue(QStringLiteral("Default_Left")), QStringLiteral("1500"));
    EXPECT_EQ(storeValue(QStringLiteral("Default_Top")), QStringLiteral("1200"));
    EXPECT_EQ(storeValue(QStringLiteral("Default_Width")), QStringLiteral("7200"));
    EXPECT_EQ(storeValue(QStringLiteral("Default_Height")), QStringLiteral("6000"));
    open(w, [&](frmDefault &d) {
        EXPECT_EQ(d.size(), firstSize);
        d.btnCancel->click();
    });
    // Hidden, not unloaded: shut-down unloads it and stores the place once more.
    ASSERT_NE(w.dialogs().loaded(DialogKind::Default), nullptr);
    // A marker value: only a fresh write at shut-down can turn it back into 1500.
    storeWrite(QStringLiteral("Default_Left"), QStringLiteral("0"));
    closeWindow();
    EXPECT_EQ(storeValue(QStringLiteral("Default_Left")), QStringLiteral("1500"));
}

TEST_F(DefaultDialog, TheRealDialogFollowsTheLayoutRules) {
    frmMain &w = startWindow();
    open(w, [&](frmDefault &d) {
        const double tpp = twipsPerPixel(&d);
        const DefaultLayout &g = d.layoutTwips();
        const double half = roundHalfEven(pixelsToTwips(d.width(), tpp) / 2);
        // Both panes share the width of the dialog, and the layout is worked out in twips before
        // it becomes pixels.
        EXPECT_EQ(g.pnlLeft.width, half);
        // The list is 240 twips narrower than its pane: a pane of 3600 gives a list of 3360.
        EXPECT_EQ(g.dlbDirIn.width, half - 240);
        // The controls above the list are stacked by their real heights, so a larger font pushes
        // the list down instead of overlapping it.
        EXPECT_EQ(g.dlbDirIn.top, 200 + g.lblDriveIn.height + g.dlbDriveIn.height + g.lblDirIn.height);
        // The right pane starts at the very pixel where the left one ends, with no gap and no
        // overlap.
        EXPECT_EQ(d.pnlRight->x(), d.pnlLeft->width());
        // Qt's bottom() is the last row inside the rectangle, hence the height less one.
        EXPECT_EQ(d.pnlDown->geometry().bottom(), d.height() - 1);
        // Nothing is cut: the path text ends inside its pane, the labels show their text.
        EXPECT_LE(d.txbDirInPath->geometry().bottom(), d.pnlLeft->height());
        // The headings fit whole at the default size; the output drive's, with
        // its free space, ends in "…" inside its pane where the pane is too narrow.
        for (QLabel *label : {d.lblDriveIn, d.lblDirIn, d.lblDirOut})
            EXPECT_GE(label->width(), label->sizeHint().width()) << label->text().toStdString();
        EXPECT_LT(d.lblDriveOut->geometry().right(), d.pnlRight->width());
        // The member is declared as a plain label, so the cast is needed to reach the shortened
        // text. The text must be cut exactly when the label is narrower than it needs, and the
        // heading must survive the cut.
        auto *driveOut = static_cast<ElidedLabel *>(d.lblDriveOut);
        EXPECT_EQ(driveOut->elided(), driveOut->width() < driveOut->sizeHint().width());
        EXPECT_TRUE(driveOut->shownText().startsWith(QStringLiteral("解凍先ﾄﾞﾗｲﾌﾞ名")));

        // Shrunk until there is no room: the lists keep their last sizes.
        const QSize listSize = d.dlbDirIn->size();
        // At 15 twips per pixel, 20 pixels are 300 twips; half is 150, and less 240 the list would
        // be -90 wide. With no usable size the layout must leave the lists alone.
        d.resize(20, 20);
        EXPECT_EQ(d.dlbDirIn->size(), listSize);
        EXPECT_GT(d.dlbDirIn->width(), 0);
        d.btnCancel->click();
    });
}

} // namespace
} // namespace pelimoor::testing
