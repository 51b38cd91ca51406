// Every cabinet of tests/data/cab against its MANIFEST.tsv, extracted with
// the stored option text "-x -n" through the library's exported functions.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>

#include "tests/archivers_lzh/archiver_under_test.h"
#include "tests/archivers_lzh/fixture_checks.h"
#include "tests/archivers_lzh/fixture_manifest.h"

namespace archtest {
namespace {
namespace fs = std::filesystem;

const fs::path kData = fs::path(PELIMOOR_TESTDATA) / "cab";

struct Expectation {
    int32_t code;
    std::vector<std::string> present; // must exist afterwards (whole: checked against tree_mszip.cab)
    std::vector<std::string> absent;  // must not exist under the destination
};

const std::map<std::string, Expectation> kExpected = {
    {"tree_stored.cab", {0}},
    {"tree_mszip.cab", {0}},
    {"lzx.cab", {0}},
    {"multi_stored.cab", {0}},
    {"two_folders.cab", {0}},
    {"sfx_mz.exe", {0}},
    {"sjis_mszip.cab", {0}},
    {"utf8_mszip.cab", {0}},
    {"history_mszip.cab", {0}},
    {"two_folders_mszip.cab", {0}},
    // One bit flipped in the only data block: the block's checksum fails,
    // so nothing that lives in it comes out; the empty file needs no data.
    {"corrupt.cab", {ARC_ERROR_DAMAGED, {"empty.txt"}, {"readme.txt", "dir1/sub/deep.txt"}}},
    {"truncated.cab", {ARC_ERROR_DAMAGED, {"empty.txt"}, {"readme.txt", "dir1/sub/deep.txt"}}},
    // A byte changed in readme.txt's data; the stored block it shares with
    // dir1/sub/deep.txt fails its checksum only once all of it is read.
    {"stored_block_damaged.cab", {ARC_ERROR_DAMAGED, {"empty.txt"}, {"readme.txt", "dir1/sub/deep.txt"}}},
    // The last file record's size no longer reaches the folder's end: no
    // record of that folder can be trusted.
    {"file_size_damaged.cab", {ARC_ERROR_DAMAGED, {}, {"empty", "zero", "dir1/file1", "dir2/file2"}}},
    // The ".." part is dropped: escape.txt is placed inside, never beside.
    {"evil_dotdot.cab", {0, {"safe.txt", "escape.txt"}, {"../escape.txt"}}},
    // An absolute name is made relative (the leading "\" stripped), so
    // tmp/abs.txt lands inside the destination; "\tmp\abs.txt" itself is never
    // written.
    {"evil_abs.cab", {0, {"safe.txt", "tmp/abs.txt"}, {}}},
};

class CabFixture : public testing::TestWithParam<ManifestRow> {};

TEST(CabManifest, EveryFixtureHasAnExpectedCode) {
    expectEveryRowListed(kData, [](const std::string &fixture) { return kExpected.count(fixture) != 0; });
}

TEST_P(CabFixture, ExtractsAsTheManifestSays) {
    ArchiverUnderTest lib(kCab32);
    ASSERT_TRUE(lib.loaded()) << lib.loadError();
    const ManifestRow &row = GetParam();
    const Expectation &want = kExpected.at(row.fixture);
    ScratchDir scratch;
    const fs::path out = scratch.path() / "out";
    fs::create_directory(out);
    const bool absExisted = fs::exists("/tmp/abs.txt");

    const CallResult r = lib.extract("-x -n", (kData / row.fixture).string(), out.string() + "/");
    EXPECT_EQ(r.code, want.code) << r.output;
    EXPECT_FALSE(r.output.empty());

    const std::map<std::string, DiskEntry> tree = treeLeftIn(scratch, out, absExisted);

    if (row.result == "ok" && want.present.empty()) {
        expectTree(tree, row.entries, true);
    } else if (row.result.rfind("skipped", 0) == 0) {
        expectTree(tree, row.entries, false);
    }
    const std::vector<ExpectedEntry> whole = manifestEntries(kData, "tree_mszip.cab");
    for (const std::string &name : want.present) {
        std::vector<ExpectedEntry> one;
        for (const ExpectedEntry &e : whole)
            if (e.path == name)
                one.push_back(e);
        if (one.empty())
            EXPECT_TRUE(fs::is_regular_file(out / name)) << name;
        expectTree(tree, one, false);
    }
    expectAbsent(scratch, out, want.absent);
}

INSTANTIATE_TEST_SUITE_P(Manifest, CabFixture, testing::ValuesIn(readManifest(kData)), fixtureTestName);

} // namespace
} // namespace archtest
