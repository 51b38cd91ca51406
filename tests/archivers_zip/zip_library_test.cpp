/*
 * Runs the exports of libunzip32.so on prepared archives and checks the return code, the messages
 * and the files left on disk. Most tests go through extractFixture, which builds one command line
 * and calls UnZip; checkManifest does so for the rows of a table, and other tests call the check,
 * version and busy exports directly. The helpers share the static library pointer that the suite's
 * set-up fills, so they cannot be used before it has run. goodFiles gives the contents against
 * which the leftovers of failed runs are judged.
 */
#include "tests/archivers_core/library_harness.h"

#include <gtest/gtest.h>

#include <atomic>
#include <ctime>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace fs = std::filesystem;
using namespace testutil;

namespace {

// Joined from two adjacent string literals, so the macro must itself be a literal.
const fs::path kData = PELIMOOR_TESTDATA "/zip";

// One loaded library serves the whole suite; what it keeps between calls is therefore seen by
// later tests, which is why some of them end by asking for a busy answer of 0.
class ZipLibrary : public ::testing::Test {
  public:
    static void SetUpTestSuite() { library = new Library("libunzip32.so"); }
    static void TearDownTestSuite() { delete library; }
    static ArchiverExtractFn unzip() { return library->get<ArchiverExtractFn>("UnZip"); }
    static ArchiverCheckFn check() { return library->get<ArchiverCheckFn>("UnZipCheckArchive"); }
    static Library *library;
};
Library *ZipLibrary::library = nullptr;

// The options replace the default "-x" and are not added to it, so a caller that wants another
// switch must repeat the x, as "-xo" and "-x -j" do.
CallResult extractFixture(const std::string &fixture, const fs::path &dest,
                          const std::string &options = "-x") {
    return callExtract(ZipLibrary::unzip(), standardCommand(options, kData / fixture, dest));
}

// Every file that a good extraction of some fixture gives: what a failed
// extraction may leave behind (complete, verified entries only).
Tree goodFiles() {
    // A path that several rows name keeps the value read last, with the local manifest after the
    // shared one.
    Tree all;
    for (const char *manifest : {"MANIFEST.tsv", "LOCAL_MANIFEST.tsv"})
        for (const ManifestRow &row : readManifest(kData / manifest))
            for (const auto &[path, value] : expectedTree(kData, row.expected))
                all[path] = value;
    return all;
}

void checkManifest(const fs::path &manifest) {
    // Built once before the loop, since it reads both manifests and the expected trees of all
    // their rows.
    const Tree good = goodFiles();
    for (const ManifestRow &row : readManifest(manifest)) {
        SCOPED_TRACE(row.fixture + ": " + row.what);
        ScratchDir scratch;
        const fs::path dest = rowDestination(scratch);

        const CallResult r = extractFixture(row.fixture, dest);
        expectRowCode(row, r, dest);

        const Tree want = expectedTree(kData, row.expected);
        const Tree got = actualTree(dest);
        // "ok" asks for equal trees, so surplus files fail too. Any other result asks only that
        // the wanted paths are there with the right values; one that starts with "fail" is then
        // also checked from the disk's side.
        if (row.result == "ok") {
            EXPECT_EQ(got, want) << "got:\n" << describe(got) << "want:\n" << describe(want);
        } else {
            for (const auto &[path, value] : want) {
                auto it = got.find(path);
                ASSERT_NE(it, got.end()) << path << " missing; got:\n" << describe(got);
                EXPECT_EQ(it->second, value) << path;
            }
            // A failed run leaves only whole files; a folder made for an
            // entry that then failed may stay.
            if (row.result.rfind("fail", 0) == 0)
                for (const auto &[path, value] : got) {
                    // "-" stands where an entry has no file content, as for a folder.
                    if (value == "-")
                        continue;
                    // A leftover must match in both path and value: half of a known file fails on
                    // the value, and a temporary file on its unknown path.
                    auto it = good.find(path);
                    EXPECT_TRUE(it != good.end() && it->second == value) << path << " is damaged or unknown";
                }
        }
        expectNothingOutside(scratch, got);
    }
}

TEST_F(ZipLibrary, SharedFixturesMatchTheirManifest) {
    checkManifest(kData / "MANIFEST.tsv");
}

TEST_F(ZipLibrary, LocalFixturesMatchTheirManifest) {
    checkManifest(kData / "LOCAL_MANIFEST.tsv");
}

TEST_F(ZipLibrary, DamagedEntryLeavesNoFile) {
    ScratchDir scratch;
    const CallResult r = extractFixture("corrupt_crc.zip", scratch.path());
    EXPECT_EQ(r.code, ARC_ERROR_DAMAGED);
    EXPECT_NE(r.output.find("readme.txt"), std::string::npos) << r.output;
    EXPECT_FALSE(fs::exists(scratch.path() / "readme.txt"));
    EXPECT_EQ(readFile(scratch.path() / "dir1/sub/deep.txt").size(), 22u); // the others come out whole
}

// An end record or a locator that no longer matches the archive, a directory
// whose entries the reader cannot all find, an entry whose data is shorter
// than its header states or that has no data but a CRC32 or data after it, a
// link or folder whose attributes were damaged (its data is a file's): the run
// fails, the entries that can be read come out whole, the damaged ones leave
// nothing (no file, link or folder).
TEST_F(ZipLibrary, DamagedEndOrSizeIsNeverSuccess) {
    // whole and sizes run in parallel and are read with one index, so a row needs a size for every
    // path in whole. A row that leaves out says gets an empty string, which find reports at
    // position 0, so the check of the message passes for it.
    struct Case {
        std::string fixture;
        std::vector<std::string> whole; // paths that come out whole,
        std::vector<size_t> sizes;      // with these sizes
        std::vector<std::string> absent;
        std::string says; // in the output area, when given
    } cases[] = {
        {"end_record_counts_zeroed.zip", {"表.txt", "日本語/ソフト表.txt"}, {26, 54}, {}},
        {"end_record_empty_name_zeroed.zip", {"表.txt", "日本語/ソフト表.txt"}, {26, 54}, {}},
        {"zip64_locator_offset_damaged.zip", {"readme.txt"}, {3360}, {}},
        {"local_size_zeroed_no_directory.zip", {"safe.txt"}, {5}, {"tmp/abs.txt"}},
        {"shared_local_offset.zip", {"readme.txt"}, {3360}, {"dir1/sub/deep.txt"}},
        {"empty_sizes_with_crc.zip", {"empty.txt", "dir1/sub/deep.txt"}, {0, 22}, {"readme.txt"}},
        {"empty_sizes_no_directory.zip", {"empty.txt", "dir1/sub/deep.txt"}, {0, 22}, {"readme.txt"}},
        {"empty_sizes_and_crc_no_directory.zip", {"empty.txt", "dir1/sub/deep.txt"}, {0, 22}, {"readme.txt"}},
        {"zip64_empty_sizes_no_directory.zip", {}, {}, {"readme.txt"}},
        {"link_mode_damaged.zip",
         {"last.txt"},
         {14},
         {"first.txt", "empty.txt"},
         "error first.txt: damaged attributes: a symbolic link whose target is no path"},
        {"links_damaged.zip", {"t.txt"}, {12}, {"l", "dir/up"}, "error dir/up: damaged symbolic link"},
        {"folder_attribute_damaged.zip",
         {"日本語/ソフト表.txt"},
         {54},
         {"表.txt"},
         "error 表.txt/: damaged attributes: a folder entry that holds data"},
        {"folder_name_cut.zip", {"safe.txt"}, {5}, {}, "a folder entry that holds data"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.fixture);
        ScratchDir scratch;
        const CallResult r = extractFixture(c.fixture, scratch.path());
        EXPECT_EQ(r.code, ARC_ERROR_DAMAGED) << r.output;
        EXPECT_EQ(r.output.find("done: 0 extracted"), std::string::npos) << r.output;
        EXPECT_NE(r.output.find(c.says), std::string::npos) << r.output;
        // The names are UTF-8 in this source, and u8path says so explicitly when it turns them
        // into paths. Only the size is compared: 22 for dir1/sub/deep.txt, 0 for empty.txt.
        for (size_t i = 0; i < c.whole.size(); ++i)
            EXPECT_EQ(readFile(scratch.path() / fs::u8path(c.whole[i])).size(), c.sizes[i]) << c.whole[i];
        // symlink_status looks at the link itself. Plain exists would follow it and answer false
        // for a link whose target is missing, so a damaged link left on disk would go unnoticed.
        for (const std::string &path : c.absent)
            EXPECT_FALSE(fs::exists(fs::symlink_status(scratch.path() / fs::u8path(path))))
                << path << "\n"
                << describe(actualTree(scratch.path()));
    }
}

// Deflate64 entries that do not decode to their stored CRC32 and size: the
// call fails as damaged naming the entry, which leaves no file; the other
// entries come out whole.
TEST_F(ZipLibrary, DamagedDeflate64EntryLeavesNoFile) {
    // absent serves twice: the output must mention this name, and its path is taken out of the
    // expected tree.
    struct Case {
        std::string fixture;
        std::string absent;
        std::string says; // in the output area
    } cases[] = {
        {"deflate64_crc.zip", "letter.txt", "CRC"},
        {"deflate64_cut.zip", "docs/long.bin", "ends before"},
        {"deflate64_bad_block.zip", "mixed.bin", "block type"},
        {"deflate64_central_emptied.zip", "letter.txt", "differ"},
    };
    // The damaged archives are measured against the expected tree of deflate64.zip, less the one
    // entry each of them spoils.
    const Tree whole = expectedTree(kData, "expected/deflate64.zip.tsv");
    for (const Case &c : cases) {
        SCOPED_TRACE(c.fixture);
        ScratchDir scratch;
        const CallResult r = extractFixture(c.fixture, scratch.path());
        EXPECT_EQ(r.code, ARC_ERROR_DAMAGED) << r.output;
        EXPECT_NE(r.output.find(c.absent), std::string::npos) << r.output;
        EXPECT_NE(r.output.find(c.says), std::string::npos) << r.output;
        Tree want = whole;
        want.erase(c.absent);
        // Full equality, so this one check covers the missing entry, the contents of the others
        // and any stray file.
        EXPECT_EQ(actualTree(scratch.path()), want) << describe(actualTree(scratch.path()));
    }
}

// The exact time of the extra fields wins over the DOS time (two-second
// steps, nothing before 1980), in the order extended timestamp, NTFS, Unix.
TEST_F(ZipLibrary, TimesComeFromTheBestExtraField) {
    // The values are chosen so that the DOS time could not produce them. 1614834367 is odd, and
    // two-second steps would give second 06 or 08 but not 07; 170856000 lies in 1975, before the
    // DOS range begins. The rows with several fields carry a different year for each, so the time
    // found tells which field was used. 123456700 ns is 1234567 steps of 100 ns, the finest an
    // NTFS time can hold.
    struct Case {
        const char *fixture;
        const char *path;
        int64_t seconds; // UTC
        long nanoseconds;
    } cases[] = {
        {"times_ntfs.zip", "odd.txt", 1614834367, 0}, // 2021-03-04 05:06:07, NTFS (7-Zip)
        {"times_ntfs.zip", "old.txt", 170856000, 0},  // 1975-06-01 12:00:00
        {"times_ut.zip", "odd.txt", 1614834367, 0},   // extended timestamp (Info-ZIP)
        {"times_ut.zip", "old.txt", 170856000, 0},
        {"times_unix.zip", "odd.txt", 1614834367, 0}, // old Info-ZIP Unix field
        {"times_unix.zip", "old.txt", 170856000, 0},
        {"times_unix_atime.zip", "accessed.txt", 1614834367, 0},        // the access time comes first
        {"times_unix.zip", "all_three.txt", 1041379201, 0},             // 2003: the extended timestamp
        {"times_unix.zip", "ntfs_and_unix.txt", 1009843201, 123456700}, // 2002: NTFS, to 100 ns
        // Each file takes the time of its own record where the directory
        // lists them in another order than the archive holds them.
        {"directory_out_of_order.zip", "odd.txt", 1614834367, 0},
        {"directory_out_of_order.zip", "old.txt", 170856000, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.fixture) + " " + c.path);
        // A new folder for each row, even where the archive repeats, so the time read was set by
        // this row's extraction.
        ScratchDir scratch;
        ASSERT_EQ(extractFixture(c.fixture, scratch.path()).code, 0);
        struct stat st;
        ASSERT_EQ(::stat((scratch.path() / c.path).c_str(), &st), 0);
        EXPECT_EQ(st.st_mtim.tv_sec, c.seconds);
        EXPECT_EQ(st.st_mtim.tv_nsec, c.nanoseconds);
    }
}

TEST_F(ZipLibrary, LargeArchivesOnSeveralThreads) {
    ScratchDir scratch;
    ASSERT_EQ(extractFixture("parallel.zip", scratch.path()).code, 0);
    struct stat st;
    ASSERT_EQ(::stat((scratch.path() / "a/b").c_str(), &st), 0);
    // Zeroed first, so the month stays January and the time midnight; tm_year counts from 1900,
    // which makes 100 the year 2000. mktime then turns this into seconds in the zone of the
    // machine, and the test holds in any zone.
    struct tm stored = {};
    stored.tm_year = 100; // 2000-01-01 00:00, in local time as ZIP stores it
    stored.tm_mday = 1;
    // A negative value lets mktime work out whether daylight saving applies. With 0 the result
    // could be an hour off where January falls in summer time.
    stored.tm_isdst = -1;
    EXPECT_EQ(st.st_mtim.tv_sec, mktime(&stored)) << "folder time restored after the files of every thread";
    // The second run into the same folder must recognise all six as present and still succeed,
    // without counting them as skipped.
    const CallResult again = extractFixture("parallel.zip", scratch.path());
    EXPECT_EQ(again.code, 0) << again.output;
    EXPECT_NE(again.output.find("0 skipped, 6 already there"), std::string::npos) << again.output;

    ScratchDir damaged;
    const CallResult r = extractFixture("parallel_crc.zip", damaged.path());
    EXPECT_EQ(r.code, ARC_ERROR_DAMAGED) << r.output;
    EXPECT_NE(r.output.find("part3.bin"), std::string::npos) << r.output;
    EXPECT_FALSE(fs::exists(damaged.path() / "a/b/part3.bin"));
    // The count takes in folders as well as files, so a temporary file left by one of the threads
    // would raise it.
    EXPECT_EQ(actualTree(damaged.path()).size(), 7u) << describe(actualTree(damaged.path()));
}

TEST_F(ZipLibrary, BusyWhileExtracting) {
    // Looked up once, so that the polling loop below does nothing but ask.
    const auto running = library->get<ArchiverRunningFn>("UnZipGetRunning");
    bool seen = false;
    // Seeing the library busy depends on timing: an extraction may finish before this thread asks
    // even once. Up to 20 runs are made, and the first non-zero answer ends the search.
    for (int attempt = 0; attempt < 20 && !seen; ++attempt) {
        ScratchDir scratch;
        // Atomic because the worker sets it while this thread reads it. It is declared before the
        // worker and the worker is joined within the same round, so neither it nor scratch goes
        // away while in use.
        std::atomic<bool> done{false};
        std::thread worker([&] {
            extractFixture("parallel.zip", scratch.path());
            done = true;
        });
        while (!done)
            seen = seen || running() != 0;
        worker.join();
    }
    EXPECT_TRUE(seen) << "the busy query never answered non-zero during an extraction";
    // Asked after the last join, when no extraction of this test can still be running.
    EXPECT_EQ(running(), 0);
}

TEST_F(ZipLibrary, EncryptedEntriesAreRefused) {
    ScratchDir scratch;
    // stdin closed: a passphrase prompt would fail or hang here.
    const CallResult r = extractFixture("encrypted.zip", scratch.path());
    EXPECT_EQ(r.code, ARC_ERROR_ENCRYPTED);
    EXPECT_NE(r.output.find("secret.txt"), std::string::npos) << r.output;
    EXPECT_FALSE(fs::exists(scratch.path() / "secret.txt"));
    // The refusal concerns the entry and not the archive: the unencrypted neighbour is still
    // written.
    EXPECT_TRUE(fs::exists(scratch.path() / "plain.txt"));
}

TEST_F(ZipLibrary, CheckAcceptsOnlyZip) {
    // The check asks whether the file is a sound ZIP, not whether it can be unpacked:
    // encrypted.zip answers 1 although extracting it fails. In the other direction it is stricter
    // than extraction: end_record_counts_zeroed.zip answers 0, yet the test of damaged end records
    // gets whole files out of it. A missing file and a folder answer 0 like any file that is no
    // ZIP.
    const std::pair<fs::path, int32_t> cases[] = {
        {kData / "tree_deflate.zip", 1},
        {kData / "sfx_mz.exe", 1},
        {kData / "sfx_66k.exe", 1},
        {kData / "sfx_66k_adjusted.exe", 1},
        {kData / "sfx_200k.exe", 1},
        {kData / "zip64.zip", 1},
        {kData / "zip64_real_counts.zip", 1},
        {kData / "trailing_data.zip", 1},
        {kData / "empty_archive.zip", 1},
        {kData / "encrypted.zip", 1},
        {kData / "deflate64.zip", 1},
        {kData / "notzip.zip", 0},
        {kData / "truncated.zip", 0},
        {kData / "end_record_counts_zeroed.zip", 0},
        {kData / "zip64_locator_offset_damaged.zip", 0},
        {kData / "streamed.zip", 1},
        {kData / "zero.zip", 0},
        {kData / "stub_only.exe", 0},
        {kData / ".." / "tar" / "tree.tar", 0},
        {kData / ".." / "tar" / "tree.tar.gz", 0},
        {kData / "no-such.zip", 0},
        {kData, 0},
    };
    for (const auto &[path, expected] : cases) {
        SCOPED_TRACE(path.string());
        EXPECT_EQ(check()(path.c_str(), 1), expected);
    }
    EXPECT_EQ(check()(nullptr, 1), 0);
}

TEST_F(ZipLibrary, SwitchesAndExistingFiles) {
    ScratchDir scratch;
    const fs::path flat = scratch.path() / "flat";
    // With -j the stored folders are dropped: dir1/sub/deep.txt lands as flat/deep.txt, and the
    // tree holds three files and no folder.
    ASSERT_EQ(extractFixture("tree_deflate.zip", flat, "-x -j").code, 0);
    EXPECT_EQ(actualTree(flat).size(), 3u) << describe(actualTree(flat));
    EXPECT_TRUE(fs::exists(flat / "deep.txt"));

    const fs::path dest = scratch.path() / "dest";
    ASSERT_EQ(extractFixture("tree_deflate.zip", dest).code, 0);
    EXPECT_EQ(extractFixture("tree_deflate.zip", dest).code, 0); // already there
    EXPECT_EQ(extractFixture("tree_stored.zip", dest, "-x -n").code, 0);
    // The archived empty.txt has no bytes, so any content shows whose file is on disk. It is kept
    // under plain -x, and -xo must cut it back to nothing, which also tests overwriting with an
    // empty entry.
    writeFile(dest / "empty.txt", "now with content\n");
    EXPECT_EQ(extractFixture("tree_deflate.zip", dest).code, ARC_ERROR_FILE_EXISTS);
    EXPECT_EQ(readFile(dest / "empty.txt"), "now with content\n");
    EXPECT_EQ(extractFixture("tree_deflate.zip", dest, "-xo").code, 0);
    EXPECT_EQ(readFile(dest / "empty.txt"), "");

    struct Case {
        std::string options;
        // In turn: an unknown letter after x, a switch without the x that asks for extraction, an
        // x without its dash, and two switches that exclude each other.
        std::string says;
    } bad[] = {{"-xz", "-xz"}, {"-o", "-x"}, {"x", "\"x\""}, {"-x -o -n", "contradict"}};
    for (const Case &c : bad) {
        SCOPED_TRACE(c.options);
        const CallResult r = extractFixture("tree_deflate.zip", scratch.path() / "never", c.options);
        EXPECT_EQ(r.code, ARC_ERROR_BAD_COMMAND);
        EXPECT_NE(r.output.find(c.says), std::string::npos) << r.output;
    }
    // The folder itself must be missing, which shows that a bad command line is refused before the
    // destination is made.
    EXPECT_FALSE(fs::exists(scratch.path() / "never"));
    EXPECT_EQ(library->get<ArchiverVersionFn>("UnZipGetVersion")(), 100);
    EXPECT_EQ(library->get<ArchiverRunningFn>("UnZipGetRunning")(), 0);
}

TEST_F(ZipLibrary, FullDiskRemovesThePartialEntry) {
    ScratchDir scratch;
    // Destroyed before scratch, being declared after it, so the folder around the mount point is
    // still there at that moment.
    SmallTmpfs disk(scratch.path() / "small", "size=256k");
    if (!disk.mounted())
        GTEST_SKIP() << "mounting a tmpfs needs root";
    const Tree good = goodFiles();
    // One archive to fill the disk with big_zeros and one that several threads write, where more
    // than one entry may be open when the room runs out.
    for (const std::string fixture : {"big_zeros.zip", "parallel.zip"}) {
        SCOPED_TRACE(fixture);
        const fs::path dest = scratch.path() / "small" / fixture;
        const CallResult r = extractFixture(fixture, dest);
        EXPECT_EQ(r.code, ARC_ERROR_DISK_FULL) << r.output;
        // Only complete files may remain; no partial entry, no temporary file.
        for (const auto &[path, value] : actualTree(dest)) {
            // Stricter than the check after a failed manifest row: "-" gets no exception here, so
            // even a folder left behind must be one that some manifest names.
            auto it = good.find(path);
            EXPECT_TRUE(it != good.end() && it->second == value) << path << " left on the full disk";
        }
        // Gives the room back before the next archive, which would otherwise start on a disk that
        // is already full.
        fs::remove_all(dest);
    }
}

TEST_F(ZipLibrary, UnwritableDestination) {
    ScratchDir scratch;
    const fs::path dest = scratch.path() / "ro";
    // Made inside scratch and declared after it, so it is also taken down first.
    const UnwritableFolder unwritable(dest);
    if (!unwritable.ready())
        GTEST_SKIP() << "cannot mount a read-only tmpfs";
    const CallResult r = extractFixture("tree_deflate.zip", dest);
    EXPECT_EQ(r.code, ARC_ERROR_CANNOT_WRITE) << r.output;
    // The code alone could hide a stray folder or temporary file; the destination must be as empty
    // as before the call.
    EXPECT_TRUE(fs::is_empty(dest));
}

} // namespace
