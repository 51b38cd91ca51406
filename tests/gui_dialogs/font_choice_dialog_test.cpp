// The font choice through the main window's "Fon(&t)" command.
#include "controls/font_dialog.h"
#include "dialog_driver.h"
#include "dialogs/font_choice.h"
#include "dialogs/frmDefault.h"
#include "dialogs/frmMkdir.h"
#include "tests/support/window_fixture.h"

#include <QFontDatabase>
#include <QLineEdit>
#include <QListWidget>
#include <QProcess>

namespace pelimoor::testing {
namespace {

// Drives the font dialog through the main window's menu and checks what a choice does to the
// settings, the store and the folder dialogs that are already loaded. choose() opens the dialog,
// runs the test's lambda inside it and returns once the dialog is gone, so settings and recorded
// messages are checked after it. Tests that ask whether loaded forms survive a choice call
// loadDialogs() first. Where a message box is expected, the answerer is created before the dialog
// opens, because the box appears while the menu command is still waiting.
class FontChoiceDialog : public WindowTest {
  protected:
    // Opens and hides both folder dialogs, so that they are loaded.
    void loadDialogs(frmMain &w) {
        // Cancel hides a folder dialog but leaves it loaded, and that is the state a font change
        // has to deal with. Without this step loaded() would have no form to return.
        EXPECT_TRUE(whileShown<frmDefault>(w.mnuDefault, [](frmDefault &d) { d.btnCancel->click(); }));
        EXPECT_TRUE(whileShown<frmMkdir>(w.mnuMkdir, [](frmMkdir &d) { d.btnCancel->click(); }));
    }
    void choose(frmMain &w, const std::function<void(FontDialog &)> &action) {
        EXPECT_TRUE(whileShown<FontDialog>(w.mnuFont, action));
    }
};

// The family names fc-list gives for the faces of one format.
static QStringList familiesOfFormat(const char *format) {
    QProcess list;
    // The pattern reads, for example, ":fontformat=TrueType", and the second argument limits the
    // output to the family names.
    list.start(QStringLiteral("fc-list"),
               {QStringLiteral(":fontformat=") + QLatin1String(format), QStringLiteral("family")});
    // A tool that cannot be started, or that needs more than 20 seconds, gives an empty list. For
    // "Type 1" the loop using it then has nothing to compare and passes.
    if (!list.waitForFinished(20000))
        return {};
    QStringList names;
    // One line can hold several names of the same family separated by commas, such as a Japanese
    // and a Latin one. They become separate entries, so contains() finds the family under either
    // name.
    for (const QString &line :
         QString::fromUtf8(list.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts))
        names.append(line.split(u','));
    return names;
}

TEST_F(FontChoiceDialog, TheDialogIsPresetAndOffersOnlyScalableFacesAndSizesEightToTen) {
    frmMain &w = startWindow();
    ASSERT_TRUE(w.mnuFont->isEnabled());
    choose(w, [](FontDialog &f) {
        EXPECT_EQ(f.windowTitle(), QStringLiteral("フォント"));
        EXPECT_EQ(f.txtFace->text(), QStringLiteral("ＭＳ 明朝"));
        // Has to come before currentItem() is dereferenced. A failing ASSERT leaves only this
        // lambda; whileShown() then hides the dialog and the menu command can still return.
        ASSERT_NE(f.lstFace->currentItem(), nullptr);
        EXPECT_EQ(f.lstFace->currentItem()->text(), QStringLiteral("ＭＳ 明朝"));
        EXPECT_EQ(f.txtSize->text(), QStringLiteral("10"));
        EXPECT_EQ(f.txtStyle->text(), QStringLiteral("標準"));
        QStringList sizes, styles;
        for (int i = 0; i < f.lstSize->count(); ++i)
            sizes.append(f.lstSize->item(i)->text());
        for (int i = 0; i < f.lstStyle->count(); ++i)
            styles.append(f.lstStyle->item(i)->text());
        EXPECT_EQ(sizes, (QStringList{"8", "9", "10"}));
        EXPECT_EQ(styles, (QStringList{"標準", "斜体", "太字", "太字 斜体"}));
        const QStringList faces = f.faces();
        for (const char *face : {"ＭＳ 明朝", "ＭＳ Ｐ明朝", "ＭＳ ゴシック", "ＭＳ Ｐゴシック", "IPAMincho"})
            EXPECT_TRUE(faces.contains(QString::fromUtf8(face))) << face;
        // A face passes by its full-width prefix alone, or else by being smoothly scalable in Qt's
        // font database.
        for (const QString &face : faces)
            EXPECT_TRUE(face.startsWith(QStringLiteral("ＭＳ")) || QFontDatabase::isSmoothlyScalable(face))
                << face.toStdString();
        // TrueType and OpenType faces only: no alias, no face that the font
        // configuration has in Type 1 only (fc-list, as a user would ask it).
        for (const char *alias : {"Monospace", "Sans Serif", "Serif"})
            EXPECT_FALSE(faces.contains(QString::fromLatin1(alias))) << alias;
        for (const QString &typeOne : familiesOfFormat("Type 1")) {
            // A family that also exists as TrueType or CFF may be offered, so only names found in
            // Type 1 alone are compared. Qt can add the foundry in brackets, and section() cuts it
            // off: "Some Face [Foundry]" is compared as "Some Face".
            if (!familiesOfFormat("TrueType").contains(typeOne) && !familiesOfFormat("CFF").contains(typeOne))
                for (const QString &face : faces)
                    EXPECT_NE(face.section(QStringLiteral(" ["), 0, 0), typeOne);
        }
        for (QWidget *control : QList<QWidget *>{f.txtFace, f.lstFace, f.txtStyle, f.lstStyle, f.txtSize,
                                                 f.lstSize, f.lblSample})
            EXPECT_FALSE(control->accessibleName().isEmpty()) << control->metaObject()->className();
        EXPECT_EQ(f.btnOk->text(), QStringLiteral("OK"));
        EXPECT_EQ(f.btnCancel->text(), QStringLiteral("キャンセル"));
        f.btnCancel->click();
    });
}

TEST_F(FontChoiceDialog, CancelOrOkWithoutAChangeDoNothing) {
    frmMain &w = startWindow();
    loadDialogs(w);
    DialogForm *defaultForm = w.dialogs().loaded(DialogKind::Default);
    ASSERT_NE(defaultForm, nullptr);
    MessageBoxAnswerer answerer(QMessageBox::Ok);
    choose(w, [](FontDialog &f) {
        f.lstStyle->setCurrentRow(2); // bold, then cancelled
        f.btnCancel->click();
    });
    // OK on the preset values has to be recognised as no change: no message appears, and the
    // loaded form is still the same object, not a rebuilt one.
    choose(w, [](FontDialog &f) { f.btnOk->click(); });
    EXPECT_TRUE(answerer.seen().isEmpty());
    EXPECT_EQ(w.dialogs().loaded(DialogKind::Default), defaultForm);
    EXPECT_NE(w.dialogs().loaded(DialogKind::Mkdir), nullptr);
    EXPECT_FALSE(appSettings().fontBold);
    // A form writes its place when it is discarded, so the absent key is a second sign that the
    // Default dialog stayed loaded.
    EXPECT_FALSE(storeHas(QStringLiteral("Default_Left")));
}

TEST_F(FontChoiceDialog, BoldIsStoredTheDialogsAreDiscardedAndTheNextOpeningIsBold) {
    frmMain &w = startWindow();
    loadDialogs(w);
    // Copied before the choice, to be compared with the running window's font afterwards.
    const QFont mainFont = w.lstExec->font();
    MessageBoxAnswerer answerer(QMessageBox::Ok);
    choose(w, [](FontDialog &f) {
        // Rows count from 0 in the order 標準, 斜体, 太字, 太字 斜体, so row 2 is bold without italic.
        f.lstStyle->setCurrentRow(2);
        EXPECT_EQ(f.txtStyle->text(), QStringLiteral("太字"));
        EXPECT_TRUE(f.lblSample->font().bold());
        f.btnOk->click();
    });
    EXPECT_TRUE(appSettings().fontBold);
    EXPECT_EQ(appSettings().fontName, QStringLiteral("ＭＳ 明朝"));
    EXPECT_EQ(appSettings().fontSize, 10);
    ASSERT_EQ(answerer.seen().size(), 1);
    EXPECT_EQ(answerer.seen()[0].text, QStringLiteral("メインフォームのフォントは次回より変更します。"));
    EXPECT_EQ(answerer.seen()[0].caption, QStringLiteral("Pelimoor"));
    // Null means the form was unloaded, not restyled. The next menu command has to build it again,
    // and that is how it comes up in the new font.
    for (DialogKind kind : kDialogUnloadOrder)
        EXPECT_EQ(w.dialogs().loaded(kind), nullptr);
    // Each discarded dialog stored its place on the way out.
    for (const char *key : {"Default_Left", "Default_Top", "Default_Width", "Default_Height", "Mkdir_Left",
                            "Mkdir_Top", "Mkdir_Width"})
        EXPECT_TRUE(storeHas(QString::fromLatin1(key))) << key;
    // The dialogs open in the new font; the main window keeps its own.
    EXPECT_TRUE(whileShown<frmDefault>(w.mnuDefault, [](frmDefault &d) {
        EXPECT_TRUE(d.font().bold());
        EXPECT_TRUE(d.dlbDirIn->font().bold());
        EXPECT_TRUE(d.btnOk->font().bold());
        d.btnCancel->click();
    }));
    EXPECT_TRUE(whileShown<frmMkdir>(w.mnuMkdir, [](frmMkdir &d) {
        EXPECT_TRUE(d.tbxMkdir->font().bold());
        EXPECT_TRUE(d.lblMkdirGen->font().bold());
        d.btnCancel->click();
    }));
    EXPECT_EQ(w.lstExec->font(), mainFont);
    // And the main window takes it at the next start.
    closeWindow();
    EXPECT_EQ(storeValue(QStringLiteral("Font_Bold")), QStringLiteral("True"));
    frmMain &next = startWindow();
    EXPECT_TRUE(next.lstExec->font().bold());
}

TEST_F(FontChoiceDialog, TypedHalfSizesAreChangesRoundedToEven) {
    // Halves go to the even neighbour: 9.5 becomes 10 and 8.5 becomes 8, where rounding halves up
    // would give 9. The last entry is a full-width digit, which is read like a plain 9.
    const std::pair<const char *, int16_t> sizes[] = {{"9.5", 10}, {"8.5", 8}, {"９", 9}};
    for (auto [typed, stored] : sizes) {
        frmMain &w = startWindow();
        // Made anew in each pass, so seen() counts the messages for one size only. In the first
        // pass 9.5 ends as 10, the default size, and a message still appears: the size is compared
        // as typed, before rounding.
        MessageBoxAnswerer answerer(QMessageBox::Ok);
        // The init-capture is needed because C++17 does not let a lambda capture a structured
        // binding by its plain name.
        choose(w, [typed = typed](FontDialog &f) {
            f.txtSize->setText(QString::fromUtf8(typed));
            f.btnOk->click();
        });
        EXPECT_EQ(appSettings().fontSize, stored) << typed;
        EXPECT_EQ(answerer.seen().size(), 1) << typed << " counts as a change";
    }
}

TEST_F(FontChoiceDialog, SizesOutsideTheRangeAndUnknownFacesAreRefusedInTheDialog) {
    frmMain &w = startWindow();
    MessageBoxAnswerer answerer(QMessageBox::Ok);
    choose(w, [](FontDialog &f) {
        // 7.5 would round to 8 and be in range, yet it is refused, so the range applies to the
        // typed value and not to the rounded one.
        for (const char *size : {"11", "7.5", "abc", ""}) {
            f.txtSize->setText(QString::fromUtf8(size));
            f.btnOk->click();
            EXPECT_TRUE(f.isVisible()) << size;
        }
        // With a valid size in place, the face is the only thing left to refuse.
        f.txtSize->setText(QStringLiteral("9"));
        f.txtFace->setText(QStringLiteral("No Such Face Pelimoor"));
        f.btnOk->click();
        EXPECT_TRUE(f.isVisible());
        f.btnCancel->click();
    });
    // Four sizes and one face give five messages in the order they were typed: index 0 belongs to
    // "11", 2 to "abc" and 4 to the unknown face.
    ASSERT_EQ(answerer.seen().size(), 5);
    EXPECT_EQ(answerer.seen()[0].text, QStringLiteral("サイズは 8 から 10 ポイントの間で指定してください。"));
    EXPECT_EQ(answerer.seen()[2].text, QStringLiteral("サイズには数値を指定してください。"));
    EXPECT_TRUE(answerer.seen()[4].text.startsWith(QStringLiteral("このフォント名のフォントはありません。")));
    EXPECT_EQ(appSettings().fontSize, 10);
    EXPECT_EQ(appSettings().fontName, QStringLiteral("ＭＳ 明朝"));
}

TEST_F(FontChoiceDialog, AStoredFaceThatIsGoneAndAStoredSizeOutOfRange) {
    // Both values have to be in the store before startWindow(), so that the window starts with
    // them.
    storeWrite(QStringLiteral("Font_Name"), QStringLiteral("Gone Face Pelimoor"));
    storeWrite(QStringLiteral("Font_Size"), QStringLiteral("72"));
    frmMain &w = startWindow();
    // 72 lies above the range of 8 to 10, so the window is drawn at 10. Only the applied font is
    // limited: the dialog below still shows the stored 72.
    EXPECT_EQ(w.lstExec->font().pointSize(), 10) << "the nearest size offered";
    MessageBoxAnswerer answerer(QMessageBox::Ok);
    choose(w, [](FontDialog &f) {
        EXPECT_EQ(f.txtFace->text(), QStringLiteral("Gone Face Pelimoor"));
        EXPECT_EQ(f.txtSize->text(), QStringLiteral("72"));
        f.btnCancel->click();
    });
    EXPECT_TRUE(answerer.seen().isEmpty());
    choose(w, [](FontDialog &f) {
        f.txtFace->setText(QStringLiteral("ＭＳ ゴシック"));
        f.txtSize->setText(QStringLiteral("9"));
        f.btnOk->click();
    });
    EXPECT_EQ(appSettings().fontName, QStringLiteral("ＭＳ ゴシック"));
    EXPECT_EQ(appSettings().fontSize, 9);
}

} // namespace
} // namespace pelimoor::testing
