// Start-up, "/U", shut-down and restart, the command line, Exit and Help.
#include "controls/help_window.h"
#include "engine/app_settings.h"
#include "engine/path_rules.h"
#include "mainwin/command_line_join.h"
#include "tests/support/window_fixture.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFontDatabase>
#include <QMenu>
#include <QMenuBar>
#include <QTextBrowser>

namespace pelimoor::testing {
namespace {

using StartupTest = WindowTest;

// With an empty store everything the window shows comes from the defaults, and closing it must
// write them all out. The test therefore covers both halves of the round trip: the state after
// loading, then the keys after shut-down.
TEST_F(StartupTest, FirstStartOnAnEmptyStore) {
    frmMain &w = startWindow();
    EXPECT_TRUE(w.isVisible());
    EXPECT_EQ(w.windowTitle(), QStringLiteral("Pelimoor for Win32"));
    // Left 100, top 100, 6400 x 6400 twips, normal state.
    const double tpp = twipsPerPixel(&w);
    // The stored size is that of the whole frame, not of the client area. Twips are converted by
    // the screen's resolution: at 15 twips a pixel, 6400 twips come to about 427 pixels.
    EXPECT_EQ(w.frameGeometry(), QRect(twipsToPixels(100, tpp), twipsToPixels(100, tpp),
                                       twipsToPixels(6400, tpp), twipsToPixels(6400, tpp)));
    EXPECT_EQ(w.windowState(), Qt::WindowNoState);
    // Both panes on the current directory.
    EXPECT_EQ(w.dlbDirIn->path(), home_);
    EXPECT_EQ(w.dlbDirOut->path(), home_);
    EXPECT_EQ(w.flbFileIn->path(), home_);
    EXPECT_FALSE(w.dlbDriveIn->drive().isEmpty());
    EXPECT_EQ(w.dlbDriveOut->drive(), w.dlbDriveIn->drive());
    EXPECT_EQ(w.txbDirOutPath->text(), Path_Abbreviate(home_ + QLatin1Char('/')));
    EXPECT_TRUE(w.lblDriveOut->text().startsWith(QStringLiteral("解凍先フォルダ名")));
    // Nothing queued: the run buttons and the cancel button are disabled.
    for (QPushButton *button : w.btnTrivo)
        EXPECT_FALSE(button->isEnabled());
    EXPECT_FALSE(w.btnCancel->isEnabled());
    EXPECT_FALSE(w.cancelRequested());
    EXPECT_EQ(w.lstExec->count(), 0);

    // Shut-down writes the geometry, the last folders and every setting.
    closeWindow();
    // The store keeps twips, and a window that was not moved must give back the very value it was
    // opened with. At 15 twips a pixel, 100 twips round to 7 pixels, and converting those back
    // would give 105.
    EXPECT_EQ(storeValue(QStringLiteral("Main_Left")), QStringLiteral("100"));
    EXPECT_EQ(storeValue(QStringLiteral("Main_Top")), QStringLiteral("100"));
    EXPECT_EQ(storeValue(QStringLiteral("Main_Width")), QStringLiteral("6400"));
    EXPECT_EQ(storeValue(QStringLiteral("Main_Height")), QStringLiteral("6400"));
    EXPECT_EQ(storeValue(QStringLiteral("Main_WindowState")), QStringLiteral("0"));
    EXPECT_EQ(storeValue(QStringLiteral("OldDir_In")), home_);
    EXPECT_EQ(storeValue(QStringLiteral("OldDir_Out")), home_);
    // Font_Name was never changed, so its presence shows that unchanged settings are written as
    // well.
    EXPECT_TRUE(storeHas(QStringLiteral("Font_Name")));
}

TEST_F(StartupTest, ControlsAndMenuCarryTheirCaptions) {
    frmMain &w = startWindow();
    // Listed in the order of btnTrivo, so index 0 to 3 ties each caption to its button.
    const QStringList run = {QStringLiteral("Trivo解凍"), QStringLiteral("通常解凍"),
                             QStringLiteral("数除解凍"), QStringLiteral("FileN解凍")};
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(w.btnTrivo[i]->text(), run[i]);
    EXPECT_EQ(w.btnCancel->text(), QStringLiteral("解凍中断"));
    EXPECT_EQ(w.lblDriveIn->text(), QStringLiteral("圧縮ファイル名"));
    EXPECT_TRUE(w.txbDirOutPath->isReadOnly());
    EXPECT_EQ(w.ltbKaitouIn->selectionMode(), QAbstractItemView::ExtendedSelection);
    EXPECT_EQ(w.flbFileIn->selectionMode(), QAbstractItemView::ExtendedSelection);

    QStringList bar;
    for (QAction *action : w.menuBar()->actions())
        bar.append(action->text());
    // The texts are compared with their "&", so a changed shortcut letter fails the test as well
    // as a changed word or order.
    EXPECT_EQ(bar, (QStringList{"E(&x)it", "Fon(&t)", "(&L)og", "(&D)efault", "(&O)ption", "M(&k)dir",
                                "(&H)elp", "(&A)bout"}));
    EXPECT_EQ(w.mnuLogCopy->text(), QStringLiteral("Log(&C)opy"));
    EXPECT_EQ(w.mnuLogSave->text(), QStringLiteral("Log(&S)ave"));
    // Compares the actions themselves, so an extra separator or a swapped order would fail.
    EXPECT_EQ(w.mnuLog->actions(), (QList<QAction *>{w.mnuLogCopy, w.mnuLogSave}));
    // Every menu command is offered outside a run.
    EXPECT_TRUE(w.mnuFont->isEnabled());
    EXPECT_TRUE(w.mnuDefault->isEnabled());
    EXPECT_TRUE(w.mnuOption->isEnabled());
    EXPECT_TRUE(w.mnuMkdir->isEnabled());
    EXPECT_TRUE(w.mnuAbout->isEnabled());
    for (QAction *command : {w.mnuExit, w.mnuHelp, w.mnuLogCopy, w.mnuLogSave})
        EXPECT_TRUE(command->isEnabled()) << command->text().toStdString();

    // The user's font reaches the texts; the stored face of a Japanese Windows
    // falls back to a face that has the Japanese glyphs.
    EXPECT_EQ(w.btnTrivo[0]->font().pointSize(), 10);
    EXPECT_EQ(w.ltbKaitouIn->font().pointSize(), 10);
    // family() gives the name that was asked for, even when another face is drawn. That is why the
    // glyph is tested separately below.
    EXPECT_EQ(w.lblDriveIn->font().family(), QStringLiteral("ＭＳ 明朝"));
    // Placed last because a skip leaves the test at once: the captions and menus have been checked
    // by then, and only the glyph test depends on installed fonts.
    if (QFontDatabase::families(QFontDatabase::Japanese).isEmpty())
        GTEST_SKIP() << "no Japanese font installed (fonts-noto-cjk)";
    // Needed only for the failure message, where it names the face really in use.
    const QFontInfo shown(w.lblDriveIn->font());
    EXPECT_TRUE(QFontMetrics(w.lblDriveIn->font()).inFont(QChar(0x5727)))
        << shown.family().toStdString(); // 圧
}

TEST_F(StartupTest, TheStoredFontReachesTheTextsAndTheLayoutFollowsIt) {
    // Written before startWindow, since the window takes its font from the store as it loads. The
    // face does not exist, so the test also covers a font that can only be replaced.
    storeWrite(QStringLiteral("Font_Name"), QStringLiteral("No Such Face Anywhere"));
    storeWrite(QStringLiteral("Font_Size"), QStringLiteral("8"));
    storeWrite(QStringLiteral("Font_Bold"), QStringLiteral("True"));
    storeWrite(QStringLiteral("Font_Italic"), QStringLiteral("True"));
    frmMain &small = startWindow();
    // The type is spelled out because the widgets are of different classes and have only QWidget
    // in common.
    for (QWidget *target : std::initializer_list<QWidget *>{
             &small, small.pnlDown, small.btnTrivo[3], small.btnCancel, small.lblDriveIn, small.dlbDriveIn,
             small.dlbDirIn, small.flbFileIn, small.ltbKaitouIn, small.lblDriveOut, small.dlbDriveOut,
             small.dlbDirOut, small.txbDirOutPath, small.lstExec}) {
        EXPECT_EQ(target->font().pointSize(), 8) << target->metaObject()->className();
        EXPECT_TRUE(target->font().bold());
        EXPECT_TRUE(target->font().italic());
    }
    // The menus keep the system font.
    EXPECT_FALSE(small.menuBar()->font().bold());
    EXPECT_FALSE(small.mnuLog->font().italic());
    const double tpp = twipsPerPixel(&small);
    // Sizes the window so that its central widget gets the wanted size. What the window has beyond
    // that widget is added in pixels: at 15 twips a pixel, 4965 twips are 331, and 25 more around
    // the widget make 356. Pending events are then handled, so the layout is up to date when it is
    // read.
    const auto clientTo = [tpp](frmMain &w, double width, double height) {
        w.resize(twipsToPixels(width, tpp),
                 twipsToPixels(height, tpp) + (w.height() - w.centralWidget()->height()));
        QApplication::processEvents();
    };
    clientTo(small, 6240, 4965);
    // A copy, because dropWindow ends the window that owns the original. The second layout can
    // stay a reference since its window is still open when it is compared.
    const MainLayout smallLayout = small.layoutTwips();
    dropWindow();

    // The face and the italic flag stay as stored above; only size and weight change between the
    // two windows.
    storeWrite(QStringLiteral("Font_Size"), QStringLiteral("10"));
    storeWrite(QStringLiteral("Font_Bold"), QStringLiteral("False"));
    frmMain &large = startWindow();
    // The same client size as before, so any difference in the layouts comes from the font.
    clientTo(large, 6240, 4965);
    const MainLayout &largeLayout = large.layoutTwips();
    // Taller labels and drive lists leave shorter lists; the panes still end
    // about 50 twips above the bottom.
    EXPECT_GT(largeLayout.lblDriveIn.height, smallLayout.lblDriveIn.height);
    // Not strictly greater: a drive list may come out equally high at both sizes.
    EXPECT_GE(largeLayout.dlbDriveIn.height, smallLayout.dlbDriveIn.height);
    EXPECT_LT(largeLayout.dlbDirIn.height, smallLayout.dlbDirIn.height);
    EXPECT_LT(largeLayout.dlbDirOut.height, smallLayout.dlbDirOut.height);
    for (const MainLayout *g : {&smallLayout, &largeLayout}) {
        // The gap is the panel height less the bottom edge of its lowest list. The small
        // tolerances leave room for rounding.
        EXPECT_NEAR(g->pnlLeft.height - (g->ltbKaitouIn.top + g->ltbKaitouIn.height), 50, 2);
        EXPECT_NEAR(g->pnlRight.height - (g->lstExec.top + g->lstExec.height), 50, 1);
    }
}

struct SlashUCase {
    const char *commandLine;
    QMessageBox::StandardButton answer;
    // Whether the store must be empty afterwards; otherwise the two values written before the call
    // must still be there.
    bool storeEmptied;
};

TEST_F(StartupTest, SlashUAsksAndEndsWithoutAWindow) {
    const SlashUCase cases[] = {
        {"/U", QMessageBox::Yes, true},
        {"/u", QMessageBox::Yes, true},
        {"/U", QMessageBox::No, false},
        {"/u", QMessageBox::No, false},
    };
    for (const SlashUCase &c : cases) {
        SCOPED_TRACE(std::string(c.commandLine) + (c.answer == QMessageBox::Yes ? " Yes" : " No"));
        // Written anew for each case, because a case answered with Yes leaves an empty store
        // behind.
        storeWrite(QStringLiteral("Font_Size"), QStringLiteral("9"));
        storeWrite(QStringLiteral("Main_Left"), QStringLiteral("1234"));
        MessageBoxAnswerer answerer(c.answer);
        // Built directly instead of through startWindow, since the result of Form_Load is what is
        // tested: false tells the caller to end without showing the window.
        frmMain w;
        EXPECT_FALSE(w.Form_Load(QString::fromLatin1(c.commandLine)));
        EXPECT_FALSE(w.isVisible());
        // Exactly one question, and fatal if there is none, because the box is read next.
        ASSERT_EQ(answerer.seen().size(), 1);
        const auto &box = answerer.seen().first();
        EXPECT_EQ(box.text, QStringLiteral("Pelimoorで使用したレジストリを削除します"));
        EXPECT_EQ(box.caption, QStringLiteral("Pelimoor"));
        EXPECT_EQ(box.icon, QMessageBox::NoIcon);
        EXPECT_EQ(box.buttons, QMessageBox::Yes | QMessageBox::No);
        if (c.storeEmptied) {
            // Looks at all keys, not just the two written above.
            EXPECT_TRUE(storeKeys().isEmpty());
        } else {
            EXPECT_EQ(storeValue(QStringLiteral("Font_Size")), QStringLiteral("9"));
            EXPECT_EQ(storeValue(QStringLiteral("Main_Left")), QStringLiteral("1234"));
            EXPECT_FALSE(storeHas(QStringLiteral("OldDir_In"))); // the shut-down did not run
        }
    }
}

TEST_F(StartupTest, SlashUWithMoreTextIsAListOfPaths) {
    // No box is expected. If one did come up, it would be recorded and answered instead of
    // stopping the test.
    MessageBoxAnswerer answerer(QMessageBox::No);
    frmMain &w = startWindow(QStringLiteral("/U x"));
    EXPECT_TRUE(w.isVisible());
    EXPECT_TRUE(answerer.seen().isEmpty());
    // "/U" has its special meaning only when it is the whole command line. Here it is read as a
    // path like "x", and as neither names a file, nothing is queued.
    EXPECT_EQ(w.ltbKaitouIn->count(), 0);
}

TEST_F(StartupTest, RestartReopensTheLastFoldersAndPlace) {
    const QString in = makeFolder(QStringLiteral("archives/in"));
    const QString out = makeFolder(QStringLiteral("出力"));
    QRect place;
    {
        frmMain &w = startWindow();
        ASSERT_TRUE(w.dlbDirIn->setPath(in));
        ASSERT_TRUE(w.dlbDirOut->setPath(out));
        // With the fixed start folders switched off, the next start goes by OldDir_In and
        // OldDir_Out, the folders open at shut-down.
        appSettings().dirInEnabled = false;
        appSettings().dirOutEnabled = false;
        w.move(200, 150);
        w.resize(500, 400);
        // Lets the move and the resize take effect before the frame is read and stored.
        QApplication::processEvents();
        place = w.frameGeometry();
        closeWindow();
    }
    EXPECT_EQ(storeValue(QStringLiteral("OldDir_In")), in);
    EXPECT_EQ(storeValue(QStringLiteral("Dir_In_Yuko")), QStringLiteral("False"));

    // Keeps the check honest: if the stored folders were ignored, the panes would open on this
    // directory and not match by accident.
    QDir::setCurrent(root_.path()); // a different current directory now
    frmMain &w = startWindow();
    EXPECT_EQ(w.dlbDirIn->path(), in);
    EXPECT_EQ(w.flbFileIn->path(), in);
    EXPECT_EQ(w.dlbDirOut->path(), out);
    EXPECT_EQ(w.txbDirOutPath->text(), Path_Abbreviate(out + QLatin1Char('/')));
    // The place passes through twips in the store and must still come back to the same pixel: at
    // 15 twips a pixel, 150 pixels are kept as 2250 and read as 150 again.
    EXPECT_EQ(w.frameGeometry(), place);
    EXPECT_EQ(w.frameGeometry().topLeft(), QPoint(200, 150));
}

TEST_F(StartupTest, StoredFoldersThatCannotBeOpenedFallBackToTheCurrentDirectory) {
    const QString gone = makeFolder(QStringLiteral("gone"));
    QDir(gone).removeRecursively();
    const QString file = root_.filePath(QStringLiteral("plain-file"));
    makeFiles(root_.path(), {QStringLiteral("plain-file")});
    // Five ways for a folder to be unusable: deleted, empty, relative, a file instead of a folder,
    // and a path that never existed.
    const QString stored[] = {gone, QString(), QStringLiteral("relative/folder"), file,
                              QStringLiteral("/no/such/volume/anywhere")};
    for (const QString &folder : stored) {
        SCOPED_TRACE(folder.toStdString());
        // The two panes take different routes on purpose: the input pane reads the fixed folder
        // Dir_In, the output pane the last folder OldDir_Out. Each bad value is thus tried on
        // both.
        storeWrite(QStringLiteral("Dir_In_Yuko"), QStringLiteral("True"));
        storeWrite(QStringLiteral("Dir_In"), folder);
        storeWrite(QStringLiteral("Dir_Out_Yuko"), QStringLiteral("False"));
        storeWrite(QStringLiteral("OldDir_Out"), folder);
        // Created before the window, so that a box raised while loading would be seen.
        MessageBoxAnswerer noMessage(QMessageBox::Ok);
        frmMain &w = startWindow();
        EXPECT_EQ(w.dlbDirIn->path(), home_);
        EXPECT_EQ(w.dlbDirOut->path(), home_);
        EXPECT_TRUE(noMessage.seen().isEmpty());
        dropWindow();
    }
}

TEST_F(StartupTest, StoredGeometryThatIsNoNumberTakesTheDefault) {
    storeWrite(QStringLiteral("Main_Left"), QStringLiteral("abc"));
    storeWrite(QStringLiteral("Main_Width"), QStringLiteral(""));
    // A good value between two bad ones shows that each falls back by itself: top is still 1500
    // twips, while left and width take 100 and 6400.
    storeWrite(QStringLiteral("Main_Top"), QStringLiteral("1500"));
    frmMain &w = startWindow();
    const double tpp = twipsPerPixel(&w);
    EXPECT_EQ(w.frameGeometry().x(), twipsToPixels(100, tpp));
    EXPECT_EQ(w.frameGeometry().y(), twipsToPixels(1500, tpp));
    EXPECT_EQ(w.frameGeometry().width(), twipsToPixels(6400, tpp));
}

TEST_F(StartupTest, StoredWindowStateIsRestored) {
    storeWrite(QStringLiteral("Main_WindowState"), QStringLiteral("2"));
    frmMain &w = startWindow();
    // Tested as a bit, because the state may carry other flags besides the maximized one.
    EXPECT_TRUE(w.windowState() & Qt::WindowMaximized);
    closeWindow();
    EXPECT_EQ(storeValue(QStringLiteral("Main_WindowState")), QStringLiteral("2"));
}

// ---- command line ------------------------------------------------------------

TEST_F(StartupTest, CommandLineQueuesWhatItNames) {
    const QString folder = makeFolder(QStringLiteral("my archives"));
    makeFiles(folder, {QStringLiteral("Data One.LZH")});
    // Made beside the current folder, which is what lets "../plain/three.lzh" reach it.
    const QString plain = makeFolder(QStringLiteral("plain"));
    makeFiles(plain, {QStringLiteral("three.lzh"), QStringLiteral("two.doc")});
    const QString spaced = folder + QStringLiteral("/Data One.LZH");
    // No archive format claims this extension, but the command line queues any existing file it
    // names.
    const QString two = plain + QStringLiteral("/two.doc");
    const QString three = plain + QStringLiteral("/three.lzh");

    struct TextCase {
        const char *name;
        QString text;
        // The expected queue in order. An empty list also means that the run buttons must stay
        // disabled.
        QStringList queued;
    };
    // A quoted name runs to the next quote and an unquoted one to the next space. A missing
    // closing quote discards the whole line, even the valid entry before it, while a name that is
    // no file is only left out. Unlike the add buttons, the command line keeps a repeated archive,
    // so naming three.lzh twice gives two entries.
    const TextCase cases[] = {
        {"quoted path with spaces then unquoted path",
         QLatin1Char('"') + spaced + QStringLiteral("\" ") + three,
         {spaced, three}},
        {"closing quote missing", QLatin1Char('"') + spaced + QLatin1Char(' ') + three, {}},
        {"quote missing after valid entries", three + QStringLiteral(" \"") + spaced, {}},
        {"same archive twice", three + QLatin1Char(' ') + three, {three, three}},
        {"relative to the current folder", QStringLiteral("../plain/three.lzh"), {three}},
        {"network path", QStringLiteral("//server/share/three.lzh"), {}},
        {"missing file", plain + QStringLiteral("/nothing.lzh"), {}},
        {"a folder", plain, {}},
        {"runs of spaces",
         QStringLiteral("   ") + three + QStringLiteral("    ") + two + QStringLiteral("  "),
         {three, two}},
        {"extension no format claims", two, {two}},
        {"tab is part of a token", three + QStringLiteral("\t") + two, {}},
        {"closing quote followed by text",
         QStringLiteral("\"") + spaced + QStringLiteral("\"") + three,
         {spaced, three}},
    };
    for (const TextCase &c : cases) {
        SCOPED_TRACE(c.name);
        // A new window for each text, because the command line is read only while loading.
        frmMain &w = startWindow(c.text);
        EXPECT_EQ(w.queueEntries(), c.queued);
        for (QPushButton *button : w.btnTrivo)
            EXPECT_EQ(button->isEnabled(), !c.queued.isEmpty());
        dropWindow();
    }
}

TEST_F(StartupTest, ArgumentsAreJoinedSoThatEveryNamedFileIsQueued) {
    const QString folder = makeFolder(QStringLiteral("with space"));
    makeFiles(folder, {QStringLiteral("a b.lzh")});
    const QString plain = makeFolder(QStringLiteral("plain"));
    makeFiles(plain, {QStringLiteral("c.lzh")});
    const QString ab = folder + QStringLiteral("/a b.lzh");
    const QString c = plain + QStringLiteral("/c.lzh");

    // Only the argument with spaces gets quotes, so the parser can tell where it ends.
    EXPECT_EQ(CommandLine_Join({ab, c}), QLatin1Char('"') + ab + QStringLiteral("\" ") + c);
    // Must stay bare, since the command line is compared with "/U" as a whole.
    EXPECT_EQ(CommandLine_Join({QStringLiteral("/u")}), QStringLiteral("/u"));
    EXPECT_EQ(CommandLine_Join({}), QString());
    // A tab needs no quotes, because the parser splits at spaces and takes a tab as part of the
    // name.
    EXPECT_EQ(CommandLine_Join({QStringLiteral("x\ty")}), QStringLiteral("x\ty"));

    // Joins and parses in one go: the names with spaces survive, and the archive given twice stays
    // in the queue twice.
    frmMain &w = startWindow(CommandLine_Join({ab, c, ab}));
    EXPECT_EQ(w.queueEntries(), (QStringList{ab, c, ab}));
}

// Opened with archives, the output pane is at the first one's folder; without
// them it opens on the stored default as before.
TEST_F(StartupTest, TheOutputPaneOpensAtTheFirstArchivesFolder) {
    const QString first = makeFolder(QStringLiteral("first"));
    const QString second = makeFolder(QStringLiteral("second"));
    const QString stored = makeFolder(QStringLiteral("stored out"));
    makeFiles(first, {QStringLiteral("a.lzh")});
    makeFiles(second, {QStringLiteral("b.lzh")});
    storeWrite(QStringLiteral("Dir_Out"), stored);
    // This flag puts Dir_Out in force, so the stored folder is the one to open when no archive
    // decides otherwise.
    storeWrite(QStringLiteral("Dir_Out_Yuko"), QStringLiteral("True"));
    struct OpenCase {
        const char *name;
        QString commandLine;
        QString outFolder;
    };
    // In the first case the archive in "second" is named first, so the order on the command line
    // has to decide, not the alphabet. In the next one the folder exists but the file does not,
    // and a name that was not queued must not move the pane.
    const OpenCase cases[] = {
        {"two archives", second + QStringLiteral("/b.lzh ") + first + QStringLiteral("/a.lzh"), second},
        {"nothing usable", first + QStringLiteral("/gone.lzh"), stored},
        {"no command line", QString(), stored},
    };
    for (const OpenCase &c : cases) {
        SCOPED_TRACE(c.name);
        frmMain &w = startWindow(c.commandLine);
        EXPECT_EQ(w.dlbDirOut->path(), c.outFolder);
        // The text may be abbreviated, so only the last folder name is looked for.
        EXPECT_TRUE(w.txbDirOutPath->text().contains(QFileInfo(c.outFolder).fileName()));
        dropWindow();
    }
}

// ---- Exit and Help -----------------------------------------------------------

TEST_F(StartupTest, ExitRunsTheShutDown) {
    const QString in = makeFolder(QStringLiteral("exit-in"));
    frmMain &w = startWindow();
    w.dlbDirIn->setPath(in);
    w.mnuExit->trigger();
    // Lets the closing finish before its effects are checked.
    QApplication::processEvents();
    EXPECT_FALSE(w.isVisible());
    // The saved folder shows that Exit goes through the same shut-down as closing the window.
    EXPECT_EQ(storeValue(QStringLiteral("OldDir_In")), in);
    EXPECT_EQ(storeValue(QStringLiteral("Main_Width")), QStringLiteral("6400"));
}

TEST_F(StartupTest, HelpOpensTheHelpDocumentAtItsContents) {
    frmMain &w = startWindow();
    w.mnuHelp->trigger();
    QApplication::processEvents();
    auto *help = qobject_cast<HelpWindow *>(QApplication::activeWindow());
    if (!help) {
        // Not every platform makes a new window active at once, so if the active one is not the
        // help window, a visible one is sought among all top-level windows.
        for (QWidget *top : QApplication::topLevelWidgets())
            if (auto *h = qobject_cast<HelpWindow *>(top); h && h->isVisible())
                help = h;
    }
    // Fatal, because the pointer is used from here on.
    ASSERT_NE(help, nullptr);
    // On failure the message lists the folders searched, which shows where the document was
    // expected.
    ASSERT_TRUE(help->documentFound()) << HelpWindow::searchFolders().join(' ').toStdString();
    EXPECT_TRUE(help->browser()->toPlainText().contains(QStringLiteral("Pelimoor")));
    EXPECT_EQ(QFileInfo(help->documentPath()).fileName(), QStringLiteral("TRIVO.html"));
    help->close();
}

TEST_F(StartupTest, HelpWindowSaysWhenTheDocumentIsMissing) {
    frmMain &w = startWindow();
    // Called directly, since the menu command offers no way to name another document. A window
    // must come back even without the document, and the notice stands in its text.
    HelpWindow *help = HelpWindow::openContents(&w, QStringLiteral("NOSUCH.HLP"));
    EXPECT_FALSE(help->documentFound());
    EXPECT_TRUE(help->browser()->toPlainText().contains(QStringLiteral("NOSUCH.HLP")));
    EXPECT_TRUE(help->browser()->toPlainText().contains(QStringLiteral("見つかりません")));
    help->close();
}

} // namespace
} // namespace pelimoor::testing
