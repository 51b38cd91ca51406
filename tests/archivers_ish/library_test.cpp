// libish32.so through its exported C functions, loaded the way the program loads it.
#include "ish_encoder.h"
#include "ish_test_data.h"

#include "archivers/include/archiver_api.h"
#include "tests/archivers_core/library_harness.h"
#include "tests/archivers_core/small_tmpfs.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstring>
#include <filesystem>
#include <random>

using namespace ishtest;
namespace fs = std::filesystem;

namespace {

using Exports = testutil::ArchiverExports<ArchiverExtractNoOwnerFn>;

// The library is loaded on the first call and the one Exports object then serves all tests of this
// program, so a setting made in one test can still be in force in the next. A failed load does not
// stop here: loaded() turns false and the fixture skips the test.
const Exports &library() {
    static const Exports lib("libish32.so", "IshGetVersion", "IshSetBackGroundMode", "IshGetRunning",
                             "IshCheckArchive", "IshEx");
    return lib;
}

using testutil::ScratchDir;

// What one call gave back: its return code, and the output area as text up to the first NUL.
struct Result {
    int32_t code;
    std::string output;
};

// Builds the command line as options, archive and "/F=" destination, with a slash closing the
// destination. The paths go in without quotes, which CommandLineForms relies on to test spaces in
// them. Empty options leave a leading space. The output area starts zeroed, so turning it into a
// string is well defined even if the call writes nothing.
Result extract(const std::string &options, const fs::path &archive, const fs::path &destination) {
    const std::string command = options + " " + archive.string() + " /F=" + destination.string() + "/";
    char output[256] = {};
    const int32_t code = library().extract(command.c_str(), output, sizeof output);
    return {code, output};
}

// Lists what lies under dir at any depth, folders as well as files, as paths relative to dir.
// Directory iteration has no fixed order, so the names are sorted, and expected lists must be
// sorted too. A folder that does not exist gives the same empty list as an empty one.
std::vector<std::string> filesIn(const fs::path &dir) {
    std::vector<std::string> names;
    if (fs::exists(dir))
        for (const auto &e : fs::recursive_directory_iterator(dir))
            names.push_back(fs::relative(e.path(), dir).string());
    std::sort(names.begin(), names.end());
    return names;
}

// Base of the tests here. A skip in SetUp keeps the test body from running, so the bodies may call
// the exports without checking the load again. GoogleTest makes a new fixture object for each
// test, which gives each its own dir.
class IshLibrary : public ::testing::Test {
  protected:
    void SetUp() override {
        if (!library().loaded())
            GTEST_SKIP() << "libish32.so not loadable: " << library().error;
    }
    ScratchDir dir;
};

// The background call is made only to see that it returns; its result is not compared. No
// extraction is under way at this point, so the running count must be 0.
TEST_F(IshLibrary, ExportsAnswer) {
    EXPECT_EQ(library().version(), 100);
    library().background(-1);
    EXPECT_EQ(library().running(), 0);
}

// Runs each fixture of the manifest through the exported extraction and compares both the list of
// files and their bytes with the expected folder.
TEST_F(IshLibrary, EveryManifestRowThroughIshEx) {
    for (const ManifestRow &row : readManifest()) {
        SCOPED_TRACE(row.inputs.front());
        ScratchDir work;
        const fs::path in = work.path() / "in", out = work.path() / "out";
        fs::create_directories(in);
        // Only the inputs named by the row are copied, into a folder of their own. A row that
        // leaves out a volume therefore really lacks it, since the library cannot find it beside
        // the archive as it could in the fixture folder.
        for (const auto &input : row.inputs)
            fs::copy_file(dataDir() + "/" + input, in / input);
        const Result run = extract("/m", in / row.inputs.front(), out);
        if (row.ok) {
            EXPECT_EQ(run.code, 0) << run.output;
            std::vector<std::string> expected = row.outputs;
            std::sort(expected.begin(), expected.end());
            EXPECT_EQ(filesIn(out), expected);
            for (const auto &name : row.outputs)
                EXPECT_EQ(readFile((out / name).string()), readFile(dataDir() + "/expected/" + name)) << name;
        } else {
            // Among the rows that must fail, the one starting with MULTI.i02 stands for an
            // incomplete set and has the volume code; the others are damaged texts.
            const int32_t expectedCode =
                row.inputs.front() == "MULTI.i02" ? ARC_ERROR_VOLUME : ARC_ERROR_DAMAGED;
            EXPECT_EQ(run.code, expectedCode) << run.output;
            // Nothing of the refused file; the whole files a row lists beside it.
            std::vector<std::string> expected = row.outputs;
            std::sort(expected.begin(), expected.end());
            EXPECT_EQ(filesIn(out), expected);
            for (const auto &name : row.outputs)
                EXPECT_EQ(readFile((out / name).string()), readFile(dataDir() + "/expected/" + name)) << name;
        }
    }
}

// Volume 2 is the archive named on the command line, and volumes 1 and 3 lie beside it under names
// with another extension or letter case. The set must be joined by what the files hold, as the
// name multi.log says nothing of a volume number.
TEST_F(IshLibrary, VolumesBesideTheArchiveUnderAnyName) {
    const fs::path in = dir.path() / "in", out = dir.path() / "out";
    fs::create_directories(in);
    fs::copy_file(dataDir() + "/MULTI.i02", in / "MULTI.ish");
    fs::copy_file(dataDir() + "/MULTI.i01", in / "multi.log");
    fs::copy_file(dataDir() + "/MULTI.i03", in / "Multi.I03");
    const Result run = extract("/m", in / "MULTI.ish", out);
    EXPECT_EQ(run.code, 0) << run.output;
    EXPECT_EQ(readFile((out / "MULTI.BIN").string()), readFile(dataDir() + "/expected/MULTI.BIN"));

    // Without volume 1 the same call must fail, name the volume it lacks and write nothing. A
    // second destination is used because the first already holds MULTI.BIN.
    fs::remove(in / "multi.log");
    const fs::path out2 = dir.path() / "out2";
    const Result missing = extract("/m", in / "MULTI.ish", out2);
    EXPECT_EQ(missing.code, ARC_ERROR_VOLUME) << missing.output;
    EXPECT_NE(missing.output.find("volume 1 of 3 missing"), std::string::npos) << missing.output;
    EXPECT_TRUE(filesIn(out2).empty());
}

// All three volumes stand in a single text in the order 3, 1, 2, with ordinary message lines
// between them. The result must equal the file joined in the right order.
TEST_F(IshLibrary, VolumesInOneLogInAnyOrder) {
    const fs::path out = dir.path() / "out";
    std::string log = "-- saved board log --\r\n";
    for (const char *part : {"MULTI.i03", "MULTI.i01", "MULTI.i02"})
        log += "message with an attachment\r\n" + readText(dataDir() + "/" + part);
    testutil::writeFile(dir.path() / "board.LOG", log);
    const Result run = extract("/m", dir.path() / "board.LOG", out);
    EXPECT_EQ(run.code, 0) << run.output;
    EXPECT_EQ(filesIn(out), std::vector<std::string>{"MULTI.BIN"});
    EXPECT_EQ(readFile((out / "MULTI.BIN").string()), readFile(dataDir() + "/expected/MULTI.BIN"));
}

TEST_F(IshLibrary, CommandLineForms) {
    // The folder name holds spaces and the text " /F=old" ahead of the real " /F=". A parser that
    // split at spaces or took the first "/F=" as the destination would fail here.
    const fs::path in = dir.path() / "logs of 1996 /F=old", out = dir.path() / "out dir";
    fs::create_directories(in);
    fs::copy_file(dataDir() + "/readme_sjis.ish", in / "read me.ish");
    struct Case {
        std::string options;
        int32_t code;
    };
    const Case cases[] = {{"/m", 0}, {"", 0}, {"-m", 0}, {"/z", ARC_ERROR_BAD_COMMAND}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.options);
        // Each case starts without a destination. Otherwise the README.TXT of the case before
        // would satisfy the file check even if this call wrote nothing.
        fs::remove_all(out);
        const Result run = extract(c.options, in / "read me.ish", out);
        EXPECT_EQ(run.code, c.code) << run.output;
        if (c.code == 0)
            EXPECT_EQ(filesIn(out), std::vector<std::string>{"README.TXT"});
        else
            EXPECT_FALSE(run.output.empty());
    }
    // A command line with no "/F=" is refused as a bad command.
    char output[256];
    EXPECT_EQ(library().extract("/m no-destination.ish", output, sizeof output), ARC_ERROR_BAD_COMMAND);
}

// The steps build on each other in one destination: a first extraction, a repeat over equal
// content, a refusal once the content differs, and a replacement with /o. Their order must stay,
// as each needs the file the step before left.
TEST_F(IshLibrary, ExistingFilesAreKeptUnlessReplacing) {
    const fs::path archive = dataDir() + "/one_jis7.ish", out = dir.path() / "out";
    EXPECT_EQ(extract("/m", archive, out).code, 0);
    EXPECT_EQ(extract("/m", archive, out).code, 0); // the same content: already there
    testutil::writeFile(out / "ONE.BIN", "other");
    EXPECT_EQ(extract("/m", archive, out).code, ARC_ERROR_FILE_EXISTS);
    EXPECT_EQ(readText((out / "ONE.BIN").string()), "other");
    EXPECT_EQ(extract("/m /o", archive, out).code, 0);
    EXPECT_EQ(readFile((out / "ONE.BIN").string()), readFile(dataDir() + "/expected/ONE.BIN"));
}

TEST_F(IshLibrary, TheTimeStampIsTheEncodersWallClockInItsZone) {
    const fs::path out = dir.path() / "out";
    ASSERT_EQ(extract("/m", dataDir() + "/one_nonkana.ish", out).code, 0);
    struct stat info {};
    ASSERT_EQ(stat((out / "ONE.BIN").c_str(), &info), 0);
    // 946684800 is 2000-01-01 00:00:00 UTC. Taking off 9 hours (32400) for the zone and 2 seconds
    // gives 946652398. The value is counted in UTC, so the zone of the machine running the test
    // makes no difference.
    EXPECT_EQ(info.st_mtime, 946652398); // 1999-12-31 23:59:58 at UTC+9
}

TEST_F(IshLibrary, StoredNamesStayInsideTheDestination) {
    struct Case {
        std::string base, extension;
        std::vector<std::string> files; // what the destination holds afterwards
        int32_t code;
    };
    // Separators, colons and control characters each become an underscore: "C:AUTO" with BAT gives
    // C_AUTO.BAT, and the bytes 0x01 and 0x1B after A give A__. The 0x5C inside a two-byte CP932
    // character is no separator and must survive, so replacement byte by byte would break that
    // name.
    const Case cases[] = {
        {"..", "", {}, ARC_ERROR_DAMAGED}, // no usable name once ".." is dropped
        {"..\\EVIL", "", {".._EVIL"}, 0},  // a separator is no folder
        {"/ETC", "PWD", {"_ETC.PWD"}, 0},
        {"C:AUTO", "BAT", {"C_AUTO.BAT"}, 0},
        {"\x95\x5c\x83\x5c", "TXT", {"表ソ.TXT"}, 0}, // CP932, 0x5C as a trailing byte
        {"A\x01\x1b", "", {"A__"}, 0},
    };
    int i = 0;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.base);
        EncodeOptions o;
        o.base = c.base;
        o.extension = c.extension;
        // The destination lies two levels below root, so a name that climbed one folder up would
        // land in root/out, where the second listing below sees it.
        const fs::path root = dir.path() / std::to_string(i++), out = root / "out" / "inner";
        fs::create_directories(root);
        testutil::writeFile(root / "evil.ish", encodeFile(bytes("payload"), o));
        const Result run = extract("/m", root / "evil.ish", out);
        EXPECT_EQ(run.code, c.code) << run.output;
        EXPECT_EQ(filesIn(out), c.files);
        // A failed call that wrote nothing leaves not even the destination it made.
        std::vector<std::string> above;
        // A successful call leaves the folder "inner", which filesIn lists as an entry of its own.
        // It sorts before "inner/..." and no case has more than one file, so the list needs no
        // sorting.
        if (c.code < 0x8000)
            above.push_back("inner");
        for (const auto &f : c.files)
            above.push_back("inner/" + f);
        EXPECT_EQ(filesIn(root / "out"), above);
    }
}

// Each ish file's name is read on its own: CP932 from MS-DOS encoders, the
// name's own charset from UNIX (0x30) and Mac (0x40) ones; the output area
// names a charset other than UTF-8 or CP932.
TEST_F(IshLibrary, NamesFromUnixAndMacEncoders) {
    // namesCharset tells whether the output area must mention EUC-JP for this name.
    struct Case {
        uint8_t os;
        std::string base, extension;
        std::string file;
        bool namesCharset;
    };
    // The same word 日本 comes once as EUC-JP from os 0x30 and once as CP932 from os 0x40, and both
    // must give one file name. Half-width kana take two bytes each in EUC-JP, so six bytes become
    // three characters.
    const Case cases[] = {
        {0x00, "\x95\x5c\x83\x5c", "TXT", "表ソ.TXT", false},       // CP932
        {0x30, "\xc6\xfc\xcb\xdc", "TXT", "日本.TXT", true},        // EUC-JP
        {0x30, "\x8e\xc3\x8e\xbd\x8e\xc4", "TXT", "ﾃｽﾄ.TXT", true}, // EUC-JP half-width kana
        {0x40, "\x93\xfa\x96\x7b", "TXT", "日本.TXT", false},       // CP932 from a Mac
        {0x30, "\xe6\x97\xa5", "TXT", "日.TXT", false},             // UTF-8
        {0x30, "A\xff", "TXT", "Aÿ.TXT", false},                    // no Japanese reading: Latin-1 from Unix
    };
    int i = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.file);
        EncodeOptions o;
        o.os = c.os;
        o.base = c.base;
        o.extension = c.extension;
        const fs::path root = dir.path() / std::to_string(i++);
        fs::create_directories(root);
        testutil::writeFile(root / "names.ish", encodeFile(bytes("payload"), o));
        const Result run = extract("/m", root / "names.ish", root / "out");
        EXPECT_EQ(run.code, 0) << run.output;
        EXPECT_EQ(filesIn(root / "out"), std::vector<std::string>{c.file});
        // Both sides are truth values, so the test also fails when the note appears for a name
        // that should not have it.
        EXPECT_EQ(run.output.find("names read as EUC-JP") != std::string::npos, c.namesCharset) << run.output;
    }
}

TEST_F(IshLibrary, InputsThatAreNoIshText) {
    const fs::path out = dir.path() / "out";
    testutil::writeFile(dir.path() / "empty.ish", "");
    testutil::writeFile(dir.path() / "text.log", "Just a board log.\r\nNothing encoded here.\r\n");
    std::string junk(300000, '\0');
    // The fixed seed gives the same junk on each run, as the standard defines the sequence of
    // mt19937. A failure can thus be repeated.
    std::mt19937 rng(1);
    for (char &c : junk)
        c = static_cast<char>(rng());
    testutil::writeFile(dir.path() / "junk.ish", junk);
    // One line of 3 MiB with no line end, for code that collects a line before judging it.
    testutil::writeFile(dir.path() / "long.ish", std::string(3 << 20, '!'));
    struct Case {
        std::string name;
        int32_t code;
    };
    // missing.ish is not created above, so it checks the code for a file that cannot be opened,
    // apart from the code for a file that is no archive.
    const Case cases[] = {{"empty.ish", ARC_ERROR_NOT_ARCHIVE},
                          {"text.log", ARC_ERROR_NOT_ARCHIVE},
                          {"junk.ish", ARC_ERROR_NOT_ARCHIVE},
                          {"long.ish", ARC_ERROR_NOT_ARCHIVE},
                          {"missing.ish", ARC_ERROR_CANNOT_OPEN}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(extract("/m", dir.path() / c.name, out).code, c.code);
        EXPECT_TRUE(filesIn(out).empty());
        EXPECT_EQ(library().check((dir.path() / c.name).c_str(), 1), 0);
    }
    // A folder is no archive either: the check must answer 0 for it.
    EXPECT_EQ(library().check(dir.path().c_str(), 1), 0);
}

TEST_F(IshLibrary, TheCheckAcceptsTextsHoldingAHeaderWithinItsReach) {
    // The rows that fail on extraction are included: a damaged body or a missing volume does not
    // keep the check from finding the header.
    for (const ManifestRow &row : readManifest())
        EXPECT_EQ(library().check((dataDir() + "/" + row.inputs.front()).c_str(), 1), 1)
            << row.inputs.front();
    const std::string good = readText(dataDir() + "/one_jis7.ish");
    const std::string filler = std::string(70, 'x') + "\r\n";
    std::string near, far;
    // The filler lines are 72 bytes long, so the loop stops after 14564 of them at 1048608 bytes,
    // just past 1 MiB. Doubling that until it reaches 9 MiB takes four rounds and ends at 16777728
    // bytes. The header after the first stretch must be found by the check, the one after the
    // second must not.
    for (size_t size = 0; size < (1u << 20); size += filler.size())
        near += filler;
    far = near;
    while (far.size() < (9u << 20))
        far += far;
    testutil::writeFile(dir.path() / "near.log", near + good);
    testutil::writeFile(dir.path() / "far.log", far + good);
    EXPECT_EQ(library().check((dir.path() / "near.log").c_str(), 1), 1);
    EXPECT_EQ(library().check((dir.path() / "far.log").c_str(), 1), 0);
    // Extraction reads the whole text, however far the file stands.
    EXPECT_EQ(extract("/m", dir.path() / "far.log", dir.path() / "out").code, 0);
}

// Body lines whose every header copy is damaged fail the call after the
// other files, and the output area says where they stand. A text holding
// only such lines is damaged too when extracted, though the check (which
// looks for a header) does not take it.
TEST_F(IshLibrary, LinesOfALostHeaderFailTheCall) {
    // The text is cut just before the title of TOOL.COM. The first part holds only the lines whose
    // header is lost; the rest holds the file that can still be read.
    const std::string log = readText(dataDir() + "/header_copies_damaged.LOG");
    const size_t toolCom = log.find("<<< TOOL.COM");
    ASSERT_NE(toolCom, std::string::npos);
    struct Case {
        const char *name;
        std::string text;
        std::vector<std::string> files;
        int32_t check;
    };
    // The second text is a prefix of the first, so the lost lines start at the same byte in both
    // and one expected message serves the two cases. Only the first still has a readable header,
    // hence the differing check results.
    const Case cases[] = {
        {"a.log", log, {"TOOL.COM"}, 1},
        {"b.log", log.substr(0, toolCom), {}, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path in = dir.path() / c.name, out = dir.path() / (std::string(c.name) + ".out");
        testutil::writeFile(in, c.text);
        EXPECT_EQ(library().check(in.c_str(), 1), c.check);
        const Result run = extract("/m", in, out);
        EXPECT_EQ(run.code, ARC_ERROR_DAMAGED) << run.output;
        EXPECT_NE(run.output.find("14 ish lines from byte 717 follow no readable header"), std::string::npos)
            << run.output;
        EXPECT_EQ(filesIn(out), c.files);
    }
}

TEST_F(IshLibrary, ASmallOutputAreaIsNotOverrun) {
    char area[16];
    // The area has 16 bytes but the call is told 8. Filling it with Z beforehand shows what was
    // written: byte 7 must have become the closing NUL, and byte 8, the first past the stated
    // size, must still be Z.
    std::memset(area, 'Z', sizeof area);
    const std::string command = "/z " + dataDir() + "/one_jis7.ish /F=" + (dir.path() / "out").string();
    EXPECT_EQ(library().extract(command.c_str(), area, 8), ARC_ERROR_BAD_COMMAND);
    EXPECT_EQ(area[7], '\0');
    EXPECT_EQ(area[8], 'Z');
}

// A full disk (a 256 KB tmpfs, as root) stops the call with its code: the
// small file that fits is there, the 1 MiB one that does not leaves nothing.
TEST_F(IshLibrary, AFullDiskStopsWithItsCodeAndLeavesNoPartialFile) {
    const fs::path disk = dir.path() / "disk";
    // As a local object this is unmounted when the test body ends, before the fixture removes the
    // scratch folder that holds the mount point.
    testutil::SmallTmpfs tmpfs(disk, "size=256k");
    if (!tmpfs.mounted())
        GTEST_SKIP() << "mounting a small tmpfs needs root";
    EncodeOptions small;
    small.base = "SMALL";
    small.extension = "TXT";
    EncodeOptions big;
    big.base = "ZEROS";
    // The small file comes first so that it is complete before the disk runs full. The archive
    // itself is written outside the tmpfs and takes none of its 256 KB.
    const std::string text =
        encodeFile({'f', 'i', 't', 's', '\n'}, small) + encodeFile(std::vector<uint8_t>(1 << 20, 0), big);
    const fs::path archive = dir.path() / "big.ish";
    testutil::writeFile(archive, text);
    const Result run = extract("/m", archive, disk / "out");
    EXPECT_EQ(run.code, ARC_ERROR_DISK_FULL) << run.output;
    EXPECT_EQ(filesIn(disk / "out"), std::vector<std::string>{"SMALL.TXT"});
    EXPECT_EQ(testutil::readFile(disk / "out/SMALL.TXT"), "fits\n");
}

} // namespace
