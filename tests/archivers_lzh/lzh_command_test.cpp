// UNLHA32's command line: the command and switches, existing files, the
// output area, the busy query and the version, and calls from threads.
#include <gtest/gtest.h>

#include <clocale>
#include <filesystem>
#include <locale.h>
#include <thread>

#include "tests/archivers_lzh/archiver_under_test.h"
#include "tests/archivers_lzh/fixture_manifest.h"
#include "tests/archivers_lzh/stored_lzh_writer.h"

namespace archtest {
namespace {
namespace fs = std::filesystem;

const fs::path kData = fs::path(PELIMOOR_TESTDATA) / "lzh";

// Reads the manifest afresh on each call and returns an empty list for a fixture without a row. A
// complete comparison against that list reports whatever was extracted as extra, so a misspelt
// fixture name fails as soon as the extraction writes anything.
std::vector<ExpectedEntry> expectedTree(const std::string &fixture) {
    for (const ManifestRow &row : readManifest(kData))
        if (row.fixture == fixture)
            return row.entries;
    return {};
}

class LzhCommand : public testing::Test {
  protected:
    // A fatal failure here makes GoogleTest skip the test body, so the tests below can use lib_
    // without checking it again.
    void SetUp() override { ASSERT_TRUE(lib_.loaded()) << lib_.loadError(); }
    // Changes no member of its own, which lets NamesAreTheSameFromAnyThreadAndLocale call it from
    // several threads at once, each with its own out.
    CallResult run(const std::string &options, const std::string &fixture, const fs::path &out) {
        return lib_.extract(options, (kData / fixture).string(), out.string() + "/");
    }
    ArchiverUnderTest lib_{kUnlha32};
    ScratchDir scratch_;
};

TEST_F(LzhCommand, SwitchesAndCommands) {
    const struct {
        const char *options;
        int32_t code;
        const char *mentioned; // in the output area
        bool flat;             // files straight into the destination
    } cases[] = {
        {"x -+", 0, "", false},
        {"x", 0, "", false},
        {"x -o", 0, "", false},
        {"x -+ -o -+", 0, "", false},
        {"e -+", 0, "", true},
        {"", ARC_ERROR_BAD_COMMAND, "command", false},
        {"-+", ARC_ERROR_BAD_COMMAND, "command", false},
        {"q -+", ARC_ERROR_BAD_COMMAND, "q", false},
        {"x -z", ARC_ERROR_BAD_COMMAND, "z", false},
        {"x e", ARC_ERROR_BAD_COMMAND, "command", false},
        {"X -+", ARC_ERROR_BAD_COMMAND, "X", false},
    };
    int n = 0;
    for (const auto &c : cases) {
        // A fresh folder for each row: files left by an earlier row would otherwise be found as
        // existing ones and change the result. The fifth row, "e -+", goes to folder 4.
        const fs::path out = scratch_.path() / std::to_string(n++);
        // Built by hand instead of through run, so that a row without options starts directly with
        // the quoted archive and no leading space.
        const std::string line = std::string(c.options) + (*c.options ? " " : "") + "\"" +
                                 (kData / "h1_tree.lzh").string() + "\" \"" + out.string() + "/\"";
        const CallResult r = lib_.extract(line);
        EXPECT_EQ(r.code, c.code) << c.options << ": " << r.output;
        EXPECT_NE(r.output.find(c.mentioned), std::string::npos) << c.options << ": " << r.output;
        // A refused command must stop before it writes anything, and there is no tree to compare
        // afterwards.
        if (c.code != 0) {
            EXPECT_FALSE(fs::exists(out / "readme.txt")) << c.options;
            continue;
        }
        // With "e" the stored folders are dropped: dir1/sub/deep.txt must appear as deep.txt in
        // the destination and not at its stored path as well.
        if (c.flat) {
            for (const char *name : {"readme.txt", "empty.txt", "deep.txt"})
                EXPECT_TRUE(fs::is_regular_file(out / name)) << c.options << " " << name;
            EXPECT_FALSE(fs::exists(out / "dir1/sub/deep.txt"));
        } else {
            for (const std::string &d : compareTree(readTree(out), expectedTree("h1_tree.lzh"), true))
                ADD_FAILURE() << c.options << ": " << d;
        }
    }
}

TEST_F(LzhCommand, ABadCommandLineIsRefused) {
    // In turn: no quoted path at all, an archive without a destination, and an empty archive path.
    for (const std::string line :
         {std::string("x -+ no quotes"), std::string("x -+ \"a.lzh\""), std::string("x -+ \"\" \"/tmp/\"")}) {
        const CallResult r = lib_.extract(line);
        EXPECT_EQ(r.code, ARC_ERROR_BAD_COMMAND) << line;
        EXPECT_FALSE(r.output.empty());
    }
}

TEST_F(LzhCommand, ExistingFilesAreKeptUnlessOverwriting) {
    const fs::path out = scratch_.path() / "out";
    ASSERT_EQ(run("x -+", "h1_tree.lzh", out).code, 0);
    // A rerun finds the same three files: each already there, none skipped.
    const CallResult again = run("x -+", "h1_tree.lzh", out);
    EXPECT_EQ(again.code, 0) << again.output;
    EXPECT_NE(again.output.find("0 skipped, 3 already there"), std::string::npos) << again.output;

    // Only a file whose content differs counts as a conflict; the identical files of the rerun
    // above gave 0.
    writeFile(out / "readme.txt", "changed by the user\n");
    const CallResult kept = run("x -+", "h1_tree.lzh", out);
    EXPECT_EQ(kept.code, ARC_ERROR_FILE_EXISTS) << kept.output;
    EXPECT_EQ(readFile(out / "readme.txt"), "changed by the user\n");

    const CallResult replaced = run("x -o", "h1_tree.lzh", out);
    EXPECT_EQ(replaced.code, 0) << replaced.output;
    for (const std::string &d : compareTree(readTree(out), expectedTree("h1_tree.lzh"), true))
        ADD_FAILURE() << d;
}

TEST_F(LzhCommand, TheOutputAreaKeepsToItsSize) {
    for (uint32_t size : {256u, 16u, 1u, 0u}) {
        // The unknown switch makes the call fail with a message to write, and nothing is
        // extracted, so the destination need not exist.
        const std::string line = "x -z \"" + (kData / "h1_tree.lzh").string() + "\" \"/nonexistent/\"";
        const CallResult r = lib_.extract(line, size);
        EXPECT_EQ(r.code, ARC_ERROR_BAD_COMMAND);
        EXPECT_NE(r.output, "<<output area overrun>>") << size;
        // One byte is kept for the terminator: an area of 16 holds at most 15 characters, an area
        // of 1 none. Size 0 needs its own case, because 0u - 1 wraps to the largest unsigned value
        // and the check would accept any length.
        EXPECT_LE(r.output.size(), size == 0 ? 0u : size - 1) << size;
    }
}

TEST_F(LzhCommand, VersionBackgroundAndBusyQuery) {
    EXPECT_EQ(lib_.version(), 100);
    lib_.setBackground(-1);
    EXPECT_EQ(lib_.running(), 0);
    ASSERT_EQ(run("x -+", "h0_tree.lzh", scratch_.path() / "o").code, 0);
    EXPECT_EQ(lib_.running(), 0);
}

// Names never depend on the locale of the process or of the calling thread,
// and the library leaves both as they were; calls may come from threads.
TEST_F(LzhCommand, NamesAreTheSameFromAnyThreadAndLocale) {
    // Copied into a string because a later setlocale call may overwrite the buffer it returns.
    const std::string processLocale = std::setlocale(LC_ALL, nullptr);
    const struct {
        const char *fixture;
        const char *threadLocale;
    } cases[] = {
        {"sjis_h0.lzh", "C"}, {"sjis_lh1_h2.lzh", "C"}, {"sjis_lh5_h1.lzh", "POSIX"}, {"utf8_h2.lzh", "C"}};
    std::vector<std::thread> threads;
    // The start value -1 makes a slot that no thread filled fail the check for 0.
    std::vector<int32_t> codes(std::size(cases), -1);
    // Holds int and not bool: std::vector<bool> packs neighbours into shared bytes, so threads
    // writing different elements would race.
    std::vector<int> localeKept(std::size(cases), 0);
    for (size_t i = 0; i < std::size(cases); ++i) {
        // The index is captured by value because the loop goes on changing it; the rest is
        // captured by reference and outlives the threads, which are joined below.
        threads.emplace_back([&, i] {
            locale_t mine = newlocale(LC_ALL_MASK, cases[i].threadLocale, static_cast<locale_t>(0));
            locale_t before = uselocale(mine);
            codes[i] = run("x -+", cases[i].fixture, scratch_.path() / std::to_string(i)).code;
            // A zero argument only queries the thread's locale, so this tells whether the
            // extraction put back the same handle.
            localeKept[i] = uselocale(static_cast<locale_t>(0)) == mine;
            // The thread must leave its locale before it is freed, as freeing one still in use is
            // undefined.
            uselocale(before);
            freelocale(mine);
        });
    }
    // The results may be read only after each thread has finished writing its slot.
    for (std::thread &t : threads)
        t.join();
    for (size_t i = 0; i < std::size(cases); ++i) {
        EXPECT_EQ(codes[i], 0) << cases[i].fixture;
        EXPECT_TRUE(localeKept[i]) << cases[i].fixture;
        for (const std::string &d :
             compareTree(readTree(scratch_.path() / std::to_string(i)), expectedTree(cases[i].fixture), true))
            ADD_FAILURE() << cases[i].fixture << ": " << d;
    }
    EXPECT_EQ(processLocale, std::setlocale(LC_ALL, nullptr));
}

} // namespace
} // namespace archtest

namespace archtest {
namespace {

// Symbolic links as UNIX LHa stores them ("name|target", the link's mode in
// the UNIX extension): kept when they point inside, refused otherwise.
TEST(LzhLinks, LinksInsideAreKeptAndLinksOutRefused) {
    ArchiverUnderTest lib(kUnlha32);
    ASSERT_TRUE(lib.loaded()) << lib.loadError();
    ScratchDir scratch;
    const fs::path archive = scratch.path() / "links.lzh";
    // The modes are octal with the file type on top: 0100644 is a regular file, 0120777 a symbolic
    // link.
    writeFile(archive, storedLzhArchive({{"target.txt", "the target\n", false, 0100644},
                                         {"inside|target.txt", "", false, 0120777},
                                         {"outside|../../etc/passwd", "", false, 0120777}}));
    const fs::path out = scratch.path() / "out";
    const CallResult r = lib.extract("x -+", archive.string(), out.string() + "/");
    // A positive code counts the skipped entries: here the one refused link.
    EXPECT_EQ(r.code, 1) << r.output;
    EXPECT_EQ(readFile(out / "target.txt"), "the target\n");
    // Fatal, because read_symlink below throws when the path is no link.
    ASSERT_TRUE(fs::is_symlink(out / "inside"));
    EXPECT_EQ(fs::read_symlink(out / "inside"), "target.txt");
    // symlink_status looks at the link itself. A plain exists follows it, and would report a link
    // to a missing target as absent although it had been created.
    EXPECT_FALSE(fs::exists(fs::symlink_status(out / "outside")));
    EXPECT_FALSE(fs::exists(out / "outside|..")) << "the name must not keep the target";
}

} // namespace
} // namespace archtest
