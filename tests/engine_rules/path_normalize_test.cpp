// Path_Normalize and File_Exist against a real folder tree.
#include "engine/path_rules.h"
#include "tests/support/fat_volume.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace pelimoor;

namespace {

void makeFile(const QString &path) {
    QFile file(path);
    // A failed ASSERT leaves only this helper, and the macro needs a function that returns void;
    // the caller runs on with the failure recorded.
    ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << path.toStdString();
    file.write("x");
}

class FolderTree : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(temp.isValid());
        root = temp.path();
        QDir dir(root);
        ASSERT_TRUE(dir.mkpath(u"Program Files/App"_qs));
        ASSERT_TRUE(dir.mkpath(u"書庫/ﾃﾞｰﾀ"_qs));
        makeFile(root + u"/Program Files/App/data.LZH"_qs);
        makeFile(root + u"/書庫/ﾃﾞｰﾀ/アーカイブ.lzh"_qs);
        makeFile(root + u"/Program Files/App/Twin.lzh"_qs);
        // A hard link gives one file two names, so both entries share an inode number, and that
        // number alone can't tell which name was typed.
        ASSERT_EQ(link(QFile::encodeName(root + u"/Program Files/App/Twin.lzh"_qs).constData(),
                       QFile::encodeName(root + u"/Program Files/App/tWIN.LZH"_qs).constData()),
                  0);
        // A relative target is resolved from the folder that holds the link, so this leads to the
        // tree's own "Program Files".
        ASSERT_EQ(symlink("Program Files", QFile::encodeName(root + u"/link"_qs).constData()), 0);
        ASSERT_EQ(symlink("missing", QFile::encodeName(root + u"/dangling"_qs).constData()), 0);
    }

    QTemporaryDir temp;
    QString root;
};

// An NTFS-like lookup over the tree, for Windows-syntax paths: "C:\" stands for
// the tree's root and names compare without regard to case. It records what
// it was asked, so the tests see which prefixes of the input are looked up.
struct CaseInsensitiveDrive {
    QString root;
    // A pointer lets the const call operator append, and the test reads the list through its own
    // variable.
    QStringList *asked;

    std::optional<QString> operator()(const QString &path) const {
        // Logged before any check, so failed lookups show up in the list too.
        asked->append(path);
        if (path.size() < 3 || path.left(3).compare(u"c:\\"_qs, Qt::CaseInsensitive) != 0)
            return std::nullopt;
        QString folder = root;
        QString found;
        // Walks down one component at a time and returns the disk spelling of the last one only.
        // For "c:\program files\app" the first round finds "Program Files" and moves the folder
        // there, and the second finds "App", which is the result.
        for (const QString &part : path.mid(3).split(u'\\')) {
            const QStringList entries = QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot);
            const auto it = std::find_if(entries.begin(), entries.end(), [&](const QString &entry) {
                return entry.compare(part, Qt::CaseInsensitive) == 0;
            });
            // A doubled backslash gives an empty part: "c:\\program files" leaves "\program files"
            // after the first three characters, which splits into "" and "program files". The end
            // check must also come before the iterator is read.
            if (part.isEmpty() || it == entries.end())
                return std::nullopt;
            found = *it;
            // The descent uses the spelling found, not the one typed, because the host's file
            // system may be case-sensitive.
            folder += u'/' + found;
        }
        return found;
    }
};

} // namespace

TEST_F(FolderTree, PosixPathsTakeTheSpellingOnDisk) {
    const struct {
        QString input;
        // An empty string means that the path was refused or not found. In the QChar(0) row, a C
        // call would stop at the NUL and see the existing "Program Files", so that row fails if
        // the rest is silently dropped.
        QString expected;
    } table[] = {
        {root + u"/Program Files/App/"_qs, root + u"/Program Files/App"_qs},
        {root + u"/Program Files/App"_qs, root + u"/Program Files/App"_qs},
        {root + u"/Program Files/App/data.LZH"_qs, root + u"/Program Files/App/data.LZH"_qs},
        {root + u"/Program Files/App/data.LZH/"_qs, root + u"/Program Files/App/data.LZH"_qs},
        {root + u"/書庫/ﾃﾞｰﾀ/アーカイブ.lzh"_qs, root + u"/書庫/ﾃﾞｰﾀ/アーカイブ.lzh"_qs},
        // Two names of one file that differ only in case: each keeps its own.
        {root + u"/Program Files/App/Twin.lzh"_qs, root + u"/Program Files/App/Twin.lzh"_qs},
        {root + u"/Program Files/App/tWIN.LZH"_qs, root + u"/Program Files/App/tWIN.LZH"_qs},
        {root + u"/link/App"_qs, root + u"/link/App"_qs}, // a link keeps its own name
        {root + u"/dangling"_qs, root + u"/dangling"_qs}, // the entry itself exists
        {root + u"/program files/app"_qs, u""_qs},        // a case-sensitive file system
        {root + u"/Program Files/Missing/x.lzh"_qs, u""_qs},
        {root + u"/Program Files/App/nothing.lzh"_qs, u""_qs},
        {root + u"//Program Files"_qs, u""_qs}, // an empty component names nothing
        {root + u"/./Program Files"_qs, u""_qs},
        {root + u"/Program Files"_qs + QChar(0) + u"junk"_qs, u""_qs},
        {root + u"/Program Files/../Program Files"_qs, u""_qs},
        {u"/"_qs, u"/"_qs},
        {u"Program Files/App"_qs, u""_qs}, // not a full path
        {u""_qs, u""_qs},
        {u"C:\\Program Files"_qs, u""_qs},
    };
    for (const auto &row : table) {
        SCOPED_TRACE(row.input.toStdString());
        // As std::string, a mismatch prints as readable text, and a null and an empty QString
        // compare equal.
        EXPECT_EQ(Path_Normalize(row.input, PathSyntax::posix()).toStdString(), row.expected.toStdString());
    }
}

TEST_F(FolderTree, WindowsPathsTakeTheSpellingOnDisk) {
    QStringList asked;
    const CaseInsensitiveDrive drive{root, &asked};
    // The drive letter comes out in upper case, although the functor returns only names of
    // components. For "c:\" alone it would return nothing, so the root has to be accepted without
    // its help. Share paths and "c:" without a backslash have no root here and give an empty
    // result.
    const struct {
        QString input;
        QString expected;
    } table[] = {
        {u"c:\\program files\\app\\"_qs, u"C:\\Program Files\\App"_qs},
        {u"c:\\PROGRAM FILES\\APP\\DATA.lzh"_qs, u"C:\\Program Files\\App\\data.LZH"_qs},
        {u"c:\\書庫\\ﾃﾞｰﾀ"_qs, u"C:\\書庫\\ﾃﾞｰﾀ"_qs},
        {u"c:\\"_qs, u"C:\\"_qs},
        {u"c:\\program files\\missing\\x"_qs, u""_qs},
        {u"c:\\\\program files"_qs, u""_qs},
        {u"\\\\server\\share\\x.lzh"_qs, u""_qs},
        {u"c:program files"_qs, u""_qs},
        {u"c:"_qs, u""_qs},
        {u""_qs, u""_qs},
    };
    for (const auto &row : table) {
        SCOPED_TRACE(row.input.toStdString());
        EXPECT_EQ(Path_Normalize(row.input, PathSyntax::windows(), drive).toStdString(),
                  row.expected.toStdString());
    }
}

TEST_F(FolderTree, LooksUpEachPrefixOfTheInputOnce) {
    QStringList asked;
    const CaseInsensitiveDrive drive{root, &asked};
    Path_Normalize(u"c:\\program files\\app\\"_qs, PathSyntax::windows(), drive);
    // The prefixes are asked for in the typed spelling, shortest first. Neither the root nor the
    // trailing backslash causes a lookup of its own, so two components make two calls.
    EXPECT_EQ(asked, (QStringList{u"c:\\program files"_qs, u"c:\\program files\\app"_qs}));
    // The functor still points at this list, so the old entries must go before the second walk.
    asked.clear();
    Path_Normalize(u"c:\\nothing\\app\\x"_qs, PathSyntax::windows(), drive);
    EXPECT_EQ(asked, QStringList{u"c:\\nothing"_qs}); // the first miss ends the walk
}

TEST_F(FolderTree, FileExistOpensFilesOnly) {
    // A plain open of a FIFO for reading blocks until a writer comes, and there is none here, so a
    // blocking File_Exist would hang the test.
    ASSERT_EQ(mkfifo(QFile::encodeName(root + u"/fifo"_qs).constData(), 0600), 0);
    // Links are followed here: the dangling one is false, though Path_Normalize accepts it as an
    // entry of its folder.
    const struct {
        QString path;
        bool expected;
    } table[] = {
        {root + u"/Program Files/App/data.LZH"_qs, true},
        {root + u"/書庫/ﾃﾞｰﾀ/アーカイブ.lzh"_qs, true},
        {root + u"/link/App/data.LZH"_qs, true},
        {root + u"/fifo"_qs, true}, // opens at once, without waiting for a writer
        {root + u"/Program Files/App"_qs, false},
        {root + u"/Program Files/App/missing.lzh"_qs, false},
        {root + u"/dangling"_qs, false},
        {root + u"/Program Files/App/data.LZH"_qs + QChar(0) + u"x"_qs, false},
        {u""_qs, false},
    };
    for (const auto &row : table) {
        SCOPED_TRACE(row.path.toStdString());
        EXPECT_EQ(File_Exist(row.path), row.expected);
    }
}

TEST_F(FolderTree, FileExistIsFalseWithoutReadAccess) {
    if (geteuid() == 0)
        GTEST_SKIP() << "running as root: file permissions do not refuse the open";
    const QString path = root + u"/Program Files/App/data.LZH"_qs;
    ASSERT_EQ(chmod(QFile::encodeName(path).constData(), 0), 0);
    // The entry is still listed in its folder, but mode 0 refuses the open even to the owner, and
    // it is the open that decides.
    EXPECT_FALSE(File_Exist(path));
    chmod(QFile::encodeName(path).constData(), 0644);
}

// On a case-insensitive folder the typed spelling finds the entry, and the
// output takes the spelling the folder lists.
TEST(PathNormalizeCaseInsensitive, TakesTheListedSpelling) {
    if (geteuid() != 0)
        GTEST_SKIP() << "mounting a case-folding tmpfs needs root";
    QTemporaryDir mountPoint;
    ASSERT_TRUE(mountPoint.isValid());
    const QByteArray target = QFile::encodeName(mountPoint.path());
    if (mount("none", target.constData(), "tmpfs", 0, "casefold") != 0)
        GTEST_SKIP() << "this kernel mounts no case-folding tmpfs: " << strerror(errno);
    const QString folder = mountPoint.path() + u"/fold"_qs;
    bool folding = QDir().mkdir(folder);
    if (folding) {
        // The flag has to be set while the folder is still empty, before "Sub Folder" is made;
        // folders created inside then inherit it.
        const int fd = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY);
        int flags = 0;
        // The chain stops at the first failure. The comma expression adds the case-folding bit to
        // the flags just read and writes them all back, so the other flags survive.
        folding = fd >= 0 && ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0 &&
                  (flags |= FS_CASEFOLD_FL, ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0);
        // An open descriptor inside the mount would keep it busy and make the umount below fail.
        if (fd >= 0)
            ::close(fd);
    }
    if (folding) {
        QDir().mkdir(folder + u"/Sub Folder"_qs);
        makeFile(folder + u"/Sub Folder/Data.LZH"_qs);
        // These are EXPECT and not ASSERT, so a mismatch doesn't leave the test before the umount.
        EXPECT_EQ(Path_Normalize(folder + u"/SUB FOLDER/data.lzh"_qs, PathSyntax::posix()),
                  folder + u"/Sub Folder/Data.LZH"_qs);
        EXPECT_EQ(Path_Normalize(folder + u"/sub folder/"_qs, PathSyntax::posix()),
                  folder + u"/Sub Folder"_qs);
    }
    // Unmounting comes before the skip, which returns from the test, and before QTemporaryDir
    // removes the folder that serves as mount point.
    umount(target.constData());
    if (!folding)
        GTEST_SKIP() << "the tmpfs does not fold case on this kernel";
}

// The same on a FAT volume through FUSE, which folds case and gives each
// spelling of a name an inode number of its own.
TEST(PathNormalizeCaseInsensitive, TakesTheListedSpellingOnAFatVolume) {
    const testutil::FatVolume volume;
    if (!volume.ready())
        GTEST_SKIP() << "no FAT volume: " << volume.why();
    const QString root = QFile::decodeName(volume.path().c_str());
    ASSERT_TRUE(QDir().mkdir(root + u"/Sub Folder"_qs));
    makeFile(root + u"/Sub Folder/Data.LZH"_qs);
    makeFile(root + u"/Sub Folder/readme.txt"_qs);
    // The reverse of the hard-link rows: there two names share one inode, while here "DATA.lzh"
    // and "Data.LZH" are one entry with differing numbers. A match by inode alone would fail in
    // both.
    const std::pair<QString, QString> cases[] = {
        {u"/SUB FOLDER/data.lzh"_qs, u"/Sub Folder/Data.LZH"_qs},
        {u"/sub folder/DATA.lzh"_qs, u"/Sub Folder/Data.LZH"_qs},
        {u"/Sub Folder/Data.LZH"_qs, u"/Sub Folder/Data.LZH"_qs},
        {u"/sub folder/README.TXT"_qs, u"/Sub Folder/readme.txt"_qs},
        {u"/sub folder/"_qs, u"/Sub Folder"_qs},
        {u"/sub folder/missing.lzh"_qs, QString()},
    };
    for (const auto &[typed, listed] : cases) {
        SCOPED_TRACE(typed.toStdString());
        // An empty expectation must stay empty; joined to the root it would turn into the root's
        // own path.
        EXPECT_EQ(Path_Normalize(root + typed, PathSyntax::posix()).toStdString(),
                  (listed.isEmpty() ? QString() : root + listed).toStdString());
    }
}
