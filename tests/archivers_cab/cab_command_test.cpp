// CabCheckArchive for cabinets only (also far behind an "MZ" stub), and
// CAB32's switches and existing files.
#include "tests/archivers_cab/cab_layout.h"
#include <gtest/gtest.h>

#include <filesystem>

#include "tests/archivers_core/small_tmpfs.h"
#include "tests/archivers_lzh/archiver_under_test.h"
#include "tests/archivers_lzh/fixture_manifest.h"

namespace archtest {
namespace {
namespace fs = std::filesystem;

// Drives the CAB32 library on stored cabinets and on variants built in a scratch directory: behind
// stubs, with patched records, over existing files and on a tiny disk. A test usually extracts,
// checks the returned code and output, then compares the files on disk with the manifest.
// compareTree returns its findings as strings, and every string becomes a test failure, so an
// empty result is a match. Tests of the class share its library wrapper and scratch directory
// setup; the patched cabinets load the library themselves.
const fs::path kData = fs::path(PELIMOOR_TESTDATA);

class CabCommand : public testing::Test {
  protected:
    // A fatal failure in SetUp keeps the test body from running, so no test calls into a library
    // that did not load.
    void SetUp() override { ASSERT_TRUE(lib_.loaded()) << lib_.loadError(); }
    ArchiverUnderTest lib_{kCab32};
    ScratchDir scratch_;
};

TEST_F(CabCommand, CheckAnswersOneOnlyForCabinets) {
    // corrupt.cab and truncated.cab still answer 1: the check recognises a cabinet and does not
    // promise that its data can be extracted. Self-extracting files count by what they carry, so
    // the LZH one answers 0.
    const struct {
        const char *path;
        int32_t expected;
    } cases[] = {
        {"cab/tree_stored.cab", 1}, {"cab/tree_mszip.cab", 1}, {"cab/lzx.cab", 1},    {"cab/sfx_mz.exe", 1},
        {"cab/corrupt.cab", 1},     {"cab/truncated.cab", 1},  {"lzh/SFX_MZ.EXE", 0}, {"lzh/h1_tree.lzh", 0},
        {"lzh/empty.lzh", 0},       {"cab/MANIFEST.tsv", 0},   {"cab/none.cab", 0},   {"cab/expected", 0},
    };
    for (const auto &c : cases)
        EXPECT_EQ(lib_.check((kData / c.path).string()), c.expected) << c.path;
}

// A cabinet may start past 128 KB into a self-extracting file; the search
// reaches 8 MB and takes only a cabinet whose header and records validate.
TEST_F(CabCommand, FindsTheCabinetBehindALongStub) {
    const std::string cab = readFile(kData / "cab/tree_mszip.cab");
    const struct {
        size_t stubSize;
        bool fakeHeaderFirst; // an "MSCF" with impossible fields earlier in the stub
        // Whether the cabinet starts within the search range: at 5 MB it does, at 9 MB it lies
        // beyond the 8 MB limit.
        bool found;
    } cases[] = {{512, false, true},
                 {130 * 1024, true, true},
                 {5 * 1024 * 1024, true, true},
                 {9 * 1024 * 1024, false, false}};
    int n = 0;
    for (const auto &c : cases) {
        std::string stub(c.stubSize, '\x90');
        stub[0] = 'M';
        stub[1] = 'Z';
        // The eight bytes replace eight others, so the real cabinet still starts at stubSize. A
        // row that sets this needs a stub longer than 4096 bytes, since replace throws when its
        // position is past the end; the 512-byte row therefore leaves it false.
        if (c.fakeHeaderFirst)
            stub.replace(4096, 8, std::string("MSCF\xff\xff\xff\xff", 8));
        const fs::path file = scratch_.path() / ("self" + std::to_string(n) + ".exe");
        writeFile(file, stub + cab);
        EXPECT_EQ(lib_.check(file.string()), c.found ? 1 : 0) << c.stubSize;
        // n goes up only here, after the file name has used it, so self1.exe is extracted to out1.
        const fs::path out = scratch_.path() / ("out" + std::to_string(n++));
        const CallResult r = lib_.extract("-x -n", file.string(), out.string() + "/");
        // Extraction must agree with the check: where no cabinet is found there is no tree to
        // compare.
        if (!c.found) {
            EXPECT_EQ(r.code, ARC_ERROR_NOT_ARCHIVE) << r.output;
            continue;
        }
        EXPECT_EQ(r.code, 0) << r.output;
        for (const std::string &d :
             compareTree(readTree(out), manifestEntries(kData / "cab", "tree_mszip.cab"), true))
            ADD_FAILURE() << c.stubSize << ": " << d;
    }
}

TEST_F(CabCommand, Switches) {
    const struct {
        const char *options;
        int32_t code;
        // Text that the output must contain. An empty string is found in any output, so the
        // successful rows pass this check whatever is printed.
        const char *mentioned;
        bool flat;
    } cases[] = {
        {"-x -n", 0, "", false},
        {"-x", 0, "", false},
        {"-xn", 0, "", false},
        {"-x -o", 0, "", false},
        {"-e -n", 0, "", true},
        {"-n", ARC_ERROR_BAD_COMMAND, "command", false},
        {"", ARC_ERROR_BAD_COMMAND, "command", false},
        {"-x -e", ARC_ERROR_BAD_COMMAND, "command", false},
        {"-x -q", ARC_ERROR_BAD_COMMAND, "q", false},
        {"x -n", ARC_ERROR_BAD_COMMAND, "x", false},
        {"-X -n", ARC_ERROR_BAD_COMMAND, "X", false},
    };
    int n = 0;
    for (const auto &c : cases) {
        const fs::path out = scratch_.path() / std::to_string(n++);
        // The whole command line is built here so that the options reach the parser exactly as
        // written. The separating space is left out for empty options: that row, the seventh,
        // sends just the quoted cabinet path and the quoted destination ending in "6/".
        const std::string line = std::string(c.options) + (*c.options ? " " : "") + "\"" +
                                 (kData / "cab/tree_mszip.cab").string() + "\" \"" + out.string() + "/\"";
        const CallResult r = lib_.extract(line);
        EXPECT_EQ(r.code, c.code) << c.options << ": " << r.output;
        EXPECT_NE(r.output.find(c.mentioned), std::string::npos) << c.options << ": " << r.output;
        if (c.code != 0)
            continue;
        if (c.flat) {
            for (const char *name : {"readme.txt", "empty.txt", "deep.txt"})
                EXPECT_TRUE(fs::is_regular_file(out / name)) << c.options << " " << name;
        } else {
            for (const std::string &d :
                 compareTree(readTree(out), manifestEntries(kData / "cab", "tree_mszip.cab"), true))
                ADD_FAILURE() << c.options << ": " << d;
        }
    }
}

TEST_F(CabCommand, ExistingFilesAreKeptUnlessOverwriting) {
    const fs::path out = scratch_.path() / "out";
    const std::string cab = (kData / "cab/tree_mszip.cab").string();
    ASSERT_EQ(lib_.extract("-x -n", cab, out.string() + "/").code, 0);
    EXPECT_EQ(lib_.extract("-x -n", cab, out.string() + "/").code, 0); // all already there
    // Changed content is what makes the difference: the second run above found the same files and
    // returned 0, while this one must report the conflict and leave the file alone.
    writeFile(out / "dir1/sub/deep.txt", "mine\n");
    EXPECT_EQ(lib_.extract("-x -n", cab, out.string() + "/").code, ARC_ERROR_FILE_EXISTS);
    EXPECT_EQ(readFile(out / "dir1/sub/deep.txt"), "mine\n");
    EXPECT_EQ(lib_.extract("-x -o", cab, out.string() + "/").code, 0);
    for (const std::string &d :
         compareTree(readTree(out), manifestEntries(kData / "cab", "tree_mszip.cab"), true))
        ADD_FAILURE() << d;
}

TEST_F(CabCommand, VersionAndBusyQuery) {
    EXPECT_EQ(lib_.version(), 100);
    lib_.setBackground(-1);
    EXPECT_EQ(lib_.running(), 0);
}

} // namespace
} // namespace archtest

namespace archtest {
namespace {

// tree_mszip.cab patched in place (the folder and file records carry no
// checksum): a Quantum folder, and a last file continued into a next cabinet.
TEST(CabPatched, UnsupportedCompressionAndContinuedFilesFailWithTheirCodes) {
    ArchiverUnderTest lib(kCab32);
    ASSERT_TRUE(lib.loaded()) << lib.loadError();
    const std::string original = readFile(kData / "cab/tree_mszip.cab");
    const struct {
        const char *what;
        // Byte position of the patch. The header takes 36 bytes and the compression type stands 6
        // bytes into the first folder record, giving 42. In a file record the folder index follows
        // two 4-byte fields, hence + 8; the little-endian bytes fe ff make it 0xFFFE, the mark for
        // a file continued in the next cabinet.
        size_t at;
        // Built with an explicit length, because a plain literal would end at the zero byte in
        // "\x02\x00".
        std::string bytes;
        int32_t code;
        std::vector<std::string> present, absent;
    } cases[] = {
        {"Quantum folder",
         36 + 6,
         std::string("\x02\x00", 2),
         ARC_ERROR_UNSUPPORTED,
         {},
         {"readme.txt", "dir1/sub/deep.txt"}},
        {"continued to the next cabinet",
         fileRecord(original, 2) + 8,
         std::string("\xfe\xff", 2),
         ARC_ERROR_VOLUME,
         {"readme.txt", "empty.txt"},
         {"dir1/sub/deep.txt"}},
    };
    for (const auto &c : cases) {
        ScratchDir scratch;
        std::string bytes = original;
        // The replacement has the same length as what it covers, so all other offsets in the
        // cabinet stay valid.
        bytes.replace(c.at, c.bytes.size(), c.bytes);
        const fs::path cab = scratch.path() / "patched.cab";
        writeFile(cab, bytes);
        const fs::path out = scratch.path() / "out";
        const CallResult r = lib.extract("-x -n", cab.string(), out.string() + "/");
        EXPECT_EQ(r.code, c.code) << c.what << ": " << r.output;
        // Only the manifest entries named in present are compared; files that must be missing are
        // checked separately through absent. In the continued case the two files before the
        // patched record still come out.
        std::vector<ExpectedEntry> whole;
        for (const ExpectedEntry &e : manifestEntries(kData / "cab", "tree_mszip.cab"))
            for (const std::string &name : c.present)
                if (e.path == name)
                    whole.push_back(e);
        for (const std::string &d : compareTree(readTree(out), whole, false))
            ADD_FAILURE() << c.what << ": " << d;
        for (const std::string &name : c.absent)
            EXPECT_FALSE(fs::exists(out / name)) << c.what << ": " << name;
    }
}

// A full disk (a 256 KB tmpfs, as root) stops the call with its code: the
// small file that fits is there, the 1 MiB one that does not leaves nothing.
TEST_F(CabCommand, AFullDiskStopsWithItsCodeAndLeavesNoPartialFile) {
    const fs::path disk = scratch_.path() / "disk";
    testutil::SmallTmpfs tmpfs(disk, "size=256k");
    // Without the mount, the directory would lie on the normal disk and the size limit would not
    // apply.
    if (!tmpfs.mounted())
        GTEST_SKIP() << "mounting a small tmpfs needs root";
    const CallResult r =
        lib_.extract("-x -n", (kData / "cab/big_zeros.cab").string(), (disk / "out").string() + "/");
    EXPECT_EQ(r.code, ARC_ERROR_DISK_FULL) << r.output;
    EXPECT_EQ(readFile(disk / "out/small.txt"), "fits\n");
    // A partial big file or a leftover temporary file would show up here as a second path.
    for (const auto &[path, entry] : readTree(disk / "out"))
        EXPECT_EQ(path, "small.txt") << "left behind: " << path;
}

} // namespace
} // namespace archtest
