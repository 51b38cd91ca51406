/*
 * Runs the exports of libtar32.so on prepared archives and compares return code, output text and
 * the files on disk with what each case expects. extractFixture builds the command line from the
 * fixture's name and makes the call; checkManifest repeats that for the rows of a table, while the
 * other tests list their cases in place. The helpers reach the library through one static pointer
 * that the suite's set-up fills, so they work only inside a TarLibrary test. Extractions go into a
 * ScratchDir, so one case does not see the files of another unless a test reuses the folder on
 * purpose.
 */
#include "tests/archivers_core/library_harness.h"

#include <gtest/gtest.h>

#include <algorithm>

#include <sys/stat.h>
#include <thread>

namespace fs = std::filesystem;
using namespace testutil;

namespace {

// The macro has to expand to a string literal, since the compiler joins it with "/tar" as two
// adjacent literals.
const fs::path kData = PELIMOOR_TESTDATA "/tar";

// The library is loaded once for the suite and not once per test, so state it keeps between calls,
// such as the answer of TarGetRunning, carries over from test to test.
class TarLibrary : public ::testing::Test {
  public:
    static void SetUpTestSuite() { library = new Library("libtar32.so"); }
    static void TearDownTestSuite() { delete library; }
    static ArchiverExtractFn tar() { return library->get<ArchiverExtractFn>("Tar"); }
    // Null until SetUpTestSuite has run; static so that the free functions below can use it
    // without a fixture object.
    static Library *library;
};
Library *TarLibrary::library = nullptr;

bool endsWith(const std::string &s, const std::string &suffix) {
    // The size test comes first because the subtraction is unsigned: for a name shorter than the
    // suffix it would wrap to a huge position, and compare would throw.
    return s.size() >= suffix.size() && s.compare(s.size() - suffix.size(), suffix.size(), suffix) == 0;
}

// ".gz", ".Z", ".bz2", ".xz", ".lzma" and ".zst" alone take the single-file
// form; the output is the name without that extension, as the program builds it.
bool singleFile(const std::string &name) {
    // Case matters, as .Z shows. "text.gz" ends in .gz and not in .tar.gz, so it is a single file;
    // "tree.tar.gz" ends in both and falls through to false, as does a plain "tree.tar", which
    // matches no extension.
    for (const char *ext : {".gz", ".Z", ".bz2", ".xz", ".lzma", ".zst"})
        if (endsWith(name, ext) && !endsWith(name, std::string(".tar") + ext))
            return true;
    return false;
}

std::string baseName(const std::string &name) {
    // Cuts at the last dot only: "padded.txt.gz" gives "padded.txt". A name without a dot comes
    // back whole, because rfind then returns npos and substr takes everything.
    return name.substr(0, name.rfind('.'));
}

// The fixture's name alone picks the form of the command. Empty options stand for the default of
// that form; options that are given replace it entirely, so a caller must pass the letters that
// suit the form, "-xfoU" for tree.tar but "-GxfU" for readme.txt.gz. In the single-file form the
// second path is the output file, dest/readme.txt, and in the other form it is the folder.
CallResult extractFixture(const std::string &fixture, const fs::path &dest, const std::string &options = "") {
    const fs::path archive = kData / fixture;
    if (singleFile(fixture))
        return callExtract(
            TarLibrary::library->get<ArchiverExtractFn>("Tar"),
            singleFileCommand(options.empty() ? "-Gxf" : options, archive, dest / baseName(fixture)));
    return callExtract(TarLibrary::library->get<ArchiverExtractFn>("Tar"),
                       standardCommand(options.empty() ? "-xfo" : options, archive, dest));
}

// Every file that some fixture's row names with its content: what a failed
// extraction may leave behind (whole files only).
Tree goodFiles() {
    // Keyed by path alone: when several rows name the same path, the value of the last one read
    // stays, and the local manifest is read after the shared one.
    Tree all;
    for (const char *manifest : {"MANIFEST.tsv", "LOCAL_MANIFEST.tsv"})
        for (const ManifestRow &row : readManifest(kData / manifest))
            for (const auto &[path, value] : expectedTree(kData, row.expected))
                all[path] = value;
    return all;
}

// Returns void because the ASSERT macros leave the function with a plain return. Such a fatal
// failure therefore ends the whole table, while an EXPECT failure lets the next row run.
void checkManifest(const fs::path &manifest) {
    for (const ManifestRow &row : readManifest(manifest)) {
        SCOPED_TRACE(row.fixture + ": " + row.what);
        ScratchDir scratch;
        const fs::path dest = rowDestination(scratch);
        // Looked at before the extraction, so that a file already lying at this absolute path is
        // reported as such and not blamed on the row.
        ASSERT_FALSE(fs::exists("/tmp/abs.txt"));

        const CallResult r = extractFixture(row.fixture, dest);
        expectRowCode(row, r, dest);

        const Tree want = expectedTree(kData, row.expected);
        const Tree got = actualTree(dest);
        // The result column decides how strict the comparison is. "ok" needs the two trees to be
        // equal, so a surplus file fails as well as a missing one. A result that starts with
        // "skipped" needs only the wanted paths to be there with their values. Anything else
        // counts as a failed run and also limits what else may be lying in the folder.
        if (row.result == "ok") {
            EXPECT_EQ(got, want) << "got:\n" << describe(got) << "want:\n" << describe(want);
        } else if (row.result.rfind("skipped", 0) == 0) {
            for (const auto &[path, value] : want) {
                auto it = got.find(path);
                ASSERT_NE(it, got.end()) << path << " missing; got:\n" << describe(got);
                EXPECT_EQ(it->second, value) << path;
            }
        } else {
            // A failed run leaves whole files only: those it names must be
            // there, any other must be a file of some good extraction.
            const Tree good = goodFiles();
            for (const auto &[path, value] : want) {
                auto it = got.find(path);
                ASSERT_NE(it, got.end()) << path << " missing; got:\n" << describe(got);
                EXPECT_EQ(it->second, value) << path;
            }
            // The reverse direction of the loop above: it starts from what is on disk, so it
            // catches a partial or unexpected file that the row does not name. The value "-" marks
            // an entry without file content, such as a folder, and is let through.
            for (const auto &[path, value] : got) {
                auto it = good.find(path);
                EXPECT_TRUE(value == "-" || (it != good.end() && it->second == value))
                    << path << " is damaged or unknown";
            }
        }
        expectNothingOutside(scratch, got);
    }
}

TEST_F(TarLibrary, SharedFixturesMatchTheirManifest) {
    checkManifest(kData / "MANIFEST.tsv");
}

TEST_F(TarLibrary, LocalFixturesMatchTheirManifest) {
    checkManifest(kData / "LOCAL_MANIFEST.tsv");
}

// A file entry whose name is only a folder, holding data: refused alone in
// the library's words (not libarchive's internal error), the rest extracted.
TEST_F(TarLibrary, AFileNamedAsAFolderIsRefusedAlone) {
    // The name is given as the archive stores it, because the message has to quote it unchanged:
    // the first case looks for "error ./: a file entry under a folder's name holds data". The last
    // case repeats the first through gzip, so the streamed path is held to the same words.
    const struct {
        const char *fixture, *name;
    } cases[] = {{"dot_file.tar", "./"},
                 {"slash_file.tar", "/"},
                 {"subdot_file.tar", "sub/./"},
                 {"dot_file.tar.gz", "./"}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.fixture);
        ScratchDir scratch;
        const CallResult r = extractFixture(c.fixture, scratch.path());
        EXPECT_EQ(r.code, ARC_ERROR_DAMAGED) << r.output;
        EXPECT_NE(
            r.output.find(std::string("error ") + c.name + ": a file entry under a folder's name holds data"),
            std::string::npos)
            << r.output;
        EXPECT_EQ(r.output.find("INTERNAL ERROR"), std::string::npos) << r.output;
        EXPECT_EQ(r.output.find("passed over"), std::string::npos) << r.output;
        // Compared as text and not as trees, so that a mismatch prints two readable listings.
        EXPECT_EQ(describe(actualTree(scratch.path())),
                  describe(expectedTree(kData, std::string("expected/") + c.fixture + ".tsv")));
    }
}

TEST_F(TarLibrary, ANameOfThirtyTwoThousandFoldersFailsAlone) {
    ScratchDir scratch;
    const CallResult r = extractFixture("deep_name.tar", scratch.path());
    EXPECT_EQ(r.code, ARC_ERROR_INTERNAL) << r.output;
    EXPECT_NE(r.output.find("longer than the system allows"), std::string::npos) << r.output;
    // The refusal must stay with the one entry: ok.txt still comes out, and no folder d is left
    // from a path that could not be completed.
    EXPECT_EQ(readFile(scratch.path() / "ok.txt"), "ok\n");
    EXPECT_FALSE(fs::exists(scratch.path() / "d"));
}

// The single-file form decompresses one file: a refusal names what it
// expected, never a tar archive.
TEST_F(TarLibrary, SingleFileReasonsDoNotSpeakOfTar) {
    // The command is built here and not by extractFixture, which would send text.tar to the tar
    // form because of its extension. Written this way, a tar file is also tried as input of the
    // single-file form.
    for (const std::string fixture : {"text.gz", "zero.gz", "header_cut.Z", "text.tar"}) {
        SCOPED_TRACE(fixture);
        ScratchDir scratch;
        const CallResult r =
            callExtract(tar(), singleFileCommand("-Gxf", kData / fixture, scratch.path() / "out"));
        // Any code above 0x8000 passes. What the test pins is the wording and the missing output
        // file, not the kind of error.
        EXPECT_GT(r.code, 0x8000) << r.output;
        EXPECT_EQ(r.output.find("tar archive"), std::string::npos) << r.output;
        EXPECT_FALSE(fs::exists(scratch.path() / "out"));
    }
}

TEST_F(TarLibrary, ExportsAndIdleState) {
    EXPECT_EQ(library->get<ArchiverVersionFn>("TarGetVersion")(), 100);
    EXPECT_EQ(library->get<ArchiverRunningFn>("TarGetRunning")(), 0);
    // Setting the background mode must not make the library look busy, hence the same question
    // before and after.
    library->get<ArchiverBackgroundFn>("TarSetBackGroundMode")(-1);
    EXPECT_EQ(library->get<ArchiverRunningFn>("TarGetRunning")(), 0);
}

TEST_F(TarLibrary, TimesAndModesAreRestored) {
    for (const std::string fixture : {"tree.tar", "tree.tar.gz", "tree.tar.Z"}) {
        SCOPED_TRACE(fixture);
        ScratchDir scratch;
        ASSERT_EQ(extractFixture(fixture, scratch.path()).code, 0);
        // The two folders are the harder half: creating a file in a folder changes the folder's
        // own time, so its stored time lasts only if it is set after its contents are written.
        for (const char *path : {"readme.txt", "dir1", "dir1/sub", "dir1/sub/deep.txt"}) {
            struct stat st;
            ASSERT_EQ(::stat((scratch.path() / path).c_str(), &st), 0) << path;
            EXPECT_EQ(st.st_mtim.tv_sec, 1049522828) << path;
        }
        struct stat st;
        ASSERT_EQ(::stat((scratch.path() / "readme.txt").c_str(), &st), 0);
        // The owner must be able to read and write but not execute, and nobody may have an execute
        // bit. The read and write bits of group and others are left open.
        EXPECT_EQ(st.st_mode & 0700, 0600u);
        EXPECT_EQ(st.st_mode & 0111, 0u);
    }
}

// After a gzip member only another member or zero padding may follow: any
// other bytes (a member whose header is damaged) fail the run. The files of
// the members before them are whole and verified, and stay; the single-file
// form leaves no output file.
TEST_F(TarLibrary, BytesAfterTheLastGzipMember) {
    // The fixture's name also chooses the form: "trailing_garbage.tar.gz" unpacks as a tar, while
    // "trailing_text.txt.gz" is a single file whose output would be trailing_text.txt. That is why
    // the damaged .txt.gz rows list their output under absent and the damaged .tar.gz rows list
    // files that stay.
    struct Case {
        std::string fixture;
        int32_t code;
        std::vector<std::string> present;
        std::vector<std::string> absent;
    } cases[] = {
        {"second_member_magic_damaged.tar.gz", ARC_ERROR_DAMAGED, {"first.txt"}, {"second.txt"}},
        {"trailing_garbage.tar.gz", ARC_ERROR_DAMAGED, {"part1.txt", "part2.txt", "part3.txt"}, {}},
        {"second_member_damaged.txt.gz", ARC_ERROR_DAMAGED, {}, {"second_member_damaged.txt"}},
        {"trailing_text.txt.gz", ARC_ERROR_DAMAGED, {}, {"trailing_text.txt"}},
        {"padded_then_junk.tar.gz", ARC_ERROR_DAMAGED, {"first.txt", "second.txt"}, {}},
        {"padded_then_junk.txt.gz", ARC_ERROR_DAMAGED, {}, {"padded_then_junk.txt"}},
        {"padded.tar.gz", 0, {"second.txt"}, {}},
        {"padded.txt.gz", 0, {"padded.txt"}, {}},
        {"two_members.tar.gz", 0, {"second.txt"}, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.fixture);
        ScratchDir scratch;
        const CallResult r = extractFixture(c.fixture, scratch.path());
        EXPECT_EQ(r.code, c.code) << r.output;
        for (const std::string &file : c.present)
            EXPECT_TRUE(fs::exists(scratch.path() / file)) << file << "\n"
                                                           << describe(actualTree(scratch.path()));
        for (const std::string &file : c.absent)
            EXPECT_FALSE(fs::exists(scratch.path() / file)) << file;
        // Every row with a non-zero code must fail for this one reason; a fixture that breaks in
        // another way belongs in another test.
        if (c.code != 0)
            EXPECT_NE(r.output.find("neither a member nor padding"), std::string::npos) << r.output;
    }
}

// A stream cut short keeps the files decoded whole before the cut,
// unverified by the CRC32, and the call fails; the entry it cut leaves no
// file. A deflate error, or a CRC32 or length that does not match, proves the
// data wrong somewhere before it: no file stays.
TEST_F(TarLibrary, ABrokenStreamKeepsTheFilesReadWhole) {
    struct Case {
        std::string fixture;
        std::vector<std::string> kept;
        std::vector<std::string> absent;
        std::string report; // in the output area
    } cases[] = {
        {"cut_in_third.tar.gz", {"part1.txt", "part2.txt"}, {"part3.txt"}, "error part3.txt: Truncated"},
        {"truncated.tar.gz", {}, {"readme.txt", "empty.txt", "dir1/sub/deep.txt"}, "truncated"},
        {"corrupt.tar.gz", {}, {"readme.txt", "empty.txt", "dir1/sub/deep.txt"}, "CRC error"},
        {"deflate_error.tar.gz", {}, {"part1.txt", "part2.txt", "part3.txt"}, "invalid"},
        {"bad_length.tar.gz", {}, {"first.txt", "second.txt"}, "length"},
    };
    // Supplies the full contents to compare with, so a name listed under kept must be one that
    // some manifest row expects; at() throws for any other.
    const Tree good = goodFiles();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.fixture);
        ScratchDir scratch;
        const CallResult r = extractFixture(c.fixture, scratch.path());
        EXPECT_EQ(r.code, ARC_ERROR_DAMAGED) << r.output;
        EXPECT_NE(r.output.find(c.report), std::string::npos) << r.output;
        const Tree got = actualTree(scratch.path());
        for (const std::string &file : c.kept) {
            // Fatal, because got.at on the next line would throw for a missing file.
            ASSERT_TRUE(got.count(file)) << file << "\n" << describe(got);
            EXPECT_EQ(got.at(file), good.at(file)) << file;
        }
        for (const std::string &file : c.absent)
            EXPECT_FALSE(got.count(file)) << file;
        // Counts the entries that have content and so rules out files nobody listed, such as a
        // partial or temporary one. For cut_in_third.tar.gz the count must be 2, however many
        // folders were made.
        EXPECT_EQ(std::count_if(got.begin(), got.end(), [](const auto &e) { return e.second != "-"; }),
                  static_cast<long>(c.kept.size()))
            << describe(got);
    }
}

TEST_F(TarLibrary, SpecialEntries) {
    ScratchDir scratch;
    ASSERT_EQ(extractFixture("device_entries.tar", scratch.path()).code, 3);
    struct stat st;
    ASSERT_EQ(::stat((scratch.path() / "setuid.sh").c_str(), &st), 0);
    // The mask 07000 takes in the sticky bit too, so that one must be gone as well.
    EXPECT_EQ(st.st_mode & 07000, 0u) << "set-uid and set-gid dropped";
    EXPECT_EQ(st.st_mode & 0100, 0100u) << "executable bit kept";

    // Streamed, and plain, where the names are walked before anything is written.
    for (const char *fixture : {"links.tar.gz", "links.tar"}) {
        SCOPED_TRACE(fixture);
        ScratchDir links;
        ASSERT_EQ(extractFixture(fixture, links.path()).code, 0);
        // The link must hold its target as stored, relative and unresolved; the next line then
        // reads through it to show that it leads to the file.
        EXPECT_EQ(fs::read_symlink(links.path() / "l"), "dir/t.txt");
        EXPECT_EQ(readFile(links.path() / "l"), "target\n");
        // A count of 2 shows that h is a second name of one file and not a copy of it.
        EXPECT_EQ(fs::hard_link_count(links.path() / "h"), 2u);
        EXPECT_EQ(extractFixture(fixture, links.path()).code, 0) << "a rerun finds file and links in place";
    }
}

// "./a.txt" and then "a.txt" in a plain tar: two stored names that meet in
// one path, found as one path by the walk over the headers; the first stays.
TEST_F(TarLibrary, TwoStoredNamesThatMeetInOnePathKeepTheFirst) {
    ScratchDir scratch;
    const CallResult r = extractFixture("met_paths.tar", scratch.path());
    EXPECT_EQ(r.code, ARC_ERROR_FILE_EXISTS) << r.output;
    EXPECT_NE(r.output.find("another entry of the archive was written to this path"), std::string::npos)
        << r.output;
    // The refusal alone would not tell which entry won; the content does.
    EXPECT_EQ(readFile(scratch.path() / "a.txt"), "first\n");
}

TEST_F(TarLibrary, ExistingFilesAreKeptUnlessOverwriting) {
    ScratchDir scratch;
    ASSERT_EQ(extractFixture("tree.tar.gz", scratch.path()).code, 0);
    // A rerun finds the same three files already there: success.
    EXPECT_EQ(extractFixture("tree.tar.gz", scratch.path()).code, 0);
    // The new text is 20 bytes long and the archived file 3360, so the size checks below can tell
    // which of the two is on disk.
    writeFile(scratch.path() / "readme.txt", "changed by the user\n");
    const CallResult kept = extractFixture("tree.tar", scratch.path());
    EXPECT_EQ(kept.code, ARC_ERROR_FILE_EXISTS) << kept.output;
    EXPECT_NE(kept.output.find("readme.txt"), std::string::npos) << kept.output;
    EXPECT_EQ(readFile(scratch.path() / "readme.txt"), "changed by the user\n");
    EXPECT_EQ(extractFixture("tree.tar", scratch.path(), "-xfoU").code, 0);
    EXPECT_EQ(readFile(scratch.path() / "readme.txt").size(), 3360u);

    // The same sequence for the single-file form: readme.txt.gz writes to the same path
    // readme.txt, so the file must again survive the default options and give way only to U.
    writeFile(scratch.path() / "readme.txt", "changed again\n");
    EXPECT_EQ(extractFixture("readme.txt.gz", scratch.path()).code, ARC_ERROR_FILE_EXISTS);
    EXPECT_EQ(readFile(scratch.path() / "readme.txt"), "changed again\n");
    EXPECT_EQ(extractFixture("readme.txt.gz", scratch.path(), "-GxfU").code, 0);
    EXPECT_EQ(readFile(scratch.path() / "readme.txt").size(), 3360u);
}

TEST_F(TarLibrary, BadCommandLines) {
    ScratchDir scratch;
    const fs::path archive = kData / "tree.tar";
    // The row that ends in "/etc/" is what a folder name containing a quote would produce: the
    // name breaks in two and the line holds three quoted paths instead of two. The row after it
    // has no quotes at all. The last row gives a folder as the archive, which must count as one
    // that cannot be opened.
    struct Case {
        std::string line;
        int32_t code;
        std::string says;
    } cases[] = {
        {standardCommand("-xq", archive, scratch.path()), ARC_ERROR_BAD_COMMAND, "-xq"},
        {standardCommand("-f", archive, scratch.path()), ARC_ERROR_BAD_COMMAND, "x"},
        {standardCommand("--xfo", archive, scratch.path()), ARC_ERROR_BAD_COMMAND, "--xfo"},
        {"-xfo \"" + archive.string() + "\" \"" + scratch.path().string() + "/a\" \"/etc/\"",
         ARC_ERROR_BAD_COMMAND, "quote"},
        {"-xfo " + archive.string() + " " + scratch.path().string(), ARC_ERROR_BAD_COMMAND, "quote"},
        {standardCommand("-xfo", kData / "no-such.tar", scratch.path()), ARC_ERROR_CANNOT_OPEN,
         "no-such.tar"},
        {standardCommand("-xfo", kData, scratch.path()), ARC_ERROR_CANNOT_OPEN, "open"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.line);
        const CallResult r = callExtract(tar(), c.line);
        EXPECT_EQ(r.code, c.code);
        EXPECT_NE(r.output.find(c.says), std::string::npos) << r.output;
    }
    // The rows share this destination, so one look at the end shows that none of them wrote there.
    EXPECT_TRUE(fs::is_empty(scratch.path()));
    // With null pointers and a size of zero there is no place for a message, and the code alone
    // must report the refusal.
    EXPECT_EQ(tar()(0, nullptr, nullptr, 0), ARC_ERROR_BAD_COMMAND);
}

TEST_F(TarLibrary, CallsOnSeveralThreadsAtOnce) {
    ScratchDir scratch;
    std::vector<std::thread> threads;
    // Starts at -1, so a slot that is never filled fails the check for 0. Each thread writes only
    // its own element and the vector keeps its size, so no lock is needed.
    std::vector<int32_t> codes(6, -1);
    // i is captured by value because the loop changes it while the threads run; the rest is
    // captured by reference and must outlive them, which the joins ensure. Threads 0, 2 and 4
    // unpack sjis_names.tar, threads 1, 3 and 5 tree.tar.gz, each into a folder named after its
    // number.
    for (size_t i = 0; i < codes.size(); ++i)
        threads.emplace_back([&, i] {
            codes[i] =
                extractFixture(i % 2 ? "tree.tar.gz" : "sjis_names.tar", scratch.path() / std::to_string(i))
                    .code;
        });
    for (auto &t : threads)
        t.join();
    for (int32_t code : codes)
        EXPECT_EQ(code, 0);
    EXPECT_EQ(library->get<ArchiverRunningFn>("TarGetRunning")(), 0);
}

TEST_F(TarLibrary, FullDiskRemovesThePartialEntry) {
    ScratchDir scratch;
    // Declared after scratch and so destroyed before it, while the folder that holds the mount
    // point still exists.
    SmallTmpfs disk(scratch.path() / "small", "size=256k");
    if (!disk.mounted())
        GTEST_SKIP() << "mounting a tmpfs needs root";
    // The second string is no file but a label for the other form. By its name big_zeros.tar.gz
    // counts as a tar, so the single-file command for it has to be written out.
    for (const std::string fixture : {"big_zeros.tar.gz", "big_zeros.tar.gz-single"}) {
        SCOPED_TRACE(fixture);
        const fs::path dest = scratch.path() / "small" / "out";
        const CallResult r = fixture == "big_zeros.tar.gz"
                                 ? extractFixture(fixture, dest)
                                 : callExtract(tar(), singleFileCommand("-Gxf", kData / "big_zeros.tar.gz",
                                                                        dest / "big_zeros.tar"));
        EXPECT_EQ(r.code, ARC_ERROR_DISK_FULL) << r.output;
        for (const auto &[path, value] : actualTree(dest))
            EXPECT_EQ(value, "-") << path << " left on the full disk";
        // Empties the small disk, so that the second form starts with the same room as the first.
        fs::remove_all(dest);
    }
}

TEST_F(TarLibrary, UnwritableDestination) {
    ScratchDir scratch;
    const fs::path dest = scratch.path() / "ro";
    const UnwritableFolder unwritable(dest);
    if (!unwritable.ready())
        GTEST_SKIP() << "cannot mount a read-only tmpfs";
    // One fixture for each way of writing: plain tar, compressed tar and single file.
    for (const std::string fixture : {"tree.tar", "tree.tar.gz", "readme.txt.gz"}) {
        SCOPED_TRACE(fixture);
        const CallResult r = extractFixture(fixture, dest);
        EXPECT_EQ(r.code, ARC_ERROR_CANNOT_WRITE) << r.output;
    }
    EXPECT_TRUE(fs::is_empty(dest));
}

} // namespace
