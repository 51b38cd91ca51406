// The new folder's name: the check, the folder it makes, and making it on disk.
#include "dialogs/mkdir_rules.h"
#include "tests/support/qt_printers.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <unistd.h>

namespace pelimoor {
namespace {

TEST(NameCheck, ASeparatorIsTakenOnlyAsTheLastCharacter) {
    // Both separators count whatever the platform, since the check takes no syntax. In new
    // followed by two backslashes the first one is not the last character, so the name is refused.
    // An empty name and wildcards pass here; whether such a folder can be made shows only when it
    // is created.
    const std::pair<const char *, bool> cases[] = {
        {"new", true},   {"new\\", true},          {"new/", true},    {"\\", true},
        {"/", true},     {"a\\b", false},          {"a/b", false},    {"\\new", false},
        {"/new", false}, {"new\\\\", false},       {"new/\\", false}, {"..\\x", false},
        {"../x", false}, {"新しいフォルダ", true}, {"a b  ", true},   {"*?<>|:\"", true},
        {"", true},
    };
    for (auto [name, accepted] : cases)
        EXPECT_EQ(Name_Acceptable(QString::fromUtf8(name)), accepted) << name;
}

TEST(MkdirTarget, TheNewFolderSitsDirectlyInTheOutputFolder) {
    struct Case {
        const char *genDir, *name, *target;
        const PathSyntax &syntax;
    };
    const PathSyntax &win = PathSyntax::windows();
    const PathSyntax &posix = PathSyntax::posix();
    const Case cases[] = {
        {"C:\\", "new", "C:\\new", win},
        {"C:\\work", "new", "C:\\work\\new", win},
        {"C:\\work", "new\\", "C:\\work\\new", win},
        {"C:\\work", "\\", "C:\\work", win}, // the output folder itself: its creation fails
        {"/", "new", "/new", posix},
        {"/work", "new", "/work/new", posix},
        {"/work", "new/", "/work/new", posix},
        {"/work", "new\\", "/work/new", posix},
        {"/work", "/", "/work", posix},
        {"/work", ".", "", posix},  // would name the output folder
        {"/work", "..", "", posix}, // would name its parent
        {"/work", "../", "", posix},
        {"/work", "./", "", posix},
        {"C:\\work", "..\\", "", win},
        {"/work", "...", "/work/...", posix},
        {"", "new", "", posix}, // the output folder could not be resolved: nothing at the root
        {"", "new", "", win},
    };
    for (const Case &c : cases)
        EXPECT_EQ(Mkdir_Target(QString::fromUtf8(c.genDir), QString::fromUtf8(c.name), c.syntax),
                  QString::fromUtf8(c.target))
            << c.genDir << " + " << c.name;
}

// The temporary folder plays the output folder and is removed with its contents when the test
// ends.
class MkdirMake : public ::testing::Test {
  protected:
    QString out() const { return QDir::cleanPath(root_.path()); }
    QTemporaryDir root_;
};

TEST_F(MkdirMake, MakesOneLevelAndNothingElse) {
    const QString target = Mkdir_Target(out(), QStringLiteral("new/"));
    ASSERT_TRUE(Mkdir_Make(target));
    EXPECT_TRUE(QFileInfo(out() + QStringLiteral("/new")).isDir());
    // A second time the folder exists: the creation fails.
    EXPECT_FALSE(Mkdir_Make(target));
    // Missing parents are not made.
    EXPECT_FALSE(Mkdir_Make(out() + QStringLiteral("/missing/child")));
    // The failed call must not have made the parent on its way to the child.
    EXPECT_FALSE(QFileInfo::exists(out() + QStringLiteral("/missing")));
    // The output folder itself, and nothing at all.
    EXPECT_FALSE(Mkdir_Make(Mkdir_Target(out(), QStringLiteral("/"))));
    // An empty target is how Mkdir_Target answers a refused name, so passing that answer straight
    // on makes nothing.
    EXPECT_FALSE(Mkdir_Make(QString()));
    EXPECT_EQ(QDir(out()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList{"new"});
}

TEST_F(MkdirMake, ANameThatIsAFileOrALinkFails) {
    QFile file(out() + QStringLiteral("/taken"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    EXPECT_FALSE(Mkdir_Make(Mkdir_Target(out(), QStringLiteral("taken"))));
    EXPECT_TRUE(QFileInfo(file.fileName()).isFile());

    // A link to nowhere looks absent to QFileInfo::exists, which follows links, but its name is
    // taken all the same. The folder must not appear at the link's target either.
    ASSERT_TRUE(QFile::link(out() + QStringLiteral("/nowhere"), out() + QStringLiteral("/dangling")));
    EXPECT_FALSE(Mkdir_Make(Mkdir_Target(out(), QStringLiteral("dangling"))));
    EXPECT_FALSE(QFileInfo::exists(out() + QStringLiteral("/nowhere")));
}

TEST_F(MkdirMake, NamesTheFileSystemRefusesFail) {
    // 255 characters of kana: 765 bytes, more than a file name may hold.
    EXPECT_FALSE(Mkdir_Make(Mkdir_Target(out(), QString(255, QChar(0x3042)))));
    // 255 ASCII characters fit exactly.
    EXPECT_TRUE(Mkdir_Make(Mkdir_Target(out(), QString(255, QLatin1Char('a')))));
}

TEST_F(MkdirMake, AReadOnlyOutputFolderFails) {
    if (geteuid() == 0)
        GTEST_SKIP() << "root may write into any folder";
    const QString locked = out() + QStringLiteral("/locked");
    ASSERT_TRUE(QDir().mkdir(locked));
    // Read and execute let the folder be entered and listed; without write no entry can be added
    // to it.
    ASSERT_TRUE(QFile::setPermissions(locked, QFile::ReadOwner | QFile::ExeOwner));
    EXPECT_FALSE(Mkdir_Make(Mkdir_Target(locked, QStringLiteral("new"))));
    // Write comes back before the check, so that whatever was made inside could be deleted with
    // the temporary folder.
    QFile::setPermissions(locked, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    EXPECT_FALSE(QFileInfo::exists(locked + QStringLiteral("/new")));
}

} // namespace
} // namespace pelimoor
