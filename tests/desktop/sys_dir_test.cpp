// The library folder: next to the executable in the build tree, the private
// folder of an installed tree, the executable's folder when neither holds one.
#include "engine/archiver_family.h"
#include "engine/sys_dir.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace pelimoor::testing {
namespace {

void touch(const QString &path) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
}

TEST(SysDir, BuildTreeLibrariesBesideTheExecutable) {
    QTemporaryDir root;
    const QString bin = root.filePath(QStringLiteral("build/bin"));
    touch(bin + QStringLiteral("/") + libraryFileName(ArchiverFamily::Zip));
    EXPECT_EQ(SysDir_For(bin), QDir::toNativeSeparators(bin));
}

TEST(SysDir, InstalledTreePrivateFolder) {
    QTemporaryDir root;
    const QString bin = root.filePath(QStringLiteral("usr/bin"));
    const QString lib = QDir::cleanPath(bin + QStringLiteral("/") + QStringLiteral(PELIMOOR_PRIVATE_LIBDIR));
    touch(bin + QStringLiteral("/trivo32"));
    // One library only: the folder is still the library folder, the others unavailable.
    touch(lib + QStringLiteral("/") + libraryFileName(ArchiverFamily::Lzh));
    EXPECT_EQ(SysDir_For(bin), QDir::toNativeSeparators(lib));
    EXPECT_TRUE(lib.startsWith(root.filePath(QStringLiteral("usr/lib/")))) << lib.toStdString();
}

TEST(SysDir, NoLibraryAnywhereGivesTheExecutablesFolder) {
    QTemporaryDir root;
    const QString bin = root.filePath(QStringLiteral("opt/bin"));
    QDir().mkpath(bin);
    EXPECT_EQ(SysDir_For(bin), QDir::toNativeSeparators(bin));
}

TEST(SysDir, TheRunningTestFindsTheBuiltLibraries) {
    const QDir folder(SysDir_Get());
    for (ArchiverFamily family : kAllFamilies)
        EXPECT_TRUE(QFileInfo(folder.filePath(libraryFileName(family))).isFile())
            << familyNames(family).windowsFile;
}

} // namespace
} // namespace pelimoor::testing
