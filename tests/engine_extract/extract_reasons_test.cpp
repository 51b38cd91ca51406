// The reason an archive failed before any library extracted it, as the
// queue's tooltip and --verbose show it.
#include "engine/archive_extract.h"
#include "engine/names/file_names.h"
#include "engine_fixture.h"

#include <cstdio>
#include <unistd.h>

namespace pelimoor::testing {
namespace {

// Checks the texts reported when an archive cannot be extracted, using the fixture's scripted
// libraries instead of real ones. The table test prepares the settings or a library for each row,
// runs Archive_Extract, compares the code, report and last log line, and looks in the journal for
// extraction calls. Two more tests follow unusual archive names: control characters into the log,
// and undecoded bytes into a library's own report.
struct ReasonCase {
    const char *name;
    QString file;      // made in in/
    QString outFolder; // under the test's root, ending in "/"; empty: out/
    int16_t mode;
    std::function<void(ExtractSettings &, ScriptedArchivers &)> setup;
    QString reason;
    // Setting this only lifts the check that the journal holds no extract entry; it does not
    // demand that one is there.
    bool libraryCalled = false; // a call was tried
};

TEST_F(EngineFixture, EveryFailureBeforeALibraryHasItsReason) {
    // Rows without a change still need a callable, since setup is invoked for each row and an
    // empty std::function would throw.
    const auto none = [](ExtractSettings &, ScriptedArchivers &) {};
    const ReasonCase cases[] = {
        {"family off", "data.lzh", "", 0,
         [](ExtractSettings &s, ScriptedArchivers &) { s.lzh.enabled = false; },
         "the LZH format is turned off in the options"},
        {"sub-format off", "data.tar.gz", "", 0,
         [](ExtractSettings &s, ScriptedArchivers &) { s.tar.targz = false; },
         "files ending in .TAR.GZ are turned off in the options"},
        {".EXE for no family", "setup.exe", "", 0, none,
         "files ending in .EXE are turned off in the options"},
        {".LHA without Lzh_Lha", "data.lha", "", 0, none,
         "files ending in .LHA are not taken as LZH: that option (Lzh_Lha) is off"},
        {"unknown extension", "data.arc", "", 0, none, "no archive format is known for files ending in .ARC"},
        {"a later sub-format off", "data.tar.xz", "", 0,
         [](ExtractSettings &s, ScriptedArchivers &) { s.tar.tarxz = false; },
         "files ending in .TAR.XZ are turned off in the options"},
        {"a later family off", "data.7z", "", 0,
         [](ExtractSettings &s, ScriptedArchivers &) { s.sevenZip.enabled = false; },
         "the 7Z format is turned off in the options"},
        {"no extension", "README", "", 0, none,
         "the file name has no extension that names an archive format"},
        {"library missing", "data.zip", "", 0,
         [](ExtractSettings &s, ScriptedArchivers &) { s.zip.available = false; },
         "the archiver library " + libraryFileName(ArchiverFamily::Zip) + " was not found at start-up"},
        {"library missing and family off: the choice of the user first", "data.zip", "", 0,
         [](ExtractSettings &s, ScriptedArchivers &) { s.zip.available = s.zip.enabled = false; },
         "the ZIP format is turned off in the options"},
        {"quote in the archive", "a\"b.zip", "", 1, none,
         "the archive's path holds a double quote (\"), which the library's command line cannot carry"},
        {"quote in the output", "data.zip", "o\"ut/", 1, none,
         "the output path holds a double quote (\"), which the library's command line cannot carry"},
        {"/F= in an ISH output", "data.ish", "o /F=x/", 1, none,
         "the output path holds \" /F=\", which the ISH command line would read as its own switch"},
        {"folder \"..\"", "...lzh", "", 0, none,
         "the folder named after the archive, \"..\", would lie outside the output folder"},
        {"single file without a name", "...gz", "", 1, none,
         "the archive's name leaves no name for the file it holds"},
        {"library that cannot be called", "data.cab", "", 0,
         [](ExtractSettings &, ScriptedArchivers &l) { l.cab().bindable = false; },
         "the archiver library " + libraryFileName(ArchiverFamily::Cab) + " could not be called", true},
        {"busy library", "data.arj", "", 0,
         [](ExtractSettings &, ScriptedArchivers &l) { l.arj().running = 1; },
         "the archiver library " + libraryFileName(ArchiverFamily::Arj) + " is already running"},
        {"no family's check takes it", "setup.exe", "", 0,
         [](ExtractSettings &s, ScriptedArchivers &l) {
             // Both flags admit .EXE to the LZH and ZIP checks, and both checks then answer 0, so
             // no family is left to take the file.
             s.lzh.exe = s.zip.exe = true;
             l.lzh().checkResult = l.zip().checkResult = 0;
         },
         "no format set up for files ending in .EXE takes this file as its archive", true},
    };
    for (const ReasonCase &c : cases) {
        SCOPED_TRACE(c.name);
        resetAppSettings();
        // Called again by hand for each row to restore what the last one changed, such as
        // zip.available. It leaves libs alone: cab stays unbindable and arj stays running for the
        // rows that follow, so the order of rows matters.
        SetUp();
        c.setup(appSettings().extract, libs);
        const QString out = c.outFolder.isEmpty() ? outDir : root.path() + u'/' + c.outFolder;
        // The folder is made first, so that a missing output folder cannot be the cause of the
        // failure.
        QDir().mkpath(out);
        const QString archive = makeArchive(c.file);
        const ExtractResult result = Archive_Extract(archive, out, c.mode, host());
        EXPECT_EQ(result.code, 1);
        EXPECT_EQ(result.report, c.reason);
        EXPECT_EQ(log.lines.last(), QStringLiteral("　解凍できませんでした"));
        if (!c.libraryCalled)
            EXPECT_TRUE(libs.journal.filter(QStringLiteral("extract")).isEmpty())
                << libs.journal.join(u'\n').toStdString();
        // The recorders are shared by all rows; without clearing them the next row would be judged
        // by this one's entries.
        libs.journal.clear();
        log.lines.clear();
    }
}

TEST_F(EngineFixture, AControlCharacterInAnArchiveNameNeverSplitsALogLine) {
    const QString archive = makeArchive(QStringLiteral("a\nb\x1b[2J.lzh"));
    // A family turned off fails the archive before a library extracts it, which is enough to get
    // its name logged.
    appSettings().extract.lzh.enabled = false;
    Archive_Extract(archive, outDir, 1, host());
    ASSERT_FALSE(log.lines.isEmpty());
    // The newline (0x0A) becomes %0A and ESC (0x1B) becomes %1B, while the printable [2J after it
    // stays as it is.
    EXPECT_EQ(log.lines.first(), QStringLiteral("[ /tmp/.../in/a%0Ab%1B[2J.lzh ]"));
    for (const QString &line : log.lines)
        EXPECT_FALSE(line.contains(u'\n') || line.contains(u'\x1b')) << line.toStdString();
}

} // namespace
} // namespace pelimoor::testing

namespace pelimoor::testing {
namespace {

// The library names the archive by its bytes: its report shows the name as
// the log does, decoded and without the newline.
TEST_F(EngineFixture, TheLibraryReportShowsTheArchiveNameDecoded) {
    // Built as bytes, since the CP932 form of テスト is not valid UTF-8 and would not survive a plain
    // conversion to QString.
    const QByteArray raw = QFile::encodeName(inDir) + "\x83\x65\x83\x58\x83\x67\n.lzh";
    std::FILE *file = std::fopen(raw.constData(), "wb");
    ASSERT_NE(file, nullptr);
    std::fclose(file);
    libs.lzh().extractResult = 32786;
    libs.lzh().outputText = "failed\nerror " + raw + ": not an LZH archive";
    const ExtractResult result = Archive_Extract(Path_Decode(raw), outDir, 1, host());
    EXPECT_EQ(result.code, 1);
    // The newline after "failed" belongs to the library's text and stays, while the one inside the
    // file name is shown as %0A.
    EXPECT_EQ(result.report,
              QStringLiteral("failed\nerror ") + inDir + QStringLiteral("テスト%0A.lzh: not an LZH archive"));
    ::unlink(raw.constData());
}

} // namespace
} // namespace pelimoor::testing
