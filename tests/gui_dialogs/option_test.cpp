// The Option dialog through the main window's Option menu: its controls, the
// family boxes and their dependent boxes, "設定", "初期値" and "ｷｬﾝｾﾙ", the
// enabling by library availability and its place.
#include "dialogs/frmOption.h"
#include "engine/app_settings.h"
#include "tests/gui_dialogs/dialog_driver.h"
#include "tests/support/text_contrast.h"
#include "tests/support/window_fixture.h"

#include <QTest>

namespace pelimoor::testing {
namespace {

// Opens the Option dialog from the main window's menu, acts on it as a user would, and compares
// the outcome with the settings, the store, the queue, the log and the file pattern. Values move
// in three stages: opening the dialog fills its boxes from the settings in memory, "設定" copies
// them back, and the tests look at the store once the window has closed. A window must therefore
// be started before open() is called, and stored values or scripted libraries are prepared before
// that start.
class OptionTest : public WindowTest {
  protected:
    // A started window whose queue and log hold something.
    frmMain &startFilled() {
        frmMain &w = startWindow();
        w.ltbKaitouIn->addItem(QStringLiteral("/somewhere/a.lzh"));
        w.lstExec->AddExec(QStringLiteral("a line"));
        // The entries above were added directly to the lists, so the buttons that depend on the
        // queue are brought up to date by hand.
        w.RunButton_Check();
        return w;
    }
    bool open(const std::function<void(frmOption &)> &inside) {
        // Uses the fixture's current window, so a start has to come first. The result is false
        // when the menu entry is disabled or another kind of dialog appears.
        return whileShown<frmOption>(window_->mnuOption, inside);
    }
    static QList<QCheckBox *> lzhBoxes(frmOption &d) { return {d.ckbLZH_EXE, d.ckbLZH_X, d.ckbLZH_LHA}; }
};

TEST_F(OptionTest, ControlsStandAtTheirPlacesWithTheirCaptions) {
    startWindow();
    ASSERT_TRUE(open([](frmOption &d) {
        const double tpp = twipsPerPixel(&d);
        // Converts the expected place from twips to pixels. geometry() is relative to the parent
        // widget, so a box at 120 inside a panel that itself stands at 120 is 240 twips from the
        // edge of pnlOption.
        const auto at = [tpp](QWidget *widget, double left, double top, double width, double height) {
            EXPECT_EQ(widget->geometry(), twipsToPixels(TwipsRect{left, top, width, height}, tpp))
                << widget->accessibleName().toStdString();
        };
        EXPECT_EQ(d.windowTitle(), QStringLiteral("Option"));
        // At 15 twips to the pixel this is 515 by 339 pixels.
        EXPECT_EQ(d.size(), QSize(twipsToPixels(7725, tpp), twipsToPixels(5085, tpp)));
        EXPECT_EQ(d.minimumSize(), d.maximumSize()); // not resizable
        EXPECT_FALSE(d.windowFlags() & (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint));
        at(d.pnlOption, 0, 0, 7725, 5055);
        struct Box {
            QCheckBox *box;
            const char *caption;
            QWidget *panel;
            double left, top, width, height;
        };
        // The places count from the panel named in the same row, which is why several boxes share
        // 120, 120.
        const Box boxes[] = {
            {d.ckbLZH, "LZH圧縮ファイル解凍対象(.LZH)", d.pnlOption, 120, 120, 3735, 240},
            {d.ckbLZH_EXE, ".EXE", d.pnlLZH[0], 120, 120, 1095, 240},
            {d.ckbLZH_X, ".X", d.pnlLZH[0], 1320, 120, 1095, 255},
            {d.ckbLZH_LHA, ".LHA", d.pnlLZH[0], 2520, 120, 1095, 255},
            {d.ckbZIP, "ZIP圧縮ファイル解凍対象(.ZIP)", d.pnlOption, 120, 840, 3735, 240},
            {d.ckbZIP_EXE, ".EXE", d.pnlZIP, 120, 120, 1095, 240},
            {d.ckbARJ, "ARJ圧縮ファイル解凍対象(.ARJ)", d.pnlOption, 120, 1560, 3735, 240},
            {d.ckbARJ_EXE, ".EXE", d.pnlARJ, 120, 120, 1095, 240},
            {d.ckbISH, "ISH圧縮ファイル解凍対象(.ISH)", d.pnlOption, 120, 2280, 3735, 240},
            {d.ckbISH_LOG, ".LOG", d.pnlISH, 120, 120, 1095, 240},
            {d.ckbCAB, "CAB圧縮ファイル解凍対象(.CAB)", d.pnlOption, 120, 3000, 3735, 240},
            {d.ckbCAB_EXE, ".EXE", d.pnlCAB, 120, 120, 1095, 240},
            {d.ckbTAR, "TAR関係圧縮ファイル解凍対象", d.pnlOption, 120, 3720, 3735, 240},
            {d.ckbTAR_TAR, ".TAR", d.pnlTar, 120, 120, 1095, 255},
            {d.ckbTAR_TARGZ, ".TAR.GZ", d.pnlTar, 1320, 120, 1095, 255},
            {d.ckbTAR_TGZ, ".TGZ", d.pnlTar, 2520, 120, 1095, 255},
            {d.ckbTAR_TARZ, ".TAR.Z", d.pnlTar, 120, 360, 1095, 255},
            {d.ckbTAR_TAZ, ".TAZ", d.pnlTar, 1320, 360, 1095, 255},
            {d.ckbTAR_GZ, ".GZ", d.pnlTar, 2520, 360, 1095, 255},
            {d.ckbTAR_Z, ".Z", d.pnlTar, 120, 600, 1095, 255},
            {d.ckbUCase, "自動作成するフォルダは大文字", d.pnlOption, 3960, 1560, 3615, 240},
        };
        for (const Box &b : boxes) {
            EXPECT_EQ(b.box->text(), QString::fromUtf8(b.caption));
            EXPECT_EQ(b.box->accessibleName(), b.box->text());
            EXPECT_EQ(b.box->parentWidget(), b.panel) << b.caption;
            at(b.box, b.left, b.top, b.width, b.height);
            EXPECT_EQ(b.box->palette().color(QPalette::Window), QColor(0xC0, 0xC0, 0xC0));
            EXPECT_EQ(b.box->palette().color(QPalette::WindowText), QColor(Qt::black));
        }
        // The family rows repeat every 720 twips. A panel starts where its family box ends, at 120
        // + 240 = 360, and with a height of 495 reaches 855, which is 15 twips into the next
        // family box at 840.
        at(d.pnlLZH[0], 120, 360, 3735, 495);
        at(d.pnlZIP, 120, 1080, 3735, 495);
        at(d.pnlARJ, 120, 1800, 3735, 495);
        at(d.pnlISH, 120, 2520, 3735, 495);
        at(d.pnlCAB, 120, 3240, 3735, 495);
        at(d.pnlTar, 120, 3960, 3735, 975);
        EXPECT_EQ(d.lblAshuku->text(), QStringLiteral("圧縮ファイルの解凍後の処理"));
        at(d.lblAshuku, 3960, 120, 3735, 255);
        at(d.pnlAshuku, 3960, 360, 3615, 495);
        const char *actions[] = {"通常", "複写", "移動", "削除"};
        for (int i = 0; i < 4; ++i) {
            EXPECT_EQ(d.obtCopy[i]->text(), QString::fromUtf8(actions[i]));
            EXPECT_EQ(d.obtCopy[i]->accessibleName(), d.obtCopy[i]->text());
            // The buttons start at 120, 960, 1800 and 2640. With a width of 855 and a step of 840,
            // each of the first three reaches 15 twips into its neighbour.
            at(d.obtCopy[i], 120 + 840 * i, 120, 855, 240);
        }
        EXPECT_EQ(d.btnInit->text(), QStringLiteral("初期値"));
        EXPECT_EQ(d.btnCancel->text(), QStringLiteral("ｷｬﾝｾﾙ"));
        EXPECT_EQ(d.btnOk->text(), QStringLiteral("設定"));
        at(d.btnInit, 3960, 4560, 1095, 375);
        at(d.btnCancel, 5280, 4560, 1095, 360);
        at(d.btnOk, 6480, 4560, 1095, 360);
        // QDialog makes push buttons auto-default unless told otherwise, and Enter would then
        // press one from anywhere in the form. Both flags have to be off for Enter to do nothing
        // outside a focused button.
        for (QPushButton *button : {d.btnInit, d.btnCancel, d.btnOk}) {
            EXPECT_FALSE(button->isDefault());
            EXPECT_FALSE(button->autoDefault());
            EXPECT_EQ(button->accessibleName(), button->text());
        }
        // The hidden CAB box is never visible; the others are, the families being checked.
        EXPECT_TRUE(d.ckbCAB_EXE->isHidden());
        for (QCheckBox *box : lzhBoxes(d))
            EXPECT_TRUE(box->isVisible());
        // The user's font, not the design font, on every box.
        for (const Box &b : boxes)
            EXPECT_EQ(b.box->font().pointSize(), 10) << b.caption;
        EXPECT_EQ(d.btnOk->font().family(), QStringLiteral("ＭＳ 明朝"));
        d.btnCancel->click();
    }));
}

// Tab walks the form top to bottom, the left column before the right one.
TEST_F(OptionTest, TabWalksTheFormInItsOrder) {
    startWindow();
    ASSERT_TRUE(open([](frmOption &d) {
        // Three kinds of controls are absent because Tab does not stop at them: the hidden CAB
        // box, the "設定" button, which is disabled until something changes, and the radio buttons
        // that are not selected, since an exclusive group is a single stop.
        const QList<QWidget *> expected = {
            d.ckbLZH, d.ckbLZH_EXE, d.ckbLZH_X, d.ckbLZH_LHA, d.ckbZIP, d.ckbZIP_EXE, d.ckbARJ, d.ckbARJ_EXE,
            d.ckbISH, d.ckbISH_LOG, d.ckbCAB, d.ckbTAR, d.ckbTAR_TAR, d.ckbTAR_TARGZ, d.ckbTAR_TGZ,
            d.ckbTAR_TARZ, d.ckbTAR_TAZ, d.ckbTAR_GZ, d.ckbTAR_Z, d.obtCopy[0], d.ckbUCase,
            // Then the boxes after the six families, down the right column.
            d.ckb7Z, d.ckb7Z_001, d.ckbRAR, d.ckbTAR_TARBZ2, d.ckbTAR_TBZ, d.ckbTAR_TBZ2, d.ckbTAR_TARXZ,
            d.ckbTAR_TXZ, d.ckbTAR_TZST, d.ckbTAR_TARZST, d.ckbTAR_BZ2, d.ckbTAR_XZ, d.ckbTAR_LZMA,
            d.ckbTAR_ZST, d.btnInit, d.btnCancel};
        d.ckbLZH->setFocus();
        QList<QWidget *> walked;
        // The focused widget is noted before Tab is pressed, so the list begins with ckbLZH
        // itself. The last key press moves on from the cancel button, and where it lands is not
        // recorded.
        for (qsizetype i = 0; i < expected.size(); ++i) {
            walked.append(QApplication::focusWidget());
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        }
        EXPECT_EQ(walked, expected);
        d.btnCancel->click();
    }));
}

// 7z, RAR and the newer TAR forms stand in the right column's free room: the
// form keeps its size and every control above keeps its place (the test
// before), none of them overlaps another or leaves the form.
TEST_F(OptionTest, TheFamiliesAfterTheSixStandBelowUCaseOverlappingNothing) {
    startWindow();
    ASSERT_TRUE(open([](frmOption &d) {
        const double tpp = twipsPerPixel(&d);
        struct Box {
            QCheckBox *box;
            const char *caption;
            QWidget *panel;
            double left, top;
        };
        const Box boxes[] = {
            {d.ckb7Z, "7Z圧縮ファイル解凍対象(.7Z)", d.pnlOption, 3960, 1920},
            {d.ckb7Z_001, ".7Z.001", d.pnl7Z, 120, 120},
            {d.ckbRAR, "RAR圧縮ファイル解凍対象(.RAR)", d.pnlOption, 3960, 2640},
            {d.ckbTAR_TARBZ2, ".TAR.BZ2", d.pnlTarMore, 120, 120},
            {d.ckbTAR_TBZ, ".TBZ", d.pnlTarMore, 1320, 120},
            {d.ckbTAR_TBZ2, ".TBZ2", d.pnlTarMore, 2520, 120},
            {d.ckbTAR_TARXZ, ".TAR.XZ", d.pnlTarMore, 120, 360},
            {d.ckbTAR_TXZ, ".TXZ", d.pnlTarMore, 1320, 360},
            {d.ckbTAR_TZST, ".TZST", d.pnlTarMore, 2520, 360},
            {d.ckbTAR_TARZST, ".TAR.ZST", d.pnlTarMore, 120, 600},
            {d.ckbTAR_BZ2, ".BZ2", d.pnlTarMore, 1320, 600},
            {d.ckbTAR_XZ, ".XZ", d.pnlTarMore, 2520, 600},
            {d.ckbTAR_LZMA, ".LZMA", d.pnlTarMore, 120, 840},
            {d.ckbTAR_ZST, ".ZST", d.pnlTarMore, 1320, 840},
        };
        for (const Box &b : boxes) {
            EXPECT_EQ(b.box->text(), QString::fromUtf8(b.caption));
            EXPECT_EQ(b.box->accessibleName(), b.box->text());
            EXPECT_EQ(b.box->parentWidget(), b.panel) << b.caption;
            // Only the corner is compared. The width and height of 1 merely complete the
            // rectangle, so that the corner goes through the same conversion as in the test for
            // the older controls.
            EXPECT_EQ(b.box->geometry().topLeft(),
                      twipsToPixels(TwipsRect{b.left, b.top, 1, 1}, tpp).topLeft())
                << b.caption;
            EXPECT_TRUE(b.box->isVisible()) << b.caption;
            EXPECT_TRUE(b.box->isChecked()) << b.caption; // every one on by default
            // The caption fits its box in the user's font.
            EXPECT_LE(b.box->sizeHint().width(), b.box->width()) << b.caption;
        }
        EXPECT_EQ(d.lblTarMore->text(), QStringLiteral("TAR関係の追加形式"));
        // The new controls stay inside the form's panel and overlap none of the
        // controls above (among themselves they follow the form's rhythm of a
        // box 15 twips into the panel above it).
        const QList<QWidget *> added = {d.ckb7Z, d.pnl7Z, d.ckbRAR, d.lblTarMore, d.pnlTarMore};
        for (QWidget *mine : added) {
            EXPECT_TRUE(d.pnlOption->rect().contains(mine->geometry()))
                << mine->accessibleName().toStdString();
            // Only direct children of pnlOption are taken, because their geometries share one
            // coordinate system; a box inside a panel is measured from that panel and could seem
            // to overlap. Hidden controls cover nothing and are skipped.
            for (QWidget *other : d.pnlOption->findChildren<QWidget *>(Qt::FindDirectChildrenOnly))
                if (!added.contains(other) && !other->isHidden())
                    EXPECT_FALSE(mine->geometry().intersects(other->geometry()))
                        << mine->accessibleName().toStdString() << " / "
                        << other->accessibleName().toStdString();
        }
        // rect() starts at 0, 0 and the boxes are measured from their panel, so contains() can
        // compare the two directly.
        for (QCheckBox *box : d.pnlTarMore->findChildren<QCheckBox *>())
            EXPECT_TRUE(d.pnlTarMore->rect().contains(box->geometry())) << box->text().toStdString();
        d.btnCancel->click();
    }));
}

// The new boxes follow their family box, are stored by "設定" under their
// own keys and set on by "初期値"; 7z and RAR grey without their library.
TEST_F(OptionTest, TheNewBoxesFollowTheirFamiliesAndAreStored) {
    // Set before the window starts, so that the family is already unavailable when the dialog is
    // first opened.
    scriptedLibraries().rar().present = false;
    storeWrite(QStringLiteral("Tar_Tarxz"), QStringLiteral("False"));
    storeWrite(QStringLiteral("7z_001"), QStringLiteral("False"));
    startFilled();
    ASSERT_TRUE(open([](frmOption &d) {
        EXPECT_FALSE(d.ckbTAR_TARXZ->isChecked());
        EXPECT_FALSE(d.ckb7Z_001->isChecked());
        // A missing library disables the box but does not uncheck it, so the stored choice is
        // still there when the library comes back.
        EXPECT_FALSE(d.ckbRAR->isEnabled());
        EXPECT_TRUE(d.ckbRAR->isChecked());
        EXPECT_TRUE(d.ckb7Z->isEnabled());
        // Boxes are shown and hidden on any change of the family box's state, not only on a mouse
        // click, so setChecked() is enough here.
        d.ckbTAR->setChecked(false);
        for (QCheckBox *box : {d.ckbTAR_TARBZ2, d.ckbTAR_LZMA, d.ckbTAR_ZST})
            EXPECT_FALSE(box->isVisible()) << box->text().toStdString();
        d.ckbTAR->setChecked(true);
        EXPECT_TRUE(d.ckbTAR_ZST->isVisible());
        d.ckb7Z->setChecked(false);
        EXPECT_FALSE(d.ckb7Z_001->isVisible());
        EXPECT_TRUE(d.ckbRAR->isVisible()); // RAR has no dependent box
        d.ckb7Z->setChecked(true);
        // The box was on by default, so this click switches it off. Its value has to reach the
        // settings, next to the ".TAR.XZ" value that was loaded as off and not touched.
        QTest::mouseClick(d.ckbTAR_ZST, Qt::LeftButton);
        d.btnOk->click();
    }));
    EXPECT_FALSE(appSettings().extract.tar.zst);
    EXPECT_FALSE(appSettings().extract.tar.tarxz);
    EXPECT_TRUE(window_->ltbKaitouIn->count() == 0); // a change empties the queue
    ASSERT_TRUE(open([](frmOption &d) {
        d.btnInit->click();
        // RAR is in this list although it is greyed: the reset also sets families whose library is
        // missing.
        for (QCheckBox *box : {d.ckb7Z, d.ckb7Z_001, d.ckbRAR, d.ckbTAR_TARXZ, d.ckbTAR_ZST})
            EXPECT_TRUE(box->isChecked()) << box->text().toStdString();
        d.btnOk->click();
    }));
    closeWindow();
    for (const char *key : {"7z", "Rar", "7z_001", "Tar_Tarxz", "Tar_Zst", "Tar_Lzma"})
        EXPECT_EQ(storeValue(QString::fromLatin1(key)), QStringLiteral("True")) << key;
    EXPECT_EQ(storeValue(QStringLiteral("7z_Opt")), QStringLiteral("x"));
}

TEST_F(OptionTest, OpeningAndClosingWithoutAClickChangesNothing) {
    frmMain &w = startFilled();
    // A copy and not a reference; otherwise the comparison at the end would hold the settings
    // against themselves.
    const AppSettings before = appSettings();
    ASSERT_TRUE(open([](frmOption &d) {
        EXPECT_FALSE(d.btnOk->isEnabled());
        EXPECT_FALSE(d.blnChanged);
        // Neither Enter nor Esc is bound to a button.
        QTest::keyClick(&d, Qt::Key_Escape);
        // QDialog normally closes on Esc, so staying visible shows that this form does not pass
        // the key on to that default.
        EXPECT_TRUE(d.isVisible());
        d.ckbUCase->setFocus();
        QTest::keyClick(&d, Qt::Key_Return);
        EXPECT_TRUE(d.isVisible());
        EXPECT_FALSE(d.btnOk->isEnabled());
        d.btnOk->click(); // disabled: nothing
        EXPECT_TRUE(d.isVisible());
        // Enter on a button that has the focus presses it.
        d.btnCancel->setFocus();
        QTest::keyClick(&d, Qt::Key_Return);
        EXPECT_FALSE(d.isVisible());
    }));
    EXPECT_EQ(appSettings().extract.lzh.enabled, before.extract.lzh.enabled);
    // The item put in by startFilled() is still there. Leaving by the cancel button must not empty
    // the queue or the log, which "設定" does after a change.
    EXPECT_EQ(w.ltbKaitouIn->count(), 1);
    EXPECT_EQ(w.lstExec->count(), 1);
    // Hidden, not unloaded.
    EXPECT_NE(w.dialogs().loaded(DialogKind::Option), nullptr);
}

TEST_F(OptionTest, UncheckingLzhHidesItsThreeBoxesAndCheckingShowsThemWithTheirValues) {
    startWindow();
    // Changed in memory after the start, without touching the store. The dialog shows it all the
    // same, because it reads the settings at the moment it is opened.
    appSettings().extract.lzh.x = true;
    ASSERT_TRUE(open([](frmOption &d) {
        EXPECT_TRUE(d.ckbLZH_X->isChecked());
        QTest::mouseClick(d.ckbLZH, Qt::LeftButton);
        EXPECT_TRUE(d.blnChanged);
        EXPECT_TRUE(d.btnOk->isEnabled());
        for (QCheckBox *box : lzhBoxes(d))
            EXPECT_FALSE(box->isVisible());
        QTest::mouseClick(d.ckbLZH, Qt::LeftButton);
        for (QCheckBox *box : lzhBoxes(d))
            EXPECT_TRUE(box->isVisible());
        // Hiding must not reset a box. The three come back as off, on, off, the same values they
        // had before the family was unchecked.
        EXPECT_FALSE(d.ckbLZH_EXE->isChecked());
        EXPECT_TRUE(d.ckbLZH_X->isChecked());
        EXPECT_FALSE(d.ckbLZH_LHA->isChecked());
        d.btnCancel->click();
    }));
}

TEST_F(OptionTest, FamiliesStoredOffOpenWithTheirBoxesHidden) {
    startWindow();
    appSettings().extract.tar.enabled = false;
    appSettings().extract.zip.enabled = false;
    ASSERT_TRUE(open([](frmOption &d) {
        EXPECT_FALSE(d.ckbTAR->isChecked());
        // These boxes start hidden although nobody clicked: filling the dialog has to apply the
        // same rule as a click on the family box.
        for (QCheckBox *box : {d.ckbTAR_TAR, d.ckbTAR_TARGZ, d.ckbTAR_TGZ, d.ckbTAR_TARZ, d.ckbTAR_TAZ,
                               d.ckbTAR_GZ, d.ckbTAR_Z, d.ckbZIP_EXE})
            EXPECT_FALSE(box->isVisible());
        EXPECT_TRUE(d.ckbARJ_EXE->isVisible());
        // The activation's own changes are not the user's.
        EXPECT_FALSE(d.blnChanged);
        EXPECT_FALSE(d.btnOk->isEnabled());
        d.btnCancel->click();
    }));
}

TEST_F(OptionTest, TheHiddenCabBoxIsLoadedResetAndStored) {
    frmMain &w = startWindow();
    appSettings().extract.cab.exe = true;
    ASSERT_TRUE(open([](frmOption &d) {
        EXPECT_TRUE(d.ckbCAB_EXE->isChecked());
        EXPECT_FALSE(d.ckbCAB_EXE->isVisible());
        // CAB differs from the other families with a dependent box: its box is hidden from the
        // start, and neither state of ckbCAB brings it into view.
        QTest::mouseClick(d.ckbCAB, Qt::LeftButton); // unchecking CAB hides nothing
        EXPECT_FALSE(d.ckbCAB->isChecked());
        EXPECT_TRUE(d.btnOk->isEnabled());
        EXPECT_TRUE(d.ckbCAB_EXE->isHidden());
        EXPECT_TRUE(d.pnlCAB->isVisible());
        d.btnOk->click();
    }));
    EXPECT_FALSE(appSettings().extract.cab.enabled);
    EXPECT_TRUE(appSettings().extract.cab.exe); // stored as it was loaded

    ASSERT_TRUE(open([](frmOption &d) {
        // The reset covers the hidden box too. After it, "設定" replaces the stored True with False,
        // even though the user never sees that box.
        d.btnInit->click();
        EXPECT_FALSE(d.ckbCAB_EXE->isChecked());
        EXPECT_TRUE(d.ckbCAB_EXE->isHidden());
        d.btnOk->click();
    }));
    EXPECT_FALSE(appSettings().extract.cab.exe);
    closeWindow();
    EXPECT_EQ(storeValue(QStringLiteral("Cab_Exe")), QStringLiteral("False"));
    (void)w;
}

TEST_F(OptionTest, ABoxClickedTwiceIsStillAChangeThatEmptiesTheQueueAndTheLog) {
    frmMain &w = startFilled();
    // Taken by value before the clicks, so the comparison at the end can show that ISH's ".LOG"
    // setting is back where it began.
    const ExtractSettings before = appSettings().extract;
    ASSERT_TRUE(open([](frmOption &d) {
        // Two clicks restore the original state, but the dialog notes that something was clicked
        // and does not compare values. "設定" is therefore enabled and clears both lists.
        QTest::mouseClick(d.ckbISH_LOG, Qt::LeftButton);
        QTest::mouseClick(d.ckbISH_LOG, Qt::LeftButton);
        EXPECT_TRUE(d.btnOk->isEnabled());
        d.btnOk->click();
        EXPECT_FALSE(d.isVisible());
    }));
    EXPECT_EQ(w.ltbKaitouIn->count(), 0);
    EXPECT_EQ(w.lstExec->count(), 0);
    // An empty queue leaves nothing to run, so the buttons that RunButton_Check() governs have to
    // be disabled again by the clearing itself.
    for (QPushButton *button : w.btnTrivo)
        EXPECT_FALSE(button->isEnabled());
    EXPECT_EQ(appSettings().extract.ish.log, before.ish.log);
}

TEST_F(OptionTest, OkRebuildsTheFilePattern) {
    frmMain &w = startWindow();
    // The pattern depends on which libraries are available, so Pattern_Make() has to follow this
    // call before the pattern is read.
    allFamiliesAvailable();
    w.Pattern_Make();
    // Makes sure the entry is there to begin with; otherwise its absence after the click would
    // prove nothing.
    ASSERT_TRUE(w.flbFileIn->pattern().contains(QStringLiteral("*.ZIP")));
    ASSERT_TRUE(open([](frmOption &d) {
        QTest::mouseClick(d.ckbZIP, Qt::LeftButton);
        // ".LHA" is off by default, so this click adds a pattern while the one before removes the
        // ZIP entry. One "設定" has to carry both directions.
        QTest::mouseClick(d.ckbLZH_LHA, Qt::LeftButton);
        d.btnOk->click();
    }));
    EXPECT_FALSE(appSettings().extract.zip.enabled);
    EXPECT_FALSE(w.flbFileIn->pattern().contains(QStringLiteral("*.ZIP")));
    EXPECT_TRUE(w.flbFileIn->pattern().contains(QStringLiteral("*.LHA")));
}

TEST_F(OptionTest, ResetThenCancelChangesNothingAndTheNextOpeningShowsTheStoredValues) {
    frmMain &w = startFilled();
    // A reference, so the checks after the dialog see the settings as they are then and not as
    // they were here.
    ExtractSettings &x = appSettings().extract;
    // These four values are the opposite of what "初期値" sets. A reset that leaked through in spite
    // of the cancel would show in the checks below.
    x.lzh.exe = true;
    x.tar.gz = false;
    x.postAction = PostMove;
    x.upperCaseFolders = false;
    ASSERT_TRUE(open([](frmOption &d) {
        d.btnInit->click();
        EXPECT_TRUE(d.btnOk->isEnabled());
        EXPECT_FALSE(d.ckbLZH_EXE->isChecked());
        EXPECT_TRUE(d.ckbTAR_GZ->isChecked());
        EXPECT_TRUE(d.obtCopy[0]->isChecked());
        d.btnCancel->click();
    }));
    EXPECT_TRUE(x.lzh.exe);
    EXPECT_FALSE(x.tar.gz);
    EXPECT_EQ(x.postAction, PostMove);
    EXPECT_EQ(w.ltbKaitouIn->count(), 1);
    ASSERT_TRUE(open([](frmOption &d) {
        EXPECT_TRUE(d.ckbLZH_EXE->isChecked());
        EXPECT_FALSE(d.ckbTAR_GZ->isChecked());
        // PostMove belongs to the button at index 2, 移動. The boxes are filled again at this
        // opening, so the abandoned reset has left no trace in the hidden dialog.
        EXPECT_TRUE(d.obtCopy[2]->isChecked());
        EXPECT_FALSE(d.ckbUCase->isChecked());
        // Filling the boxes changes their state as well, but it must not count as a change made by
        // the user.
        EXPECT_FALSE(d.btnOk->isEnabled());
        d.btnCancel->click();
    }));
}

TEST_F(OptionTest, ResetThenOkStoresTheDefaultsAndKeepsTheOptionTexts) {
    storeWrite(QStringLiteral("Lzh_Opt"), QStringLiteral("x -a"));
    storeWrite(QStringLiteral("Cab_Exe"), QStringLiteral("True"));
    storeWrite(QStringLiteral("Zip"), QStringLiteral("False"));
    storeWrite(QStringLiteral("Lzh_X"), QStringLiteral("True"));
    // The number is the index of the radio button, so 3 opens with 削除 selected, and the reset
    // brings it back to 0.
    storeWrite(QStringLiteral("File"), QStringLiteral("3"));
    storeWrite(QStringLiteral("UCase"), QStringLiteral("False"));
    storeWrite(QStringLiteral("Tar_Z"), QStringLiteral("False"));
    startFilled();
    ASSERT_TRUE(open([](frmOption &d) {
        EXPECT_TRUE(d.obtCopy[3]->isChecked());
        d.btnInit->click();
        d.btnOk->click();
    }));
    closeWindow();
    // Besides the boxes the table holds two option texts. "Lzh_Opt" keeps the "x -a" written
    // above, because the reset does not touch texts, and "Zip_Opt" has its default, since nothing
    // was written for it.
    const std::pair<const char *, const char *> stored[] = {
        {"Lzh", "True"},      {"Zip", "True"},      {"Ish", "True"},      {"Arj", "True"},
        {"Tar", "True"},      {"Cab", "True"},      {"Lzh_Exe", "False"}, {"Zip_Exe", "False"},
        {"Arj_Exe", "False"}, {"Cab_Exe", "False"}, {"Lzh_X", "False"},   {"Lzh_Lha", "False"},
        {"Ish_Log", "False"}, {"File", "0"},        {"Tar_Tar", "True"},  {"Tar_Targz", "True"},
        {"Tar_Tgz", "True"},  {"Tar_Tarz", "True"}, {"Tar_Taz", "True"},  {"Tar_Gz", "True"},
        {"Tar_Z", "True"},    {"UCase", "True"},    {"Lzh_Opt", "x -a"},  {"Zip_Opt", "-x"},
    };
    for (auto [key, value] : stored)
        EXPECT_EQ(storeValue(QString::fromLatin1(key)), QString::fromLatin1(value)) << key;
}

TEST_F(OptionTest, AFamilyWithoutItsLibraryIsGreyedWithItsValues) {
    ScriptedArchivers &libs = scriptedLibraries();
    // The two families fail in different ways, LZH by not being found and TAR by being found
    // without being usable. Both have to end as not available, which the two ASSERT lines confirm
    // before the dialog is opened.
    libs.lzh().present = false;
    libs.tar().bindable = false; // found but cannot be bound
    storeWrite(QStringLiteral("Lzh_X"), QStringLiteral("True"));
    storeWrite(QStringLiteral("Tar_Gz"), QStringLiteral("False"));
    startWindow();
    ASSERT_FALSE(appSettings().extract.lzh.available);
    ASSERT_FALSE(appSettings().extract.tar.available);
    ASSERT_TRUE(open([](frmOption &d) {
        for (QCheckBox *box :
             {d.ckbLZH, d.ckbLZH_EXE, d.ckbLZH_X, d.ckbLZH_LHA, d.ckbTAR, d.ckbTAR_GZ, d.ckbTAR_Z})
            EXPECT_FALSE(box->isEnabled()) << box->text().toStdString();
        // Being unavailable affects only whether a box can be used. Its check mark still shows the
        // stored value, and a dependent box stays visible as long as its family is checked.
        EXPECT_TRUE(d.ckbLZH->isChecked());
        EXPECT_TRUE(d.ckbLZH_X->isChecked());
        EXPECT_FALSE(d.ckbTAR_GZ->isChecked());
        EXPECT_TRUE(d.ckbLZH_X->isVisible());
        // Greyed, yet legible on the form's grey.
        for (QCheckBox *box : {d.ckbLZH, d.ckbLZH_X, d.ckbTAR, d.ckbTAR_GZ}) {
            EXPECT_FALSE(box->text().isEmpty());
            EXPECT_GE(drawnTextContrast(box), 3.0) << box->text().toStdString();
            // The second bound keeps the difference visible: a greyed caption has to be fainter
            // than that of an enabled box on the same background.
            EXPECT_LT(drawnTextContrast(box), drawnTextContrast(d.ckbZIP)) << box->text().toStdString();
        }
        for (QCheckBox *box : {d.ckbZIP, d.ckbZIP_EXE, d.ckbISH, d.ckbISH_LOG, d.ckbARJ, d.ckbCAB})
            EXPECT_TRUE(box->isEnabled()) << box->text().toStdString();
        // "初期値" checks the unavailable families too; they stay disabled.
        d.btnInit->click();
        // "Tar_Gz" was stored as off, so the check mark can only come from the reset.
        EXPECT_TRUE(d.ckbTAR_GZ->isChecked());
        EXPECT_FALSE(d.ckbTAR_GZ->isEnabled());
        d.btnCancel->click();
    }));
}

TEST_F(OptionTest, WithEveryLibraryMissingOnlyTheFamilyBoxesAreDisabled) {
    ScriptedArchivers &libs = scriptedLibraries();
    for (ArchiverFamily family : kAllFamilies)
        libs.library(family).present = false;
    startWindow();
    ASSERT_TRUE(open([](frmOption &d) {
        // findChildren() searches all levels, so boxes inside the panels are covered, and a box
        // added to the form later is checked without being listed here.
        for (QCheckBox *box : d.findChildren<QCheckBox *>()) {
            // ckbUCase depends on no library and is checked separately below. The hidden CAB box
            // is left out of this test.
            if (box == d.ckbUCase || box == d.ckbCAB_EXE)
                continue;
            EXPECT_FALSE(box->isEnabled()) << box->text().toStdString();
        }
        EXPECT_TRUE(d.ckbUCase->isEnabled());
        for (QRadioButton *button : d.obtCopy)
            EXPECT_TRUE(button->isEnabled());
        // The settings that need no library can still be changed and stored with every family
        // greyed. Index 1 is 複写, which is stored as PostCopy.
        QTest::mouseClick(d.obtCopy[1], Qt::LeftButton);
        QTest::mouseClick(d.ckbUCase, Qt::LeftButton);
        d.btnOk->click();
    }));
    EXPECT_EQ(appSettings().extract.postAction, PostCopy);
    EXPECT_FALSE(appSettings().extract.upperCaseFolders);
}

TEST_F(OptionTest, APostActionOutsideTheFourSelectsNoneAndOkKeepsIt) {
    startWindow();
    // The buttons stand for 0 to 3, so 7 matches none of them and the group opens with nothing
    // selected.
    appSettings().extract.postAction = 7;
    ASSERT_TRUE(open([](frmOption &d) {
        for (QRadioButton *button : d.obtCopy)
            EXPECT_FALSE(button->isChecked());
        // Any change would do; it is needed because "設定" stays disabled without one.
        QTest::mouseClick(d.ckbUCase, Qt::LeftButton);
        d.btnOk->click();
    }));
    // With no button selected there is no new value to store, so the 7 has to stay and must not
    // turn into 0.
    EXPECT_EQ(appSettings().extract.postAction, 7);
    // Choosing one still works after none was selected.
    ASSERT_TRUE(open([](frmOption &d) {
        QTest::mouseClick(d.obtCopy[3], Qt::LeftButton);
        EXPECT_TRUE(d.obtCopy[3]->isChecked());
        d.btnOk->click();
    }));
    EXPECT_EQ(appSettings().extract.postAction, PostDelete);
}

TEST_F(OptionTest, CloseBoxUnloadsAndTheNextOpeningIsWhereItWas) {
    frmMain &w = startWindow();
    QPoint place;
    ASSERT_TRUE(open([&](frmOption &d) {
        EXPECT_EQ(d.frameGeometry().topLeft(),
                  QPoint(twipsToPixels(100, twipsPerPixel(&d)), twipsToPixels(100, twipsPerPixel(&d))));
        d.move(90, 60);
        // Lets the move take effect before the frame is read, since the position taken here is the
        // one expected in the store and at the next opening.
        QApplication::processEvents();
        place = d.frameGeometry().topLeft();
        QTest::mouseClick(d.ckbZIP, Qt::LeftButton); // dropped by the close box
        // Unlike the cancel button, which hides the dialog and keeps it loaded, closing unloads
        // it. The ZIP click is lost and the place is written on the way out.
        d.close();
    }));
    EXPECT_EQ(w.dialogs().loaded(DialogKind::Option), nullptr);
    EXPECT_TRUE(appSettings().extract.zip.enabled);
    // Taken from the main window because the dialog no longer exists at this point.
    const double tpp = twipsPerPixel(&w);
    EXPECT_EQ(storeValue(QStringLiteral("Option_Left")), QString::number(pixelsToTwips(place.x(), tpp)));
    EXPECT_EQ(storeValue(QStringLiteral("Option_Top")), QString::number(pixelsToTwips(place.y(), tpp)));
    // The dialog is built anew here, so a matching position has to come from the stored place and
    // not from a window that was merely hidden.
    ASSERT_TRUE(open([&](frmOption &d) {
        EXPECT_EQ(d.frameGeometry().topLeft(), place);
        d.btnCancel->click();
    }));
}

} // namespace
} // namespace pelimoor::testing
