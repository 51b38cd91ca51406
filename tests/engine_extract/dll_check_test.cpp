// Dll_Check and the binding of real library files: present, absent, present
// but not loadable, present but lacking an export.
#include "engine/app_settings.h"
#include "engine/archiver_qlibrary.h"
#include "engine/dll_check.h"
#include "engine/sys_dir.h"
#include "tests/support/qt_printers.h"
#include "tests/support/scripted_archivers.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace pelimoor::testing {
namespace {

// Checks which archiver libraries the program regards as usable after Dll_Check has run. The check
// writes its findings into the global application settings, and the tests read them back as a pair
// of availability and version per family. It is run against scripted libraries, against broken
// files in a temporary folder and against whatever lies beside the running program. Because the
// settings are global, these tests reset them before and after use. The last two tests cover the
// program's folder and the fixed library names and messages.
struct Probe {
    bool available;
    int16_t version;
};

// The settings keep a separate member per family, so this switch lets the tests loop over all of
// them; a new family needs its own case here.
Probe probeOf(ArchiverFamily f) {
    const ExtractSettings &s = appSettings().extract;
    switch (f) {
    case ArchiverFamily::Lzh:
        return {s.lzh.available, s.lzh.version};
    case ArchiverFamily::Zip:
        return {s.zip.available, s.zip.version};
    case ArchiverFamily::Ish:
        return {s.ish.available, s.ish.version};
    case ArchiverFamily::Arj:
        return {s.arj.available, s.arj.version};
    case ArchiverFamily::Tar:
        return {s.tar.available, s.tar.version};
    case ArchiverFamily::Cab:
        return {s.cab.available, s.cab.version};
    case ArchiverFamily::SevenZip:
        return {s.sevenZip.available, s.sevenZip.version};
    case ArchiverFamily::Rar:
        return {s.rar.available, s.rar.version};
    }
    // Reached only for a value outside the cases; it reads as unavailable with version 0.
    return {};
}

TEST(DllCheck, PresentBoundFamiliesBecomeAvailableWithVersionAndBackgroundMode) {
    resetAppSettings();
    ScriptedArchivers libs;
    uint16_t v = 110;
    // Gives each family its own version, so a value stored under the wrong family shows up. The
    // check below expects 110 plus the enum value, so the list must follow the enum's order.
    for (ArchiverFamily f : kAllFamilies)
        libs.library(f).version = v++;
    libs.zip().present = false;
    libs.arj().bindable = false; // present but cannot be bound
    // Starts from a stale "available" to prove that the check also clears the flag when the file
    // is absent.
    appSettings().extract.zip.available = true;

    Dll_Check(libs);

    // Indexed by the enum value; the two false entries are the absent Zip and the unbindable Arj.
    const bool expected[] = {true, false, true, false, true, true, true, true};
    for (ArchiverFamily f : kAllFamilies) {
        const int i = static_cast<int>(f);
        const ScriptedLibrary &lib = libs.library(f);
        EXPECT_EQ(probeOf(f).available, expected[i]) << familyTag(f).toStdString();
        if (expected[i]) {
            // For example, the family with index 2 must report 112.
            EXPECT_EQ(probeOf(f).version, 110 + i);
            // Exactly one background-mode call, with -1, is expected for a usable library.
            EXPECT_EQ(lib.backgroundCalls, QList<int32_t>({-1}));
        } else {
            EXPECT_TRUE(lib.backgroundCalls.isEmpty());
        }
        // The check must only probe: no archive is tested or extracted on the way.
        EXPECT_TRUE(lib.checkCalls.isEmpty());
        EXPECT_TRUE(lib.extractCalls.isEmpty());
    }
    EXPECT_EQ(libs.zip().versionCalls, 0); // an absent file is never called
    resetAppSettings();
}

TEST(DllCheck, UnloadableOrIncompleteLibraryFilesMakeTheirFamilyUnavailable) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    {
        // The inner block closes the file, so its text is on disk before anything tries to load
        // it.
        QFile junk(dir.filePath(QStringLiteral("libunzip32.so")));
        ASSERT_TRUE(junk.open(QIODevice::WriteOnly));
        junk.write("this is not a shared library");
    }
    ASSERT_TRUE(
        QFile::copy(QStringLiteral(PARTIAL_LIBRARY_PATH), dir.filePath(QStringLiteral("libunlha32.so"))));
    resetAppSettings();
    QLibraryArchivers libs(dir.path());
    // Finding the file and binding it are separate steps: both bad files count as found, yet end
    // up unavailable below.
    EXPECT_TRUE(libs.library(ArchiverFamily::Lzh).fileFound());
    EXPECT_TRUE(libs.library(ArchiverFamily::Zip).fileFound());
    EXPECT_FALSE(libs.library(ArchiverFamily::Tar).fileFound());

    Dll_Check(libs);

    for (ArchiverFamily f : kAllFamilies)
        EXPECT_FALSE(probeOf(f).available) << familyTag(f).toStdString();
    // Every later call is refused softly as well.
    char area[256] = {};
    EXPECT_FALSE(libs.library(ArchiverFamily::Lzh).extract("x", area, 256));
    // The result is an optional, so this expects no value at all, which differs from the 0 a
    // working library returns when idle.
    EXPECT_FALSE(libs.library(ArchiverFamily::Lzh).getRunning());
    EXPECT_FALSE(libs.library(ArchiverFamily::Zip).checkArchive("/x.zip", 1));
    resetAppSettings();
}

TEST(DllCheck, RealLibrariesBesideTheProgram) {
    resetAppSettings();
    QLibraryArchivers libs(SysDir_Get());
    Dll_Check(libs);
    int found = 0;
    for (ArchiverFamily f : kAllFamilies) {
        // Looks at the disk independently of the check, so the test fits any set of built
        // libraries. A file that is there but cannot be bound makes it fail.
        const bool present = QFileInfo(QDir(SysDir_Get()).filePath(libraryFileName(f))).isFile();
        EXPECT_EQ(probeOf(f).available, present) << familyTag(f).toStdString();
        if (present) {
            ++found;
            EXPECT_GT(probeOf(f).version, 0);
            EXPECT_EQ(libs.library(f).getRunning(), std::optional<int32_t>(0));
        }
    }
    // Comes before the skip, because GTEST_SKIP returns from the test at once.
    resetAppSettings();
    if (found == 0)
        GTEST_SKIP() << "no archiver library is built yet";
}

TEST(SysDir, IsTheFolderOfTheRunningProgram) {
    const QString dir = SysDir_Get();
    EXPECT_FALSE(dir.endsWith(u'/'));
    // Canonical paths resolve symbolic links, so two spellings of the same folder compare equal.
    EXPECT_EQ(QFileInfo(dir).canonicalFilePath(),
              QFileInfo(QStringLiteral(PELIMOOR_BINDIR)).canonicalFilePath());
}

// The file loaded and the name shown to the user differ: libun7zip32.so appears as UN7ZIP32.DLL in
// the busy message, so changing one does not imply the other.
TEST(LibraryNames, FilesAndBusyMessages) {
    EXPECT_EQ(libraryFileName(ArchiverFamily::Lzh), QStringLiteral("libunlha32.so"));
    EXPECT_EQ(libraryFileName(ArchiverFamily::Zip), QStringLiteral("libunzip32.so"));
    EXPECT_EQ(libraryFileName(ArchiverFamily::Ish), QStringLiteral("libish32.so"));
    EXPECT_EQ(libraryFileName(ArchiverFamily::Arj), QStringLiteral("libunarj32j.so"));
    EXPECT_EQ(libraryFileName(ArchiverFamily::Tar), QStringLiteral("libtar32.so"));
    EXPECT_EQ(libraryFileName(ArchiverFamily::Cab), QStringLiteral("libcab32.so"));
    EXPECT_EQ(libraryFileName(ArchiverFamily::SevenZip), QStringLiteral("libun7zip32.so"));
    EXPECT_EQ(libraryFileName(ArchiverFamily::Rar), QStringLiteral("libunrar32.so"));
    EXPECT_EQ(busyMessage(ArchiverFamily::SevenZip), QStringLiteral("現在UN7ZIP32.DLLは使用中です"));
    EXPECT_EQ(busyMessage(ArchiverFamily::Arj), QStringLiteral("現在UNARJ32J.DLLは使用中です"));
}

} // namespace
} // namespace pelimoor::testing
