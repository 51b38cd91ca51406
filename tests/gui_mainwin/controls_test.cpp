// The controls on their own: volumes and drive texts, the file pattern,
// the folder list's index model, twips.
#include "controls/drive_list.h"
#include "controls/file_list.h"
#include "controls/folder_list.h"
#include "controls/twips.h"
#include "controls/volumes.h"
#include "tests/support/window_fixture.h"

#include <QDir>

namespace pelimoor::testing {
namespace {

// Exercises the path helpers and the list widgets directly, without opening the main window. The
// volume helpers turn a mount root and label into the text a drive list shows, cut that text back
// to its root, and find the volume a path lies on. The drive and folder lists are given paths, and
// a counter on their changed signal tells a real change from a repeated or refused one. Pattern
// matching and twips conversion are static or free functions checked against tables. Two of the
// tests read the machine's real mounts, so they compare relations between values and not fixed
// lists.
TEST(Volumes, DriveTextAndItsRoot) {
    EXPECT_EQ(driveText(QStringLiteral("/"), QString()), QStringLiteral("/"));
    EXPECT_EQ(driveText(QStringLiteral("/media/u/STICK"), QStringLiteral("STICK")),
              QStringLiteral("/media/u/STICK [STICK]"));
    // Only a " [" with a space before it, closed by a "]" at the very end, counts as a label. So
    // "/mnt/x[1]" and "/mnt/odd]" come back whole. In "My Disk [My [Old] Disk]" the cut is made at
    // the outer " [", leaving "/media/u/My Disk", since a label may hold brackets itself.
    const std::pair<const char *, const char *> roots[] = {
        {"/", "/"},
        {"/media/u/STICK [STICK]", "/media/u/STICK"},
        {"/media/u/My Disk [My [Old] Disk]", "/media/u/My Disk"},
        {"/mnt/x[1]", "/mnt/x[1]"},
        {"/mnt/data", "/mnt/data"},
        {"/mnt/odd]", "/mnt/odd]"},
    };
    for (auto [text, root] : roots)
        EXPECT_EQ(driveRoot(QString::fromUtf8(text)), QString::fromUtf8(root)) << text;
}

TEST(Volumes, TheDriveOfAPathIsTheLongestWholeComponentPrefix) {
    // The roots are nested on purpose: a path on the stick also lies under "/media/u" and "/", so
    // list order alone cannot give the right index.
    const QList<Volume> volumes = {{"/", "", "/"},
                                   {"/media/u", "", "/media/u"},
                                   {"/media/u/STICK", "STICK", "/media/u/STICK [STICK]"},
                                   {"/home", "", "/home"}};
    // The display text of a drive is accepted like a path and gives index 2. "/media/u/STICKS"
    // shares only letters with the stick's root, so it falls back to "/media/u", index 1. Relative
    // and empty paths give -1 although "/" is in the list.
    const std::pair<const char *, int> cases[] = {
        {"/", 0},
        {"/etc/fstab", 0},
        {"/media/u", 1},
        {"/media/user/x", 0}, // "/media/u" is no component prefix of it
        {"/media/u/STICK/a/b.lzh", 2},
        {"/media/u/STICK [STICK]", 2},
        {"/media/u/STICKS", 1},
        {"/home/u", 3},
        {"relative/path", -1},
        {"", -1},
    };
    for (auto [path, index] : cases)
        EXPECT_EQ(volumeOfPath(volumes, QString::fromUtf8(path)), index) << path;
}

TEST(Volumes, PseudoFileSystemsAreLeftOut) {
    const QList<Volume> volumes = mountedLocalVolumes();
    // An empty list would let the loop below pass without checking one volume.
    ASSERT_FALSE(volumes.isEmpty());
    bool hasRoot = false;
    for (const Volume &v : volumes) {
        hasRoot = hasRoot || v.root == QLatin1String("/");
        // Each name is tested as the root itself and with a slash after it, so a mount such as
        // "/devices" would not be mistaken for "/dev".
        for (const char *system : {"/proc", "/sys", "/dev"})
            EXPECT_FALSE(v.root == QLatin1String(system) || v.root.startsWith(QLatin1String(system) + '/'))
                << v.root.toStdString();
        EXPECT_TRUE(QFileInfo(v.root).isDir()) << v.root.toStdString();
        EXPECT_EQ(v.text, driveText(v.root, v.label));
    }
    EXPECT_TRUE(hasRoot);
}

TEST(DriveList, SelectsTheDriveOfAPathAndRefusesUnknownOnes) {
    DriveListBox list;
    int changes = 0;
    QObject::connect(&list, &DriveListBox::changed, [&] { ++changes; });
    // A new list has no drive selected until setDrive succeeds.
    EXPECT_TRUE(list.drive().isEmpty());
    ASSERT_TRUE(list.setDrive(QDir::currentPath()));
    EXPECT_EQ(changes, 1);
    // drive() returns the display text, which may carry a label, so both sides are reduced to a
    // volume index before they are compared.
    EXPECT_EQ(volumeOfPath(mountedLocalVolumes(), QDir::currentPath()),
              volumeOfPath(mountedLocalVolumes(), driveRoot(list.drive())));
    ASSERT_TRUE(list.setDrive(QDir::currentPath())); // already selected: no change event
    EXPECT_EQ(changes, 1);
    const QString before = list.drive();
    EXPECT_FALSE(list.setDrive(QStringLiteral("relative")));
    EXPECT_FALSE(list.setDrive(QString()));
    EXPECT_EQ(list.drive(), before);
}

struct MatchCase {
    const char *pattern;
    const char *name;
    bool matches;
};

TEST(FileList, PatternsMatchWithoutRegardToCase) {
    // A list of patterns is split at ";" and one match is enough. "*.*" also takes a name without
    // a dot, as README shows, while "*.LZH" insists on the dot and refuses "datalzh". Case is
    // ignored, but full-width letters are not equal to their ASCII forms.
    const MatchCase cases[] = {
        {"*.LZH", "data.lzh", true},
        {"*.LZH", "DATA.LZH", true},
        {"*.LZH", "data.lzh.bak", false},
        {"*.LZH", "datalzh", false},
        {"*.LZH;*.ZIP", "x.Zip", true},
        {"*.TAR.GZ", "a.tar.gz", true},
        {"*.GZ", "a.tar.gz", true},
        {"*.Z", "a.z", true},
        {"*.Z", "a.zip", false},
        {"*.*", "README", true},
        {"abcdzyxw.___", "anything.lzh", false},
        {"*.LZH", "写真.LZH", true},
        {"*.ＬＺＨ", "a.lzh", false},
    };
    for (const MatchCase &c : cases)
        EXPECT_EQ(FileListBox::matches(QString::fromUtf8(c.pattern), QString::fromUtf8(c.name)), c.matches)
            << c.pattern << " " << c.name;
}

TEST(FolderList, IndexModelFromTheRootDown) {
    QTemporaryDir tmp;
    const QString base = QDir(tmp.path()).absolutePath();
    QDir(base).mkpath(QStringLiteral("z/inner"));
    QDir(base).mkpath(QStringLiteral("a"));
    QDir(base).mkpath(QStringLiteral(".hidden"));
    DirListBox list;
    int changes = 0;
    QObject::connect(&list, &DirListBox::changed, [&] { ++changes; });
    // The trailing slash is dropped, so path() returns the plain form and a later setPath(base)
    // counts as the same folder.
    ASSERT_TRUE(list.setPath(base + QStringLiteral("/")));
    EXPECT_EQ(list.path(), base);
    EXPECT_EQ(changes, 1);
    // For a base of "/tmp/x" the two slashes give 3 ancestors: "/", "/tmp" and "/tmp/x" itself.
    const int depth = int(base.count(QLatin1Char('/'))) + 1; // root and each component
    EXPECT_EQ(list.ancestorCount(), depth);
    EXPECT_EQ(list.count(), depth + 2); // ancestors, "a" and "z"; no hidden folder
    // Negative indexes run over the ancestors: -1 is the open folder and -depth the root.
    // Subfolders start at 0. An index beyond either end gives an empty path.
    EXPECT_EQ(list.entryPath(-depth), QStringLiteral("/"));
    EXPECT_EQ(list.entryPath(0), base + QStringLiteral("/a"));
    EXPECT_EQ(list.entryPath(1), base + QStringLiteral("/z"));
    EXPECT_TRUE(list.entryPath(2).isEmpty());
    EXPECT_TRUE(list.entryPath(-depth - 1).isEmpty());

    ASSERT_TRUE(list.setPath(base)); // the same folder: no change event
    EXPECT_EQ(changes, 1);
    EXPECT_FALSE(list.setPath(base + QStringLiteral("/missing")));
    // A subfolder "a" does exist in the open folder, but a relative path is refused and not
    // resolved against it.
    EXPECT_FALSE(list.setPath(QStringLiteral("a")));
    EXPECT_EQ(list.path(), base);

    // A folder made on disk appears after a refresh.
    QDir(base).mkdir(QStringLiteral("m"));
    list.refresh();
    EXPECT_EQ(list.listCount(), 3);
    // "m" sorts between "a" and "z", so it takes index 1 and moves "z" to 2.
    EXPECT_EQ(list.entryPath(1), base + QStringLiteral("/m"));
}

TEST(Twips, FifteenTwipsToThePixelAtNinetySixDpi) {
    // An inch has 1440 twips: 1440 / 96 = 15 and 1440 / 144 = 10.
    EXPECT_DOUBLE_EQ(twipsPerPixel(96.0), 15.0);
    EXPECT_DOUBLE_EQ(twipsPerPixel(144.0), 10.0);
    EXPECT_EQ(twipsToPixels(6240, 15.0), 416);
    // Pixels are rounded to the nearest whole number, not cut off: 6400 / 15 = 426.67 gives 427,
    // and 100 / 15 = 6.67 gives 7.
    EXPECT_EQ(twipsToPixels(6400, 15.0), 427);
    EXPECT_EQ(twipsToPixels(100, 15.0), 7);
    EXPECT_DOUBLE_EQ(pixelsToTwips(208, 15.0), 3120);
    EXPECT_EQ(twipsToPixels(TwipsRect{120, 720, 2775, 930}, 15.0), QRect(8, 48, 185, 62));
}

} // namespace
} // namespace pelimoor::testing
