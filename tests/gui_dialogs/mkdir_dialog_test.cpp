// frmMkdir through the main window's "M(&k)dir" command.
#include "dialog_driver.h"
#include "dialogs/frmMkdir.h"
#include "engine/path_rules.h"
#include "tests/support/window_fixture.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTest>

namespace pelimoor::testing {
namespace {

// Drives the Mkdir dialog from the main window's menu command and checks both sides of it. A test
// starts a window on an output folder, then open() triggers the command and runs a lambda inside
// the dialog while the command waits. What the dialog does is read from its controls in the
// lambda; what it leaves behind is read afterwards from the disk, the two folder panes, the
// answered message boxes and the store. Values needed after the dialog has gone are therefore
// captured by reference.
class MkdirDialog : public WindowTest {
  protected:
    // A started window whose output pane shows `out`.
    frmMain &windowOn(const QString &out) {
        frmMain &w = startWindow();
        EXPECT_TRUE(w.dlbDirOut->setPath(out));
        return w;
    }
    // Fails the test if the command did not show a frmMkdir, since the checks inside the action
    // would then be skipped without a trace.
    void open(frmMain &w, const std::function<void(frmMkdir &)> &action) {
        EXPECT_TRUE(whileShown<frmMkdir>(w.mnuMkdir, action));
    }
    // Hidden entries are listed too, so that a folder made under a dotted name is not missed.
    QStringList entries(const QString &folder) const {
        return QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
    }
};

TEST_F(MkdirDialog, EachOpeningShowsTheOutputFolderAndAnEmptyName) {
    // Deep enough for Path_Abbreviate to shorten the path, which the "/.../c/d" ending below
    // relies on.
    const QString deep = makeFolder(QStringLiteral("out/a/b/c/d"));
    frmMain &w = windowOn(deep);
    ASSERT_TRUE(w.mnuMkdir->isEnabled());
    // The second turn is the real check: the first one leaves text in the name box and cancels,
    // and that text must not come back.
    for (int opening = 0; opening < 2; ++opening) {
        open(w, [&](frmMkdir &d) {
            EXPECT_EQ(d.windowTitle(), QStringLiteral("Mkdir"));
            EXPECT_EQ(d.strGenDir, deep);
            EXPECT_EQ(d.lblMkdirGenDir->text(), Path_Abbreviate(deep));
            EXPECT_TRUE(d.lblMkdirGenDir->text().endsWith(QStringLiteral("/.../c/d")));
            EXPECT_EQ(d.lblMkdirGen->text(), QStringLiteral("解凍先ﾌｫﾙﾀﾞ:"));
            EXPECT_EQ(d.lblMkdirName->text(), QStringLiteral("作成ﾌｫﾙﾀﾞ名："));
            EXPECT_EQ(d.btnOk->text(), QStringLiteral("実行"));
            EXPECT_TRUE(d.tbxMkdir->text().isEmpty());
            EXPECT_FALSE(d.btnOk->isEnabled());
            EXPECT_EQ(d.focusWidget(), d.tbxMkdir);
            for (QWidget *control : QList<QWidget *>{d.tbxMkdir, d.btnOk, d.btnCancel, d.lblMkdirGenDir})
                EXPECT_FALSE(control->accessibleName().isEmpty()) << control->metaObject()->className();
            QTest::keyClicks(d.tbxMkdir, QStringLiteral("left over"));
            d.btnCancel->click();
        });
    }
    EXPECT_TRUE(entries(deep).isEmpty());
}

TEST_F(MkdirDialog, AnAmpersandInTheFolderShowsAsItIs) {
    const QString out = makeFolder(QStringLiteral("R&D"));
    frmMain &w = windowOn(out);
    open(w, [&](frmMkdir &d) {
        // A label text with the ampersand doubled would end in "R&&D" and fail here. Plain text
        // format also keeps a folder name that looks like markup from being rendered as such.
        EXPECT_TRUE(d.lblMkdirGenDir->text().endsWith(QStringLiteral("/R&D")));
        EXPECT_EQ(d.lblMkdirGenDir->textFormat(), Qt::PlainText);
        d.btnCancel->click();
    });
}

TEST_F(MkdirDialog, TheNameEnablesExecuteAndEnterDoesNothingWithoutIt) {
    const QString out = makeFolder(QStringLiteral("out"));
    frmMain &w = windowOn(out);
    open(w, [&](frmMkdir &d) {
        QTest::keyClick(d.tbxMkdir, Qt::Key_Return);
        EXPECT_TRUE(d.isVisible()) << "Enter with an empty name";
        QTest::keyClicks(d.tbxMkdir, QStringLiteral("x"));
        EXPECT_TRUE(d.btnOk->isEnabled());
        QTest::keyClick(d.tbxMkdir, Qt::Key_Backspace);
        EXPECT_FALSE(d.btnOk->isEnabled());
        // At most 255 characters.
        d.tbxMkdir->setText(QString(300, QLatin1Char('n')));
        // The limit holds for text set by code as well as for typed text: 300 characters are cut
        // to 255.
        EXPECT_EQ(d.tbxMkdir->text().size(), 255);
        d.tbxMkdir->setText(QStringLiteral("by-enter"));
        QTest::keyClick(d.tbxMkdir, Qt::Key_Return);
        EXPECT_FALSE(d.isVisible());
    });
    EXPECT_TRUE(QFileInfo(out + QStringLiteral("/by-enter")).isDir());
}

TEST_F(MkdirDialog, NamesAndWhatTheyMake) {
    struct Case {
        const char *name;
        const char *made;    // the folder made below the output folder, or empty
        const char *message; // the message shown, or empty
        bool staysOpen;
    };
    // One trailing separator is accepted and dropped, so "new/" makes "new". A separator at the
    // front or in the middle is refused before anything is made, and the dialog stays open for a
    // correction. Names that cannot be created, because they exist or stand for a folder already
    // there, give the other message and close the dialog. A lone "/" belongs to this second group,
    // not to the separator error.
    const Case cases[] = {
        {"new", "new", "", false},
        {"new/", "new", "", false},
        {"new\\", "new", "", false},
        {"新しいフォルダ", "新しいフォルダ", "", false},
        {"a/b", "", "フォルダ名には￥は使用できません", true},
        {"/new", "", "フォルダ名には￥は使用できません", true},
        {"a\\b", "", "フォルダ名には￥は使用できません", true},
        {"old", "", "ﾌｫﾙﾀﾞは作成できませんでした。", false},
        {"file.txt", "", "ﾌｫﾙﾀﾞは作成できませんでした。", false},
        {".", "", "ﾌｫﾙﾀﾞは作成できませんでした。", false},
        {"..", "", "ﾌｫﾙﾀﾞは作成できませんでした。", false},
        {"/", "", "ﾌｫﾙﾀﾞは作成できませんでした。", false},
    };
    int n = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // A folder pair of its own for every case, so that what one case makes cannot be counted
        // in the next.
        const QString out = makeFolder(QStringLiteral("case%1/out").arg(++n));
        // The obstacles for the names "old" and "file.txt": a folder and a file that already
        // exist.
        QDir(out).mkdir(QStringLiteral("old"));
        QFile file(out + QStringLiteral("/file.txt"));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.close();
        const QStringList before = entries(out);
        // The parent is listed as well, because a name such as ".." could otherwise make something
        // outside the output folder.
        const QStringList parentBefore = entries(out + QStringLiteral("/.."));

        frmMain &w = windowOn(out);
        // Has to exist before the dialog is opened: the message box comes up inside the click on
        // btnOk, which does not return until the box is answered.
        MessageBoxAnswerer answerer(QMessageBox::Ok);
        open(w, [&](frmMkdir &d) {
            d.tbxMkdir->setText(QString::fromUtf8(c.name));
            d.btnOk->click();
            EXPECT_EQ(d.isVisible(), c.staysOpen);
            if (c.staysOpen) {
                // After a refused name the text is kept and the focus is back in the box, ready to
                // be corrected.
                EXPECT_EQ(d.tbxMkdir->text(), QString::fromUtf8(c.name));
                EXPECT_EQ(d.focusWidget(), d.tbxMkdir);
                d.btnCancel->click();
            }
        });
        // An empty string in the table means no message, so the first character decides between
        // one box and none.
        ASSERT_EQ(answerer.seen().size(), *c.message ? 1 : 0);
        if (*c.message) {
            EXPECT_EQ(answerer.seen()[0].text, QString::fromUtf8(c.message));
            EXPECT_EQ(answerer.seen()[0].caption, QStringLiteral("Pelimoor"));
            EXPECT_EQ(answerer.seen()[0].buttons, QMessageBox::Ok);
        }
        if (*c.made) {
            const QString made = out + QLatin1Char('/') + QString::fromUtf8(c.made);
            EXPECT_TRUE(QFileInfo(made).isDir());
            EXPECT_EQ(entries(out).size(), before.size() + 1);
            EXPECT_EQ(w.dlbDirOut->path(), made) << "the output pane opens the new folder";
            EXPECT_EQ(w.txbDirOutPath->text(), Path_Abbreviate(made + QLatin1Char('/')));
        } else {
            EXPECT_EQ(entries(out), before);
            EXPECT_EQ(w.dlbDirOut->path(), out) << "the main window is not touched";
        }
        EXPECT_EQ(entries(out + QStringLiteral("/..")).size(), parentBefore.size()) << "nothing made beside";
        // The next turn starts a window of its own, so this one must be gone first.
        dropWindow();
    }
}

TEST_F(MkdirDialog, AfterASuccessTheInputListsAreRefreshed) {
    const QString out = makeFolder(QStringLiteral("shared"));
    frmMain &w = startWindow();
    // Both panes show the same folder. The new folder must then turn up in the input pane,
    // although the command worked on the output pane.
    ASSERT_TRUE(w.dlbDirIn->setPath(out));
    ASSERT_TRUE(w.dlbDirOut->setPath(out));
    ASSERT_EQ(w.dlbDirIn->listCount(), 0);
    open(w, [&](frmMkdir &d) {
        d.tbxMkdir->setText(QStringLiteral("fresh"));
        d.btnOk->click();
    });
    EXPECT_EQ(w.dlbDirOut->path(), out + QStringLiteral("/fresh"));
    EXPECT_EQ(w.dlbDirIn->listCount(), 1);
    EXPECT_EQ(w.dlbDirIn->entryPath(0), out + QStringLiteral("/fresh"));
}

TEST_F(MkdirDialog, AnOutputFolderThatIsGoneMakesNothingAnywhere) {
    const QString out = makeFolder(QStringLiteral("vanishing"));
    frmMain &w = windowOn(out);
    // Removed behind the window's back, after the pane has taken the path and before the dialog
    // asks for it.
    ASSERT_TRUE(QDir(out).removeRecursively());
    // The process id makes it unlikely that the name already exists in one of the places looked at
    // below.
    const QString probe = QStringLiteral("pelimoor-probe-%1").arg(QCoreApplication::applicationPid());
    MessageBoxAnswerer answerer(QMessageBox::Ok);
    open(w, [&](frmMkdir &d) {
        EXPECT_TRUE(d.strGenDir.isEmpty());
        EXPECT_TRUE(d.lblMkdirGenDir->text().isEmpty());
        d.tbxMkdir->setText(probe);
        d.btnOk->click();
    });
    ASSERT_EQ(answerer.seen().size(), 1);
    EXPECT_EQ(answerer.seen()[0].text, QStringLiteral("ﾌｫﾙﾀﾞは作成できませんでした。"));
    // With an empty output folder, joining folder, slash and name would give a path at the root of
    // the file system. The home folder is looked at as well, and the vanished folder must not be
    // made anew.
    EXPECT_FALSE(QFileInfo::exists(QLatin1Char('/') + probe));
    EXPECT_FALSE(QFileInfo::exists(home_ + QLatin1Char('/') + probe));
    EXPECT_FALSE(QFileInfo::exists(out));
}

TEST_F(MkdirDialog, TheHeightStaysAndTheWidthLaysOut) {
    frmMain &w = windowOn(makeFolder(QStringLiteral("out")));
    open(w, [&](frmMkdir &d) {
        const double tpp = twipsPerPixel(&d);
        const int height = d.height();
        EXPECT_EQ(height, twipsToPixels(1575, tpp));
        // Asks for more of both; the width is taken and the height refused.
        d.resize(d.width() + 80, height + 100);
        EXPECT_EQ(d.height(), height);
        // This w is the dialog's width in twips and hides the main window of the same name.
        const double w = pixelsToTwips(d.width(), tpp);
        const MkdirLayout &g = d.layoutTwips();
        // At 6000 twips the name box is 6000 - 2400 - 120 = 3480 wide, btnOk starts at 6000 - 120
        // - 1095 = 4785 and btnCancel at 4785 - 120 - 1095 = 3570.
        EXPECT_EQ(g.tbxMkdir.width, roundHalfEven(w) - 2400 - 120);
        EXPECT_EQ(g.btnOk.left, roundHalfEven(w) - 120 - 1095);
        EXPECT_EQ(g.btnCancel.left, g.btnOk.left - 120 - 1095);
        // QRect::right() is the last pixel inside the rectangle, hence the 1 added before the
        // margin.
        EXPECT_EQ(d.btnOk->geometry().right() + 1 + twipsToPixels(120, tpp), d.width());
        // The name box shows its text whole in height, inside its panel.
        EXPECT_GE(d.tbxMkdir->height(), d.tbxMkdir->sizeHint().height());
        EXPECT_LE(d.tbxMkdir->geometry().bottom(), d.pnlMkdirUp->height());
        d.btnCancel->click();
    });
}

TEST_F(MkdirDialog, TheCloseBoxStoresPlaceAndWidthButNoHeight) {
    storeWrite(QStringLiteral("Mkdir_Left"), QStringLiteral("900"));
    storeWrite(QStringLiteral("Mkdir_Top"), QStringLiteral("600"));
    storeWrite(QStringLiteral("Mkdir_Width"), QStringLiteral("6000"));
    frmMain &w = windowOn(makeFolder(QStringLiteral("out")));
    int width = 0;
    open(w, [&](frmMkdir &d) {
        width = d.width();
        d.close();
    });
    // close() unloads the dialog, unlike Cancel, and the unloading is what writes the place.
    EXPECT_EQ(w.dialogs().loaded(DialogKind::Mkdir), nullptr);
    EXPECT_EQ(storeValue(QStringLiteral("Mkdir_Left")), QStringLiteral("900"));
    EXPECT_EQ(storeValue(QStringLiteral("Mkdir_Top")), QStringLiteral("600"));
    EXPECT_EQ(storeValue(QStringLiteral("Mkdir_Width")), QStringLiteral("6000"));
    EXPECT_FALSE(storeHas(QStringLiteral("Mkdir_Height")));
    open(w, [&](frmMkdir &d) {
        EXPECT_EQ(d.width(), width);
        d.btnCancel->click();
    });
}

TEST_F(MkdirDialog, HiddenByCancelItStoresNothingUntilUnloaded) {
    frmMain &w = windowOn(makeFolder(QStringLiteral("out")));
    // Escape works as Cancel here and merely hides the dialog, so there is nothing in the store
    // yet.
    open(w, [&](frmMkdir &d) { QTest::keyClick(d.tbxMkdir, Qt::Key_Escape); });
    EXPECT_FALSE(storeHas(QStringLiteral("Mkdir_Left")));
    // Closing the main window unloads the hidden dialog too, which now stores its place. As no
    // values were there to read, the defaults of 100 and 4000 are written.
    closeWindow();
    EXPECT_EQ(storeValue(QStringLiteral("Mkdir_Left")), QStringLiteral("100"));
    EXPECT_EQ(storeValue(QStringLiteral("Mkdir_Width")), QStringLiteral("4000"));
}

} // namespace
} // namespace pelimoor::testing
