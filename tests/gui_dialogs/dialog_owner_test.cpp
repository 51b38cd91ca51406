// The main window's dialog owner: the menu entries of the dialogs outside and
// during a batch run, and the unloading of every dialog at shut-down and Exit.
#include "dialogs/frmAbout.h"
#include "dialogs/frmOption.h"
#include "engine/app_settings.h"
#include "tests/gui_batch/batch_window_fixture.h"
#include "tests/gui_dialogs/dialog_driver.h"
#include "tests/support/window_fixture.h"

#include <QMenu>
#include <QTest>

namespace pelimoor::testing {
namespace {

using DialogOwnerTest = WindowTest;

// Checks how the main window looks after its dialogs: they stay loaded while hidden, store their
// places when unloaded, and cannot be opened during a batch run. The tests open dialogs from the
// menu, then compare the owner's loaded() pointers and the store before and after a shut-down,
// Exit or a run. The order compared here is a shared constant, so changing it affects whatever
// walks through it.
TEST_F(DialogOwnerTest, DialogsUnloadInOneOrderAtAFontChangeAndAtShutDown) {
    EXPECT_EQ(kDialogUnloadOrder, (std::array<DialogKind, 4>{DialogKind::Default, DialogKind::Option,
                                                             DialogKind::About, DialogKind::Mkdir}));
}

TEST_F(DialogOwnerTest, ShutDownUnloadsTheHiddenDialogsWhichStoreTheirPlaces) {
    frmMain &w = startWindow();
    ASSERT_TRUE(whileShown<frmOption>(w.mnuOption, [](frmOption &d) {
        d.move(40, 30);
        d.btnCancel->click();
    }));
    ASSERT_TRUE(whileShown<frmAbout>(w.mnuAbout, [](frmAbout &d) {
        d.move(60, 50);
        d.btnOK->click();
    }));
    // Hiding a dialog stores nothing. These two checks make sure that the values found later come
    // from the shut-down.
    EXPECT_FALSE(storeHas(QStringLiteral("Option_Left")));
    EXPECT_FALSE(storeHas(QStringLiteral("About_Left")));
    // Taken while the window is still there, because the scale is needed after closeWindow().
    const double tpp = twipsPerPixel(&w);
    closeWindow();
    // The place is stored in twips, so at 15 twips per pixel the 40 pixels of the move are stored
    // as 600.
    EXPECT_EQ(storeValue(QStringLiteral("Option_Left")), QString::number(pixelsToTwips(40, tpp)));
    EXPECT_EQ(storeValue(QStringLiteral("Option_Top")), QString::number(pixelsToTwips(30, tpp)));
    EXPECT_EQ(storeValue(QStringLiteral("About_Left")), QString::number(pixelsToTwips(60, tpp)));
    EXPECT_EQ(storeValue(QStringLiteral("About_Top")), QString::number(pixelsToTwips(50, tpp)));
    // Never opened: nothing stored.
    EXPECT_FALSE(storeHas(QStringLiteral("Default_Left")));
    EXPECT_FALSE(storeHas(QStringLiteral("Mkdir_Left")));
}

TEST_F(DialogOwnerTest, ExitUnloadsTheDialogsBeforeTheShutDown) {
    frmMain &w = startWindow();
    ASSERT_TRUE(whileShown<frmOption>(w.mnuOption, [](frmOption &d) { d.btnCancel->click(); }));
    // Cancel has only hidden the dialog. Without this check, finding it gone after Exit would
    // prove nothing.
    ASSERT_NE(w.dialogs().loaded(DialogKind::Option), nullptr);
    w.mnuExit->trigger();
    QApplication::processEvents();
    // Checked without closeWindow(), so it is Exit itself that unloads the dialog and stores both
    // its place and the main window's.
    EXPECT_EQ(w.dialogs().loaded(DialogKind::Option), nullptr);
    EXPECT_TRUE(storeHas(QStringLiteral("Option_Left")));
    EXPECT_TRUE(storeHas(QStringLiteral("Main_Left")));
}

TEST_F(DialogOwnerTest, NoDialogOpensDuringARunAndTheEntriesComeBackAsTheyWere) {
    ScriptedArchivers &libs = scriptedLibraries();
    const QString in = makeFolder(QStringLiteral("in"));
    const QString out = makeFolder(QStringLiteral("out"));
    makeFiles(in, {QStringLiteral("a.lzh")});
    frmMain &w = startWindow();
    ASSERT_TRUE(w.dlbDirOut->setPath(out));
    w.ltbKaitouIn->addItem(in + QStringLiteral("/a.lzh"));
    // The list was filled from code, so the run buttons are brought up to date by hand before one
    // of them is clicked.
    w.RunButton_Check();

    LibraryGate gate;
    // Extraction stops inside the scripted library until the gate lets it go on, which keeps the
    // run in progress while the menu is examined.
    libs.lzh().onExtract = [&gate](const QByteArray &) { gate.enterAndWait(); };
    // Results are collected here while the run is held and judged after it has ended.
    bool lockedEntries = false;
    QWidget *opened = nullptr;
    gate.whenHeld([&] {
        lockedEntries = !w.mnuOption->isEnabled() && !w.mnuAbout->isEnabled() && !w.mnuDefault->isEnabled() &&
                        !w.mnuMkdir->isEnabled() && !w.mnuFont->isEnabled();
        // Triggering a disabled QAction does nothing, so no modal window may appear and no dialog
        // may be loaded, not even a hidden one.
        w.mnuOption->trigger();
        w.mnuAbout->trigger();
        QApplication::processEvents();
        opened = QApplication::activeModalWidget();
    });
    QTest::mouseClick(w.btnTrivo[1], Qt::LeftButton);
    // This must come first: had the gate never been reached, opened would still be null and its
    // check would pass without having tested anything.
    ASSERT_TRUE(gate.heldSeen);
    EXPECT_TRUE(lockedEntries);
    EXPECT_EQ(opened, nullptr);
    EXPECT_EQ(w.dialogs().loaded(DialogKind::Option), nullptr);
    EXPECT_EQ(w.dialogs().loaded(DialogKind::About), nullptr);

    // After the run every entry is as outside a run: a dialog that is not
    // part of the program keeps its entry disabled.
    EXPECT_TRUE(w.mnuOption->isEnabled());
    EXPECT_TRUE(w.mnuAbout->isEnabled());
    EXPECT_TRUE(w.mnuDefault->isEnabled());
    EXPECT_TRUE(w.mnuMkdir->isEnabled());
    EXPECT_TRUE(w.mnuFont->isEnabled());
    for (QAction *entry : {w.mnuExit, w.mnuHelp, w.mnuLog->menuAction()})
        EXPECT_TRUE(entry->isEnabled());
    // An enabled entry alone is not enough; a dialog must really open again after the run.
    EXPECT_TRUE(whileShown<frmAbout>(w.mnuAbout, [](frmAbout &d) { d.btnOK->click(); }));
}

} // namespace
} // namespace pelimoor::testing
