// The file pattern, the queue and its buttons, the folder panes.
#include "controls/volumes.h"
#include "engine/app_settings.h"
#include "engine/path_rules.h"
#include "tests/support/window_fixture.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTest>
#include <functional>
#include <unistd.h>

namespace pelimoor::testing {
namespace {

// Fixture whose tests drive a real frmMain through its list boxes and buttons, then read back the
// queue, the panes and the labels. A test normally starts with windowOn, marks rows with
// selectFiles or selectQueue, clicks, and compares the outcome with listed, queueEntries or
// runButtonsEnabled. Window and tests share the one appSettings() object, so a test that changes a
// setting calls Pattern_Make before it looks at the list again. Paths given straight to Queue_Add
// need not exist on disk, which lets the queue tests use invented names.
class QueueTest : public WindowTest {
  protected:
    // A started window whose input pane shows `folder` with every family offered.
    frmMain &windowOn(const QString &folder) {
        // The order matters: the pattern is built from the settings, so it has to be made again
        // once every family has been marked available. Without that call the pane would go on
        // filtering by the pattern made at start-up.
        frmMain &w = startWindow();
        allFamiliesAvailable();
        w.Pattern_Make();
        // EXPECT rather than ASSERT, because the fatal macros return without a value and so cannot
        // stand in a function that returns one.
        EXPECT_TRUE(w.dlbDirIn->setPath(folder));
        return w;
    }
    QStringList listed(const frmMain &w) const {
        QStringList names;
        // Names are taken in row order, so a comparison with the result checks the sorting as well
        // as the content.
        for (int i = 0; i < w.flbFileIn->count(); ++i)
            names.append(w.flbFileIn->fileName(i));
        return names;
    }
    // Sets the state of every row, so an earlier selection is replaced rather than extended. The
    // comparison respects case: "a.lzh" does not pick "A.LZH". A name that is not listed is
    // silently ignored, so a misspelt one selects nothing.
    void selectFiles(frmMain &w, const QStringList &names) {
        for (int i = 0; i < w.flbFileIn->count(); ++i)
            w.flbFileIn->setSelected(i, names.contains(w.flbFileIn->fileName(i)));
    }
    // An empty list just clears the selection. The rows must exist, since item() gives null for a
    // row out of range and the result is used unchecked.
    void selectQueue(frmMain &w, std::initializer_list<int> rows) {
        w.ltbKaitouIn->clearSelection();
        for (int row : rows)
            w.ltbKaitouIn->item(row)->setSelected(true);
    }
    // True only if all four buttons are enabled. False would mean no more than that one of them is
    // disabled, so the tests for an empty queue look at a button directly.
    bool runButtonsEnabled(const frmMain &w) const {
        return w.btnTrivo[0]->isEnabled() && w.btnTrivo[1]->isEnabled() && w.btnTrivo[2]->isEnabled() &&
               w.btnTrivo[3]->isEnabled();
    }
};

// ---- Pattern_Make ------------------------------------------------------------

struct PatternCase {
    // Shown by SCOPED_TRACE when a case fails, since all cases run through the same EXPECT line.
    const char *name;
    std::function<void(ExtractSettings &)> configure; // starts from: all enabled and available
    // Compared as a whole string, so the order of the masks counts as much as their presence.
    const char *pattern;
};

// A family adds its masks only if it is both enabled and available. The first families come in a
// fixed order, then TAR with its sub-formats, then the extras EXE, X, LHA and LOG. If nothing is
// left, the pattern becomes a placeholder instead of an empty string.
TEST_F(QueueTest, PatternFollowsTheEnabledAndAvailableFamiliesAndFlags) {
    // Switches the families off but leaves their extra flags alone, so a case can start from
    // nothing and enable just what it is about.
    const auto none = [](ExtractSettings &x) {
        for (auto *f : {&x.lzh, &x.zip, &x.ish, &x.arj, &x.cab, &x.sevenZip, &x.rar})
            f->enabled = false;
        x.tar.enabled = false;
    };
    const PatternCase cases[] = {
        {"defaults", [](ExtractSettings &) {},
         "*.LZH;*.ZIP;*.ISH;*.ARJ;*.CAB;*.TAR;*.TAR.GZ;*.TGZ;*.TAR.Z;*.TAZ;*.GZ;*.Z;*.7Z;*.7Z.001;*.RAR;"
         "*.TAR.BZ2;*.TBZ;*.TBZ2;*.TAR.XZ;*.TXZ;*.TAR.ZST;*.TZST;*.BZ2;*.XZ;*.LZMA;*.ZST"},
        {"the six only, as before 7z and RAR",
         [](ExtractSettings &x) {
             // TAR itself stays on. Switching off these eleven forms leaves seven of its eighteen
             // masks, from *.TAR to *.Z.
             x.sevenZip.enabled = x.rar.enabled = false;
             for (bool *form : {&x.tar.tarbz2, &x.tar.tbz, &x.tar.tbz2, &x.tar.tarxz, &x.tar.txz,
                                &x.tar.tarzst, &x.tar.tzst, &x.tar.bz2, &x.tar.xz, &x.tar.lzma, &x.tar.zst})
                 *form = false;
         },
         "*.LZH;*.ZIP;*.ISH;*.ARJ;*.CAB;*.TAR;*.TAR.GZ;*.TGZ;*.TAR.Z;*.TAZ;*.GZ;*.Z"},
        {"7z without its split sets, RAR unavailable, after the extras",
         [none](ExtractSettings &x) {
             none(x);
             // Shows where the newer families go: *.7Z stands behind the extra *.EXE, not beside
             // *.LZH. Without volumes the mask *.7Z.001 drops out, and RAR adds nothing because it
             // is enabled but not available.
             x.lzh.enabled = x.lzh.exe = true;
             x.sevenZip.enabled = x.rar.enabled = true;
             x.sevenZip.volumes = false;
             x.rar.available = false;
         },
         "*.LZH;*.EXE;*.7Z"},
        {"nothing enabled", none, "abcdzyxw.___"},
        {"nothing available",
         [](ExtractSettings &x) {
             // The families are still enabled here, so availability alone has to empty the
             // pattern.
             for (auto *f : {&x.lzh, &x.zip, &x.ish, &x.arj, &x.cab, &x.sevenZip, &x.rar})
                 f->available = false;
             x.tar.available = false;
         },
         "abcdzyxw.___"},
        {"LZH alone with exe and lha",
         [none](ExtractSettings &x) {
             none(x);
             x.lzh.enabled = true;
             x.lzh.exe = true;
             x.lzh.lha = true;
         },
         "*.LZH;*.EXE;*.LHA"},
        {"every extra",
         [none](ExtractSettings &x) {
             none(x);
             // The extras keep their own order whichever family asks for them: *.EXE comes from
             // CAB, the last family enabled here, yet stands before the *.X and *.LHA that LZH
             // asks for.
             x.lzh.enabled = x.ish.enabled = x.cab.enabled = true;
             x.lzh.x = x.lzh.lha = x.ish.log = x.cab.exe = true;
         },
         "*.LZH;*.ISH;*.CAB;*.EXE;*.X;*.LHA;*.LOG"},
        {"exe once for several families",
         [none](ExtractSettings &x) {
             none(x);
             // Two families ask for the same extra, and the mask must still appear once.
             x.zip.enabled = x.arj.enabled = true;
             x.zip.exe = x.arj.exe = true;
         },
         "*.ZIP;*.ARJ;*.EXE"},
        {"exe of a disabled family",
         [none](ExtractSettings &x) {
             none(x);
             // Only ZIP is enabled, so the flags set on ARJ and LZH must not bring in *.EXE or
             // *.X.
             x.zip.enabled = true;
             x.arj.exe = true;
             x.lzh.x = true;
         },
         "*.ZIP"},
        {"exe of an unavailable family",
         [](ExtractSettings &x) {
             // CAB stays enabled but is not available, which has to remove *.CAB and also the
             // *.EXE it asks for.
             x.tar.enabled = false;
             x.cab.available = false;
             x.cab.exe = true;
         },
         "*.LZH;*.ZIP;*.ISH;*.ARJ;*.7Z;*.7Z.001;*.RAR"},
        {"ISH log without ISH",
         [](ExtractSettings &x) {
             x.ish.enabled = false;
             x.ish.log = true;
             x.tar.enabled = false;
         },
         "*.LZH;*.ZIP;*.ARJ;*.CAB;*.7Z;*.7Z.001;*.RAR"},
        {"TAR sub-formats",
         [none](ExtractSettings &x) {
             none(x);
             // Each flag governs a single mask: clearing z removes *.Z but keeps *.TAR.Z and
             // *.TAZ, and clearing xz keeps *.TAR.XZ and *.TXZ. Five flags off leave thirteen of
             // the eighteen masks.
             x.tar.enabled = true;
             x.tar.tar = x.tar.tgz = x.tar.z = false;
             x.tar.tbz = x.tar.xz = false;
         },
         "*.TAR.GZ;*.TAR.Z;*.TAZ;*.GZ;*.TAR.BZ2;*.TBZ2;*.TAR.XZ;*.TXZ;*.TAR.ZST;*.TZST;*.BZ2;*.LZMA;*.ZST"},
        {"TAR unavailable",
         [none](ExtractSettings &x) {
             none(x);
             x.tar.enabled = true;
             x.tar.available = false;
         },
         "abcdzyxw.___"},
    };
    // One window serves all the cases, so Pattern_Make must replace the old pattern completely
    // each time.
    frmMain &w = startWindow();
    for (const PatternCase &c : cases) {
        SCOPED_TRACE(c.name);
        // The reset drops what the previous case changed. Availability is set again after it, and
        // only then does the case make its own changes, so the cases do not depend on their order.
        resetAppSettings();
        allFamiliesAvailable();
        c.configure(appSettings().extract);
        w.Pattern_Make();
        EXPECT_EQ(w.flbFileIn->pattern(), QString::fromLatin1(c.pattern));
    }
}

TEST_F(QueueTest, FileListShowsMatchingFilesWithoutRegardToCaseAndNoHiddenOnes) {
    const QString folder = makeFolder(QStringLiteral("mixed"));
    // Each name tests one rule: mixed case must match, "lzh" has no dot and so does not fit *.LZH,
    // the hidden file fits the mask but stays out, and setup.exe waits for the exe flag.
    makeFiles(folder, {QStringLiteral("data.lzh"), QStringLiteral("B.ZIP"), QStringLiteral("c.Tar.Gz"),
                       QStringLiteral("notes.txt"), QStringLiteral(".hidden.lzh"),
                       QStringLiteral("setup.exe"), QStringLiteral("x.z"), QStringLiteral("lzh")});
    // A folder whose name fits the mask must not turn up among the files.
    QDir(folder).mkdir(QStringLiteral("folder.lzh"));
    frmMain &w = windowOn(folder);
    // c.Tar.Gz fits both *.TAR.GZ and *.GZ but is listed once.
    EXPECT_EQ(listed(w), (QStringList{"B.ZIP", "c.Tar.Gz", "data.lzh", "x.z"}));
    appSettings().extract.lzh.exe = true;
    w.Pattern_Make();
    EXPECT_EQ(listed(w), (QStringList{"B.ZIP", "c.Tar.Gz", "data.lzh", "setup.exe", "x.z"}));
    // 7z and RAR stay enabled, but no file here fits their masks. The exe flag of LZH is still set
    // too, so setup.exe has to vanish because its family is disabled.
    for (auto *f : {&appSettings().extract.lzh, &appSettings().extract.zip, &appSettings().extract.ish,
                    &appSettings().extract.arj, &appSettings().extract.cab})
        f->enabled = false;
    appSettings().extract.tar.enabled = false;
    w.Pattern_Make();
    EXPECT_TRUE(listed(w).isEmpty());
}

// ---- adding ------------------------------------------------------------------

TEST_F(QueueTest, AddButtonsQueueNormalisedPathsOnceEach) {
    const QString folder = makeFolder(QStringLiteral("in"));
    // a.lzh and A.LZH are two files only where the file system tells case apart, which the last
    // check of this test depends on.
    makeFiles(folder, {QStringLiteral("a.lzh"), QStringLiteral("A.LZH"), QStringLiteral("b.zip")});
    frmMain &w = windowOn(folder);
    selectFiles(w, {QStringLiteral("a.lzh")});
    w.btnOneAdd->click();
    EXPECT_EQ(w.queueEntries(), (QStringList{folder + "/a.lzh"}));
    EXPECT_TRUE(w.flbFileIn->selectedItems().isEmpty());
    // The click brings the run buttons up to date by itself. Tests that fill the queue through
    // Queue_Add call RunButton_Check for that.
    EXPECT_TRUE(runButtonsEnabled(w));

    // The same file again is not queued twice.
    selectFiles(w, {QStringLiteral("a.lzh")});
    w.btnOneAdd->click();
    EXPECT_EQ(w.ltbKaitouIn->count(), 1);
    // The direct call shows that Queue_Add itself refuses the duplicate, not just the button's
    // handler.
    w.Queue_Add(folder + "/a.lzh");
    EXPECT_EQ(w.ltbKaitouIn->count(), 1);

    // On a case-sensitive file system A.LZH is another file: it is queued.
    w.btnAllAdd->click();
    // The entry already queued keeps its place, and the new ones follow in the order of the file
    // list.
    EXPECT_EQ(w.queueEntries(), (QStringList{folder + "/a.lzh", folder + "/A.LZH", folder + "/b.zip"}));
}

TEST_F(QueueTest, AddingSkipsFilesThatVanishedSinceListing) {
    const QString folder = makeFolder(QStringLiteral("in"));
    makeFiles(folder, {QStringLiteral("keep.lzh"), QStringLiteral("gone.lzh")});
    frmMain &w = windowOn(folder);
    // Both files must be listed before one is deleted, or the test would prove nothing about stale
    // rows.
    ASSERT_EQ(w.flbFileIn->count(), 2);
    // Deleted after the listing, so adding has to look at the disk again instead of relying on the
    // row.
    QFile::remove(folder + "/gone.lzh");
    w.btnAllAdd->click();
    EXPECT_EQ(w.queueEntries(), (QStringList{folder + "/keep.lzh"}));
}

TEST_F(QueueTest, QueueStopsAtAThousandEntriesWithOneMessage) {
    const QString folder = makeFolder(QStringLiteral("in"));
    makeFiles(folder, {QStringLiteral("n1.lzh"), QStringLiteral("n2.lzh"), QStringLiteral("n3.lzh")});
    frmMain &w = windowOn(folder);
    // Fills all but one of the thousand places. The names run from archive0000 to archive0998 and
    // must differ, because a repeated path would not be queued and the count would fall short.
    for (int i = 0; i < 999; ++i)
        w.Queue_Add(QStringLiteral("/queued/archive%1.lzh").arg(i, 4, 10, QLatin1Char('0')));
    ASSERT_EQ(w.ltbKaitouIn->count(), 999);

    // Has to exist before the click, since it answers the modal box that would otherwise hold up
    // the test. It goes on recording until the test ends.
    MessageBoxAnswerer answerer(QMessageBox::Ok);
    selectFiles(w, {QStringLiteral("n1.lzh"), QStringLiteral("n2.lzh"), QStringLiteral("n3.lzh")});
    // One place is free for three files: n1 takes it, n2 brings the message, and adding stops
    // there, so n3 does not bring a second one.
    w.btnOneAdd->click();
    EXPECT_EQ(w.ltbKaitouIn->count(), 1000);
    EXPECT_EQ(w.queueEntries().last(), folder + "/n1.lzh");
    // Fatal on purpose, because the lines below read the first recorded box.
    ASSERT_EQ(answerer.seen().size(), 1);
    EXPECT_EQ(answerer.seen()[0].text, QStringLiteral("連続で実行できるファイル数は最大１０００までです。"));
    EXPECT_EQ(answerer.seen()[0].caption, QStringLiteral("Pelimoor"));
    EXPECT_EQ(answerer.seen()[0].buttons, QMessageBox::Ok);
    EXPECT_EQ(answerer.seen()[0].icon, QMessageBox::NoIcon);
    EXPECT_TRUE(w.flbFileIn->selectedItems().isEmpty());

    // Full: even a file already queued brings the message.
    selectFiles(w, {QStringLiteral("n1.lzh")});
    // n1 is already in the queue, so the limit has to be checked before the duplicate. The other
    // way round, the click would pass in silence and the number of boxes would stay at 1.
    w.btnOneAdd->click();
    EXPECT_EQ(answerer.seen().size(), 2);
    EXPECT_EQ(w.ltbKaitouIn->count(), 1000);
    // No override cursor may be left behind when adding ends early at the limit.
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

// ---- removing ----------------------------------------------------------------

TEST_F(QueueTest, RemoveSelectedAndRemoveAll) {
    frmMain &w = startWindow();
    for (const char *name : {"/q/0.lzh", "/q/1.lzh", "/q/2.lzh", "/q/3.lzh", "/q/4.lzh"})
        w.Queue_Add(QString::fromLatin1(name));
    // Queue_Add was called directly, so the run buttons are updated by hand before the deletion is
    // tested.
    w.RunButton_Check();
    // Two neighbouring rows and a separate one show up shifting indexes. Deleting 0, 1 and 3 in
    // that order by their old numbers would take out entries 0 and 2 and leave 1, 3 and 4.
    selectQueue(w, {0, 1, 3});
    w.btnOneDel->click();
    EXPECT_EQ(w.queueEntries(), (QStringList{"/q/2.lzh", "/q/4.lzh"}));
    EXPECT_TRUE(runButtonsEnabled(w));

    // With nothing selected the button must not fall back to the current row.
    selectQueue(w, {});
    w.btnOneDel->click();
    EXPECT_EQ(w.ltbKaitouIn->count(), 2);

    w.btnAllDel->click();
    EXPECT_EQ(w.ltbKaitouIn->count(), 0);
    EXPECT_FALSE(w.btnTrivo[0]->isEnabled());
}

TEST_F(QueueTest, ClearCbxEmptiesQueueAndLog) {
    frmMain &w = startWindow();
    w.Queue_Add(QStringLiteral("/q/a.lzh"));
    w.lstExec->AddExec(QStringLiteral("line"));
    // Enables the buttons first. Otherwise the last check would hold even if Clear_Cbx never
    // touched them.
    w.RunButton_Check();
    w.Clear_Cbx();
    EXPECT_EQ(w.ltbKaitouIn->count(), 0);
    EXPECT_EQ(w.lstExec->count(), 0);
    EXPECT_FALSE(w.btnTrivo[2]->isEnabled());
}

// ---- folder copy buttons -----------------------------------------------------

TEST_F(QueueTest, FolderCopyButtonsMoveOnePaneOntoTheOther) {
    const QString in = makeFolder(QStringLiteral("in"));
    const QString out = makeFolder(QStringLiteral("out/sub"));
    frmMain &w = windowOn(in);
    // The panes must start on different folders, or a copy could not be told from a click that did
    // nothing.
    w.dlbDirOut->setPath(out);

    // The button is named after the pane that changes: btnDirOutCopy takes the input folder to the
    // output pane, and btnDirInCopy does the reverse.
    w.btnDirOutCopy->click();
    EXPECT_EQ(w.dlbDirOut->path(), in);
    EXPECT_EQ(w.txbDirOutPath->text(), Path_Abbreviate(in + QLatin1Char('/')));

    // The first copy made both panes equal, so they are moved apart again.
    w.dlbDirOut->setPath(out);
    w.btnDirInCopy->click();
    EXPECT_EQ(w.dlbDirIn->path(), out);
    EXPECT_EQ(w.flbFileIn->path(), out);
}

TEST_F(QueueTest, FolderOfTheCurrentQueueEntry) {
    const QString in = makeFolder(QStringLiteral("in"));
    const QString deep = makeFolder(QStringLiteral("deep/er"));
    frmMain &w = windowOn(in);

    w.btnDirCopy->click(); // empty queue: nothing happens
    EXPECT_EQ(w.dlbDirIn->path(), in);

    w.Queue_Add(deep + QStringLiteral("/x.lzh"));
    w.Queue_Add(QStringLiteral("/root-level.lzh"));
    // The button goes by the current row, so each step sets it explicitly.
    w.ltbKaitouIn->setCurrentRow(0);
    w.btnDirCopy->click();
    EXPECT_EQ(w.dlbDirIn->path(), deep);

    // An archive in a root folder puts the pane on that root.
    w.ltbKaitouIn->setCurrentRow(1);
    // Cutting "/root-level.lzh" at its last slash leaves an empty string, so the root needs care
    // of its own: the pane must get "/".
    w.btnDirCopy->click();
    EXPECT_EQ(w.dlbDirIn->path(), QStringLiteral("/"));

    // A queued archive whose folder is gone changes nothing, without a message.
    MessageBoxAnswerer noMessage(QMessageBox::Ok);
    w.Queue_Add(QStringLiteral("/no/such/folder/a.lzh"));
    w.ltbKaitouIn->setCurrentRow(2);
    w.btnDirCopy->click();
    EXPECT_EQ(w.dlbDirIn->path(), QStringLiteral("/"));
    EXPECT_TRUE(noMessage.seen().isEmpty());
}

// ---- folder lists: Enter and Backspace ---------------------------------------

TEST_F(QueueTest, EnterOpensAndBackspaceGoesToTheEntryAbove) {
    const QString top = makeFolder(QStringLiteral("top"));
    makeFolder(QStringLiteral("top/alpha"));
    // The capital letter tells the sort orders apart: by character code Beta would come before
    // alpha, without regard to case it comes second.
    makeFolder(QStringLiteral("top/Beta"));
    makeFolder(QStringLiteral("top/gamma"));
    frmMain &w = windowOn(top);
    DirListBox *dir = w.dlbDirIn;
    // Only the subfolders count here; the open folder and those above it are reached through
    // negative indexes.
    ASSERT_EQ(dir->listCount(), 3);
    EXPECT_EQ(dir->listIndex(), -1);
    // Index -1 is the open folder and each step down goes one folder up. For /a/b/top, -2 is /a/b,
    // -3 is /a and -4 is the root, so ancestorCount() is 4 and includes the open folder.
    EXPECT_EQ(dir->entryPath(-1), top);
    EXPECT_EQ(dir->entryPath(-2), QFileInfo(top).absolutePath());
    EXPECT_EQ(dir->entryPath(-dir->ancestorCount()), QStringLiteral("/"));
    EXPECT_EQ(dir->entryPath(1), top + QStringLiteral("/Beta")); // sorted without regard to case

    dir->setFocus();
    // Enter on a highlighted subfolder opens it; the file list follows.
    dir->setListIndex(2);
    QTest::keyClick(dir, Qt::Key_Return);
    EXPECT_EQ(dir->path(), top + QStringLiteral("/gamma"));
    EXPECT_EQ(w.flbFileIn->path(), top + QStringLiteral("/gamma"));
    // Backspace with the open folder highlighted goes to its parent.
    QTest::keyClick(dir, Qt::Key_Backspace);
    EXPECT_EQ(dir->path(), top);
    // With the first subfolder highlighted it is the open folder: no change.
    dir->setListIndex(0);
    // The Backspace steps here fit one rule, opening the entry just above the highlighted one:
    // from -1 that is -2, the parent; from 0 it is -1, the folder already open; from 2 it is 1,
    // Beta.
    QTest::keyClick(dir, Qt::Key_Backspace);
    EXPECT_EQ(dir->path(), top);
    // With a later subfolder highlighted it is the subfolder above.
    dir->setListIndex(2);
    QTest::keyClick(dir, Qt::Key_Backspace);
    EXPECT_EQ(dir->path(), top + QStringLiteral("/Beta"));
}

TEST_F(QueueTest, BackspaceAtARootChangesNothing) {
    frmMain &w = windowOn(QStringLiteral("/"));
    for (DirListBox *dir : {w.dlbDirIn, w.dlbDirOut}) {
        // windowOn moved only the input pane. For that pane this call names the folder already
        // open, which must count as success.
        ASSERT_TRUE(dir->setPath(QStringLiteral("/")));
        dir->setFocus();
        EXPECT_EQ(dir->listIndex(), -1);
        QTest::keyClick(dir, Qt::Key_Backspace);
        EXPECT_EQ(dir->path(), QStringLiteral("/"));
        EXPECT_EQ(dir->listIndex(), -1);
    }
}

TEST_F(QueueTest, DriveListEnterMovesTheFocusToItsFolderList) {
    frmMain &w = startWindow();
    // hasFocus() is true only in the active window, so the window is activated before focus is
    // tested.
    w.activateWindow();
    w.dlbDriveIn->setFocus();
    QTest::keyClick(w.dlbDriveIn, Qt::Key_Return);
    EXPECT_TRUE(w.dlbDirIn->hasFocus());
    w.dlbDriveOut->setFocus();
    QTest::keyClick(w.dlbDriveOut, Qt::Key_Return);
    EXPECT_TRUE(w.dlbDirOut->hasFocus());
}

TEST_F(QueueTest, OutputFolderChangeUpdatesThePathTextAndDriveChangeTheFreeSpace) {
    // Deep enough that Path_Abbreviate has to shorten it, which the check for "..." relies on.
    const QString out = makeFolder(QStringLiteral("a/b/c/d/out"));
    frmMain &w = startWindow();
    // A text the program would not write, so any refresh of the label would show.
    w.lblDriveOut->setText(QStringLiteral("marker"));
    w.dlbDirOut->setPath(out);
    EXPECT_EQ(w.txbDirOutPath->text(), Path_Abbreviate(out + QLatin1Char('/')));
    EXPECT_TRUE(w.txbDirOutPath->text().contains(QStringLiteral("...")));
    EXPECT_EQ(w.lblDriveOut->text(), QStringLiteral("marker")); // a folder change leaves it
    w.FreeSpace_Show();
    // Other programs change the free space meanwhile: compare the form only.
    const QString label = w.lblDriveOut->text();
    EXPECT_TRUE(label.startsWith(QStringLiteral("解凍先フォルダ名 ("))) << label.toStdString();
    EXPECT_TRUE(label.endsWith(QStringLiteral("M Free)"))) << label.toStdString();
    EXPECT_FALSE(FreeSpace_Make(w.dlbDriveOut->drive()).isEmpty());
}

// A volume of its own: a tmpfs mounted for the test (needs root).
class MountedVolume {
  public:
    // The folder has to exist before it can be a mount point. Any result but 0 counts as not
    // mounted, including the negative values execute() returns when the command cannot be started.
    explicit MountedVolume(const QString &where) : where_(where) {
        QDir().mkpath(where);
        mounted_ = QProcess::execute(QStringLiteral("mount"),
                                     {QStringLiteral("-t"), QStringLiteral("tmpfs"), QStringLiteral("-o"),
                                      QStringLiteral("size=1m"), QStringLiteral("tmpfs"), where}) == 0;
    }
    // Also unmounts when a failed ASSERT leaves the test early.
    ~MountedVolume() { unmount(); }
    bool mounted() const { return mounted_; }
    // The flag makes a second call do nothing, so a test may unmount by hand and still let the
    // destructor run.
    void unmount() {
        if (mounted_)
            QProcess::execute(QStringLiteral("umount"), {where_});
        mounted_ = false;
    }

  private:
    QString where_;
    bool mounted_ = false;
};

// Compares roots because the text of an entry may hold more than the root. Gives the first match,
// or -1 if no entry has that root.
int driveIndex(const DriveListBox *list, const QString &root) {
    for (int i = 0; i < list->count(); ++i)
        if (driveRoot(list->itemText(i)) == root)
            return i;
    return -1;
}

TEST_F(QueueTest, DriveChangeOpensTheDrivesFolderAndAGoneDriveFallsBack) {
    if (geteuid() != 0)
        GTEST_SKIP() << "mounting a volume needs root";
    const QString where = makeFolder(QStringLiteral("volume"));
    MountedVolume volume(where);
    if (!volume.mounted())
        GTEST_SKIP() << "tmpfs cannot be mounted here";
    // Made after mounting, because a mount hides whatever the folder held before.
    QDir(where).mkpath(QStringLiteral("sub"));
    makeFiles(where + QStringLiteral("/sub"), {QStringLiteral("a.lzh")});

    frmMain &w = windowOn(home_);
    for (DriveListBox *list : {w.dlbDriveIn, w.dlbDriveOut})
        list->refreshVolumes();
    // Both indexes are read once and used to the end, so the lists must not be refreshed later in
    // the test.
    const int other = driveIndex(w.dlbDriveIn, where);
    const int system = w.dlbDriveIn->currentIndex();
    ASSERT_GE(other, 0);

    // A drive never visited opens at its root; the file list follows.
    w.dlbDriveIn->setCurrentIndex(other);
    EXPECT_EQ(w.dlbDirIn->path(), where);
    EXPECT_EQ(w.flbFileIn->path(), where);
    ASSERT_TRUE(w.dlbDirIn->setPath(where + QStringLiteral("/sub")));
    EXPECT_EQ(w.flbFileIn->count(), 1);
    // Each drive keeps its current folder.
    w.dlbDriveIn->setCurrentIndex(system);
    EXPECT_EQ(w.dlbDirIn->path(), home_);
    w.dlbDriveIn->setCurrentIndex(other);
    EXPECT_EQ(w.dlbDirIn->path(), where + QStringLiteral("/sub"));

    // The output drive list shows the free space of the drive it selects.
    w.dlbDriveOut->setCurrentIndex(driveIndex(w.dlbDriveOut, where));
    // The output pane was never on this volume, yet it opens at sub and not at the root: the
    // current folder is kept per drive and shared by both panes.
    EXPECT_EQ(w.dlbDirOut->path(), where + QStringLiteral("/sub"));
    // The exact figure can be compared here because nothing else writes to this small volume.
    EXPECT_EQ(w.lblDriveOut->text(),
              QStringLiteral("解凍先フォルダ名") + FreeSpace_Make(w.dlbDriveOut->drive()));

    // The volume goes away while the lists still offer it: choosing it sends
    // each drive list back to the drive its folder list shows, without a message.
    w.dlbDriveIn->setCurrentIndex(system);
    w.dlbDriveOut->setCurrentIndex(driveIndex(w.dlbDriveOut, QStringLiteral("/")));
    ASSERT_EQ(w.dlbDirIn->path(), home_);
    // Gives the output pane a known folder too, so that the fallback below has a definite place to
    // return to.
    w.dlbDirOut->setPath(home_);
    // Unmount first, since a folder cannot be removed while a volume is mounted on it.
    volume.unmount();
    QDir(where).removeRecursively();
    MessageBoxAnswerer noMessage(QMessageBox::Ok);
    w.dlbDriveIn->setCurrentIndex(other);
    EXPECT_EQ(w.dlbDirIn->path(), home_);
    EXPECT_EQ(w.dlbDriveIn->currentIndex(), system);
    w.dlbDriveOut->setCurrentIndex(driveIndex(w.dlbDriveOut, where));
    EXPECT_EQ(w.dlbDirOut->path(), home_);
    EXPECT_EQ(driveRoot(w.dlbDriveOut->drive()), QStringLiteral("/"));
    // Other programs can change the free space of this drive, so only the start of the label is
    // checked.
    EXPECT_TRUE(w.lblDriveOut->text().startsWith(QStringLiteral("解凍先フォルダ名 (")));
    EXPECT_TRUE(noMessage.seen().isEmpty());
}

TEST_F(QueueTest, UnreadableFolderCannotBeOpened) {
    // Permission bits do not stop root, so the refusal could not be provoked.
    if (geteuid() == 0)
        GTEST_SKIP() << "root reads every folder";
    const QString locked = makeFolder(QStringLiteral("locked"));
    // Without the read bit the folder cannot be listed, although it exists.
    QFile::setPermissions(locked, QFileDevice::WriteOwner);
    frmMain &w = startWindow();
    EXPECT_FALSE(w.dlbDirIn->setPath(locked));
    EXPECT_EQ(w.dlbDirIn->path(), home_);
    // Given back so that the folder can be cleaned up. The checks above are not fatal, so this
    // line is reached even if one of them fails.
    QFile::setPermissions(locked, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
}

} // namespace
} // namespace pelimoor::testing
