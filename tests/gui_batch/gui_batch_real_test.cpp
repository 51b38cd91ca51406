// The run buttons with the real archiver libraries on real archives of several
// families, in each of the four modes, through the real main window (offscreen).
#include "engine/app_settings.h"
#include "engine/archiver_library.h"
#include "engine/names/file_names.h"
#include "engine/path_rules.h"
#include "mainwin/frmMain.h"
#include "tests/support/main_window_start.h"
#include "tests/support/window_test_main.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QScopeGuard>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <filesystem>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace pelimoor;
using namespace pelimoor::testing;

namespace {

// Each test builds a scratch folder, starts the main window in it, queues archives, clicks one of
// the run buttons and then checks the log, the files on disk and what is left in the queue.
// Expected results come from tab-separated listings in the test data, compared by SHA-256. Which
// archiver libraries exist is known only from the application settings once the window has
// started, so availability checks and the skips based on them follow the start. The two texts here
// are the possible last lines of the log: all finished, or stopped.
const QString kAllDone = QStringLiteral("全て終了しました");
const QString kStopped = QStringLiteral("中断しました");

// What goes bad before the archive's turn.
enum Spoil { ArchiveGone, OutputGone, OutputReadOnly, OutputFull };

struct Sample {
    const char *file;     // under the test data folder
    const char *expected; // tree listing under the test data folder, or nullptr: the archive must fail
    int family;           // index into familyAvailable()
};

enum { Lzh, Zip, Cab, Tar };

// The main window with fresh settings on the real libraries next to the
// program, started in folder.
std::unique_ptr<frmMain> startOnRealLibraries(const QString &folder) {
    // The current folder belongs to the whole process, so each test moves it into its own scratch
    // folder again.
    QDir::setCurrent(folder);
    // Settings are shared through appSettings() and outlive a test, so they are reset before the
    // window is built; otherwise values from the previous test could carry over.
    resetAppSettings();
    setArchiverLibraries(nullptr);
    return startMainWindow();
}

// Call it after startOnRealLibraries(), which resets the settings it reads. An unknown family
// number counts as unavailable.
bool familyAvailable(int family) {
    const ExtractSettings &e = appSettings().extract;
    switch (family) {
    case Lzh:
        return e.lzh.available;
    case Zip:
        return e.zip.available;
    case Cab:
        return e.cab.available;
    case Tar:
        return e.tar.available;
    }
    return false;
}

// The order is the queue order. fatVolume() relies on the LZH tree coming first: it queues its
// archive of links right after it, which puts the links ahead of the ZIP, CAB and TAR samples. The
// corrupt archive shares the Lzh family but has no listing, so it never counts as a further
// working family.
const Sample kSamples[] = {
    {"lzh/h1_tree.lzh", "lzh/expected/h1_tree.lzh.tsv", Lzh},
    {"zip/tree_deflate.zip", "zip/expected/tree_deflate.zip.tsv", Zip},
    {"cab/tree_mszip.cab", "cab/expected/tree_mszip.cab.tsv", Cab},
    {"tar/tree.tgz", "tar/expected/tree.tgz.tsv", Tar},
    {"lzh/corrupt_crc.lzh", nullptr, Lzh},
};

// The macro is joined to the slash at compile time, so the build must define it as a string
// literal.
QString dataPath(const char *relative) {
    return QStringLiteral(PELIMOOR_TESTDATA "/") + QString::fromUtf8(relative);
}

// One file row of a listing. The hash is kept as lowercase hex text, because it is compared
// directly with what sha256Of() returns.
struct ExpectedFile {
    QString path;
    qint64 size;
    QByteArray sha256;
};

QList<ExpectedFile> expectedFiles(const QString &listing) {
    QList<ExpectedFile> files;
    QFile file(listing);
    if (!file.open(QIODevice::ReadOnly))
        return files;
    file.readLine(); // heading
    while (!file.atEnd()) {
        // Trimming removes the line end, which would otherwise stick to the hash in the last cell
        // and make each comparison fail.
        const QList<QByteArray> cells = file.readLine().trimmed().split('\t');
        // Folder rows end in a slash and are passed over, as are rows with fewer than three cells.
        // A row "a/b.txt", "12", hash, separated by tabs, becomes one entry with size 12.
        if (cells.size() < 3 || cells[0].endsWith('/'))
            continue;
        files.append({QString::fromUtf8(cells[0]), cells[1].toLongLong(), cells[2]});
    }
    return files;
}

// Reads the file through the hash as a stream and returns lowercase hex. A file that cannot be
// opened gives an empty array, which differs from any real hash, so the comparison fails.
QByteArray sha256Of(const QString &path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QCryptographicHash hash(QCryptographicHash::Sha256);
    hash.addData(&file);
    return hash.result().toHex();
}

// A program on the path or in the system folders, or empty.
QString tool(const char *name) {
    // The search path wins. The sbin folders are tried second because mkfs.vfat is commonly
    // installed there and they may be absent from an ordinary search path.
    const QString found = QStandardPaths::findExecutable(QString::fromLatin1(name));
    return found.isEmpty()
               ? QStandardPaths::findExecutable(QString::fromLatin1(name),
                                                {QStringLiteral("/usr/sbin"), QStringLiteral("/sbin")})
               : found;
}

// The folder a mode extracts an archive into, as the run names it.
QString targetFolder(const QString &out, const QString &archive, int mode) {
    // The name is converted before it is cut, so the conversion shows in the folder name: in mode
    // 3, テスト.lzh goes into テスト.LZH, as cp932Names() checks. The mode is the index of the clicked
    // button in btnTrivo; mode 1 makes no folder of its own.
    const QString name = Path_UpperCase(archive);
    switch (mode) {
    case 1:
        return out;
    case 2:
        return out + u'/' + Digit_Cut(BaseName_Get(name));
    case 3:
        return out + u'/' + FileName_Get(name);
    default:
        return out + u'/' + BaseName_Get(name);
    }
}

} // namespace

// Qt Test runs the private slots as tests and repeats a slot once for each row of its _data
// partner. Every test owns its scratch folder and window, so none depends on the order of the
// others.
class RealLibrariesTest : public QObject {
    Q_OBJECT

  private slots:
    void runButtons_data() {
        QTest::addColumn<int>("mode");
        QTest::newRow("Trivo") << 0;
        QTest::newRow("normal") << 1;
        QTest::newRow("digit cut") << 2;
        QTest::newRow("file name") << 3;
    }
    void runButtons() {
        QFETCH(int, mode);
        QTemporaryDir root;
        const QString in = root.path() + QStringLiteral("/in");
        const QString out = root.path() + QStringLiteral("/out");
        QVERIFY(QDir().mkpath(in) && QDir().mkpath(out));
        const std::unique_ptr<frmMain> started = startOnRealLibraries(root.path());
        QVERIFY(started);
        frmMain &win = *started;
        QVERIFY(win.dlbDirOut->setPath(out));

        QList<const Sample *> used;
        QSet<int> families;
        for (const Sample &sample : kSamples) {
            // Samples whose data or library is absent are left out rather than failed, and used
            // records what was really queued for the checks below.
            if (!QFile::exists(dataPath(sample.file)) || !familyAvailable(sample.family))
                continue;
            const QString copy = in + u'/' + QFileInfo(dataPath(sample.file)).fileName();
            // The run works on a copy, so the test data stays as it is whatever happens to the
            // queued file.
            QVERIFY(QFile::copy(dataPath(sample.file), copy));
            win.ltbKaitouIn->addItem(copy);
            used.append(&sample);
            // Only archives expected to extract count, so the corrupt LZH file cannot help reach
            // the minimum of two families.
            if (sample.expected)
                families.insert(sample.family);
        }
        if (families.size() < 2)
            QSKIP("fewer than two archiver libraries with test archives are built");
        qInfo("queued: %s", qPrintable(win.queueEntries().join(u' ')));
        // Items were put straight into the list, not through the add button, so the run buttons
        // are brought up to date by hand. Qt ignores a click on a disabled button.
        win.RunButton_Check();
        // The log is read straight after the click, so the test needs the click to return only
        // when the run is over.
        QTest::mouseClick(win.btnTrivo[mode], Qt::LeftButton);

        const QStringList log = win.lstExec->lines();
        QCOMPARE(log.last(), QStringLiteral("全て終了しました"));
        QStringList failing, left;
        for (const Sample *sample : used) {
            const QString copy = in + u'/' + QFileInfo(dataPath(sample->file)).fileName();
            if (!sample->expected) {
                failing.append(copy);
                continue;
            }
            // In mode 1 all samples share the output folder, so wherever two listings name the
            // same path, their size and hash must agree.
            const QString target = targetFolder(out, copy, mode);
            for (const ExpectedFile &file : expectedFiles(dataPath(sample->expected))) {
                const QString path = target + u'/' + file.path;
                QVERIFY2(QFileInfo(path).isFile(), qPrintable(path + u'\n' + log.join(u'\n')));
                QCOMPARE(QFileInfo(path).size(), file.size);
                QCOMPARE(sha256Of(path), file.sha256);
            }
        }
        // Extracted archives leave the queue and the corrupt one stays, in queue order. The run
        // button stays enabled only if something is left to run.
        QCOMPARE(win.queueEntries(), failing);
        QCOMPARE(win.btnTrivo[0]->isEnabled(), !failing.isEmpty());
    }

    // A folder and archives named in CP932 bytes, through the real panes,
    // the add button and a run button: the panes, the queue and the log show
    // them decoded, and each archive lands in a folder of its decoded name.
    void cp932Names() {
        QTemporaryDir root;
        const QByteArray testo = "\x83\x65\x83\x58\x83\x67"; // テスト
        // The folder name is kept as raw bytes. 0x83 cannot start a UTF-8 character, so the name
        // is not valid UTF-8, and it is created with mkdir() instead of through a QString.
        const QByteArray rawFolder = QFile::encodeName(root.path()) + "/in/" + testo;
        const QString out = root.path() + QStringLiteral("/out");
        QVERIFY(QDir().mkpath(root.path() + QStringLiteral("/in")) && QDir().mkpath(out));
        QVERIFY(::mkdir(rawFolder.constData(), 0700) == 0);
        // Deletes the tree by its bytes, independent of how Qt decodes the names. Being declared
        // after root and before the window, it runs once the window is gone and before
        // QTemporaryDir does its own cleanup.
        const auto removeByBytes = qScopeGuard([&root] {
            std::error_code ec;
            std::filesystem::remove_all(QFile::encodeName(root.path()).toStdString(), ec);
        });
        const std::unique_ptr<frmMain> started = startOnRealLibraries(root.path());
        QVERIFY(started);
        frmMain &win = *started;
        if (!appSettings().extract.lzh.available || !appSettings().extract.zip.available)
            QSKIP("the LZH and ZIP libraries are not built");
        for (const auto &[fixture, ext] :
             {std::pair{"lzh/h1_tree.lzh", ".lzh"}, std::pair{"zip/tree_deflate.zip", ".zip"}}) {
            std::error_code ec;
            QVERIFY(std::filesystem::copy_file(QFile::encodeName(dataPath(fixture)).toStdString(),
                                               (rawFolder + '/' + testo + ext).toStdString(), ec));
        }
        QVERIFY(win.dlbDirOut->setPath(out));

        // The input pane opens the folder by its entry, as Enter on it does.
        QVERIFY(win.dlbDirIn->setPath(root.path() + QStringLiteral("/in")));
        QCOMPARE(win.dlbDirIn->listCount(), 1);
        // The pane's rows start with the ancestor folders, so the first subfolder is at row
        // ancestorCount(), while setListIndex(0) below addresses the same entry counted without
        // them.
        QCOMPARE(win.dlbDirIn->item(win.dlbDirIn->ancestorCount())->text(), QStringLiteral("テスト"));
        win.dlbDirIn->setFocus();
        win.dlbDirIn->setListIndex(0);
        QTest::keyClick(win.dlbDirIn, Qt::Key_Return);
        // The decoded path must still lead back to the exact bytes on disk; after entering, the
        // opened folder is itself the last ancestor row.
        QCOMPARE(Path_Encode(win.dlbDirIn->path()), rawFolder);
        QCOMPARE(win.dlbDirIn->item(win.dlbDirIn->ancestorCount() - 1)->text(), QStringLiteral("テスト"));
        QCOMPARE(win.flbFileIn->count(), 2);
        QCOMPARE(win.flbFileIn->item(0)->text(), QStringLiteral("テスト.lzh"));
        QCOMPARE(win.flbFileIn->item(1)->text(), QStringLiteral("テスト.zip"));

        QTest::mouseClick(win.btnAllAdd, Qt::LeftButton);
        QCOMPARE(win.ltbKaitouIn->count(), 2);
        QCOMPARE(win.ltbKaitouIn->item(0)->text(), root.path() + QStringLiteral("/in/テスト/テスト.lzh"));
        QCOMPARE(Path_Encode(win.queuePath(0)), rawFolder + '/' + testo + ".lzh");

        // Mode 3 keeps the extension in the folder name. By base name both archives would share
        // one folder テスト, and the two results could not be told apart.
        QTest::mouseClick(win.btnTrivo[3], Qt::LeftButton);
        const QStringList log = win.lstExec->lines();
        // The log shortens the middle of the path, and the expected text starts with /tmp, so the
        // scratch folder has to lie there.
        QVERIFY2(log.contains(QStringLiteral("[ /tmp/.../テスト/テスト.lzh ]")), qPrintable(log.join(u'\n')));
        QVERIFY2(log.contains(QStringLiteral("[ /tmp/.../テスト/テスト.zip ]")), qPrintable(log.join(u'\n')));
        QCOMPARE(log.last(), kAllDone);
        QCOMPARE(win.ltbKaitouIn->count(), 0);
        for (const auto &[folder, listing] : {std::pair{"テスト.LZH", "lzh/expected/h1_tree.lzh.tsv"},
                                              std::pair{"テスト.ZIP", "zip/expected/tree_deflate.zip.tsv"}}) {
            for (const ExpectedFile &file : expectedFiles(dataPath(listing))) {
                const QString path = out + u'/' + QString::fromUtf8(folder) + u'/' + file.path;
                QVERIFY2(QFileInfo(path).isFile(), qPrintable(path + u'\n' + log.join(u'\n')));
                QCOMPARE(sha256Of(path), file.sha256);
            }
        }
    }

    // Input or output that went bad before the archive's turn: the archive is
    // never lost (extracted, or still queued), the run ends with its last line
    // and the window is unlocked.
    void badInput_data() {
        QTest::addColumn<int>("spoil");
        QTest::addColumn<QString>("lastLine"); // empty: either ending
        QTest::addColumn<bool>("mayExtract");
        QTest::newRow("archive gone from the input folder") << int(ArchiveGone) << kAllDone << false;
        // With the output folder gone, both endings and both outcomes are accepted; what must hold
        // is that the archive is either extracted or still queued.
        QTest::newRow("output folder gone") << int(OutputGone) << QString() << true;
        QTest::newRow("output folder read-only") << int(OutputReadOnly) << kStopped << false;
        QTest::newRow("output disk full") << int(OutputFull) << kStopped << false;
    }
    void badInput() {
        QFETCH(int, spoil);
        QFETCH(QString, lastLine);
        QFETCH(bool, mayExtract);
        // Root ignores the write permission, while mounting needs root, so a single run covers
        // either the read-only row or the full-disk row, never both.
        const bool root = ::geteuid() == 0;
        if (spoil == OutputReadOnly && root)
            QSKIP("root writes into a read-only folder");
        if (spoil == OutputFull && !root)
            QSKIP("mounting a small tmpfs needs root");
        QTemporaryDir top;
        const QString in = top.path() + QStringLiteral("/in");
        const QString out = top.path() + QStringLiteral("/out");
        QVERIFY(QDir().mkpath(in) && QDir().mkpath(out));
        if (spoil == OutputFull &&
            ::mount("tmpfs", QFile::encodeName(out).constData(), "tmpfs", 0, "size=8k") != 0)
            QSKIP("a small tmpfs cannot be mounted here");
        // Undoes the mount and the read-only permission before top removes its tree, which would
        // otherwise fail on them. The detaching unmount works even if something still holds the
        // folder open.
        auto restore = qScopeGuard([&] {
            if (spoil == OutputFull)
                ::umount2(QFile::encodeName(out).constData(), MNT_DETACH);
            QFile::setPermissions(out, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        });
        const std::unique_ptr<frmMain> started = startOnRealLibraries(top.path());
        QVERIFY(started);
        frmMain &win = *started;
        if (!appSettings().extract.lzh.available)
            QSKIP("the LZH library is not built");
        QVERIFY(win.dlbDirOut->setPath(out));
        const QString archive = in + QStringLiteral("/h1_tree.lzh");
        QVERIFY(QFile::copy(dataPath("lzh/h1_tree.lzh"), archive));
        win.ltbKaitouIn->addItem(archive);
        win.RunButton_Check();
        // The damage is done after queueing and the button update, so the window has accepted a
        // good archive and a good folder and meets the problem only during the run.
        switch (spoil) {
        case ArchiveGone:
            QVERIFY(QFile::remove(archive));
            break;
        case OutputGone:
            QVERIFY(QDir(out).removeRecursively());
            break;
        case OutputReadOnly:
            QVERIFY(QFile::setPermissions(out, QFile::ReadOwner | QFile::ExeOwner));
            break;
        case OutputFull: {
            QFile filler(out + QStringLiteral("/filler"));
            // Unbuffered, so each write reports at once whether the disk took it. The loop ends at
            // the first block not fully written, after at most eight blocks of 1024 bytes on the 8
            // KiB volume.
            QVERIFY(filler.open(QIODevice::WriteOnly | QIODevice::Unbuffered));
            const QByteArray block(1024, 'x');
            while (filler.write(block) == block.size()) {
            }
            break;
        }
        }
        QTest::mouseClick(win.btnTrivo[1], Qt::LeftButton);

        const QStringList log = win.lstExec->lines();
        if (lastLine.isEmpty())
            QVERIFY(log.last() == kAllDone || log.last() == kStopped);
        else
            QVERIFY2(log.last() == lastLine, qPrintable(log.join(u'\n')));
        QVERIFY(win.pnlLeft->isEnabled() && win.pnlRight->isEnabled() && !win.btnCancel->isEnabled());
        // Mode 1 extracts straight into the output folder. The size is checked as well, so a file
        // cut short by a full disk does not count as extracted.
        const bool extracted = QFileInfo(out + QStringLiteral("/readme.txt")).isFile() &&
                               QFileInfo(out + QStringLiteral("/readme.txt")).size() == 3360;
        QVERIFY(mayExtract || !extracted);
        // Exactly one outcome may hold: extracted and gone from the queue, or not extracted and
        // still queued. This includes the deleted archive, whose entry stays although the run ends
        // normally.
        QCOMPARE(win.queueEntries(), extracted ? QStringList{} : QStringList{archive});
        QCOMPARE(win.btnTrivo[0]->isEnabled(), !extracted);
    }

    // The run button onto a FAT32 stick (an image through fusefat): the
    // samples extract, an archive with a symbolic link fails alone and stays
    // queued, and the run goes on to the end.
    void fatVolume() {
        if (::geteuid() != 0 || !QFileInfo::exists(QStringLiteral("/dev/fuse")))
            QSKIP("mounting a FUSE volume needs root and /dev/fuse");
        const QString fusefat = tool("fusefat"), mkfs = tool("mkfs.vfat"), fusermount = tool("fusermount");
        if (fusefat.isEmpty() || mkfs.isEmpty() || fusermount.isEmpty())
            QSKIP("fusefat, mkfs.vfat (dosfstools) or fusermount is missing");
        QTemporaryDir top;
        const QString in = top.path() + QStringLiteral("/in");
        const QString out = top.path() + QStringLiteral("/fat");
        const QString image = top.path() + QStringLiteral("/fat.img");
        QVERIFY(QDir().mkpath(in) && QDir().mkpath(out));
        QFile img(image);
        // 64 << 20 is 67,108,864 bytes, or 64 MiB. Resizing sets the length without writing data,
        // and mkfs then formats the image as FAT32.
        QVERIFY(img.open(QIODevice::WriteOnly) && img.resize(64 << 20));
        img.close();
        QCOMPARE(QProcess::execute(mkfs, {QStringLiteral("-F"), QStringLiteral("32"), image}), 0);
        if (QProcess::execute(fusefat, {QStringLiteral("-o"), QStringLiteral("rw+"), image, out}) != 0)
            QSKIP("fusefat cannot mount here");
        // Set only after the mount succeeded. It runs after the window is destroyed and before top
        // deletes the folder holding the mount point.
        auto unmount = qScopeGuard([&] { QProcess::execute(fusermount, {QStringLiteral("-u"), out}); });
        const std::unique_ptr<frmMain> started = startOnRealLibraries(top.path());
        QVERIFY(started);
        frmMain &win = *started;
        QVERIFY(win.dlbDirOut->setPath(out));
        QList<const Sample *> used;
        for (const Sample &sample : kSamples) {
            // Leaving out the corrupt sample also means the LZH branch below runs just once;
            // QFile::copy() does not overwrite, so a second copy of links.tar would fail the test.
            if (!sample.expected || !familyAvailable(sample.family))
                continue;
            const QString copy = in + u'/' + QFileInfo(dataPath(sample.file)).fileName();
            QVERIFY(QFile::copy(dataPath(sample.file), copy));
            win.ltbKaitouIn->addItem(copy);
            used.append(&sample);
            if (sample.family == Lzh) {
                // The archive of links comes in the middle of the run.
                const QString links = in + QStringLiteral("/links.tar");
                QVERIFY(QFile::copy(dataPath("volumes/links.tar"), links));
                if (appSettings().extract.tar.available)
                    win.ltbKaitouIn->addItem(links);
            }
        }
        if (used.size() < 2)
            QSKIP("fewer than two archiver libraries with test archives are built");
        win.RunButton_Check();
        QTest::mouseClick(win.btnTrivo[0], Qt::LeftButton);

        const QStringList log = win.lstExec->lines();
        QVERIFY2(log.last() == kAllDone, qPrintable(log.join(u'\n')));
        for (const Sample *sample : used) {
            const QString target =
                targetFolder(out, in + u'/' + QFileInfo(dataPath(sample->file)).fileName(), 0);
            for (const ExpectedFile &file : expectedFiles(dataPath(sample->expected))) {
                const QString path = target + u'/' + file.path;
                QVERIFY2(QFileInfo(path).isFile(), qPrintable(path + u'\n' + log.join(u'\n')));
                QCOMPARE(sha256Of(path), file.sha256);
            }
        }
        const QStringList kept = appSettings().extract.tar.available
                                     ? QStringList{in + QStringLiteral("/links.tar")}
                                     : QStringList{};
        QCOMPARE(win.queueEntries(), kept);
    }
};

int main(int argc, char **argv) {
    return runWindowTests<RealLibrariesTest>(argc, argv);
}

#include "gui_batch_real_test.moc"
