// Every LZH fixture of tests/data/lzh against its MANIFEST.tsv, extracted
// with the stored option text "x -+" through the library's exported functions.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <set>

#include "tests/archivers_lzh/archiver_under_test.h"
#include "tests/archivers_lzh/fixture_checks.h"
#include "tests/archivers_lzh/fixture_manifest.h"

namespace archtest {
namespace {
namespace fs = std::filesystem;

const fs::path kData = fs::path(PELIMOOR_TESTDATA) / "lzh";

struct Expectation {
    int32_t code;
    std::vector<std::string> whole;  // entries that must come out whole (fail rows), from wholeFrom
    std::string wholeFrom;           // the fixture whose expected tree gives their content
    std::vector<std::string> absent; // names that must not exist under the destination
};

// The result code of each fixture, and for the failing ones what must and
// must not be on disk afterwards.
const std::map<std::string, Expectation> kExpected = {
    {"SFX_MZ.EXE", {0}},
    {"sfx_hu.x", {0}},
    {"h0_tree.lzh", {0}},
    {"h1_tree.lzh", {0}},
    {"h2_tree.lzh", {0}},
    {"lh6.lzh", {0}},
    {"lh7.lzh", {0}},
    {"lh1.lzh", {0}},
    {"lh4.lzh", {0}},
    {"lzs.lzh", {0}},
    {"lz5.lzh", {0}},
    {"mixed_lh5_lh1.lzh", {0}},
    {"sjis_h0.lzh", {0}},
    {"sjis_lh1_h2.lzh", {0}},
    {"sjis_lh5_h1.lzh", {0}},
    {"utf8_h2.lzh", {0}},
    {"corrupt_crc.lzh",
     {ARC_ERROR_DAMAGED, {"empty.txt", "dir1/sub/deep.txt"}, "expected/h1_tree.lzh.tsv", {"readme.txt"}}},
    {"truncated.lzh",
     {ARC_ERROR_DAMAGED, {"readme.txt", "empty.txt"}, "expected/h2_tree.lzh.tsv", {"dir1/sub/deep.txt"}}},
    // Behind a stub, a damaged second header: the archive still starts at
    // the first, and the entries after the damaged one come out too.
    {"sfx_second_header_damaged.exe",
     {ARC_ERROR_DAMAGED, {"readme.txt", "dir1/sub/deep.txt"}, "expected/SFX_MZ.EXE.tsv", {"empty.txt"}}},
    // The last header's size zeroed reads as the end mark, but the rest of
    // the header and its data follow it: damage, the earlier entries whole.
    {"end_mark_size_zeroed.lzh",
     {ARC_ERROR_DAMAGED, {"readme.txt", "empty.txt"}, "expected/h2_tree.lzh.tsv", {"dir1/sub/deep.txt"}}},
    {"empty.lzh", {ARC_ERROR_NOT_ARCHIVE}},
    {"lh2_unsupported.lzh", {ARC_ERROR_UNSUPPORTED, {}, "", {"num.txt"}}},
    // The ".." part is dropped: escape.txt is placed inside, never beside.
    {"evil_dotdot.lzh", {0, {}, "", {"../escape.txt"}}},
    // An absolute name is made relative (the leading separator stripped, as
    // unzip does), so tmp/abs.txt lands inside the destination and nothing is
    // skipped; the absolute path itself is never written.
    {"evil_abs.lzh", {0}},
};

class LzhFixture : public testing::TestWithParam<ManifestRow> {
  protected:
    static void SetUpTestSuite() { library_ = new ArchiverUnderTest(kUnlha32); }
    static void TearDownTestSuite() { delete library_; }
    static ArchiverUnderTest *library_;
};
ArchiverUnderTest *LzhFixture::library_ = nullptr;

TEST(LzhManifest, EveryFixtureHasAnExpectedCode) {
    expectEveryRowListed(kData, [](const std::string &fixture) { return kExpected.count(fixture) != 0; });
}

TEST_P(LzhFixture, ExtractsAsTheManifestSays) {
    ASSERT_TRUE(library_->loaded()) << library_->loadError();
    const ManifestRow &row = GetParam();
    const Expectation &want = kExpected.at(row.fixture);
    ScratchDir scratch;
    const fs::path out = scratch.path() / "out";
    fs::create_directory(out);
    const bool absExisted = fs::exists("/tmp/abs.txt");

    const CallResult r = library_->extract("x -+", (kData / row.fixture).string(), out.string() + "/");
    EXPECT_EQ(r.code, want.code) << r.output;
    EXPECT_FALSE(r.output.empty());

    const std::map<std::string, DiskEntry> tree = treeLeftIn(scratch, out, absExisted);

    if (row.result == "ok") {
        expectTree(tree, row.entries, true);
    } else if (row.result.rfind("skipped", 0) == 0 || row.result.rfind("ok, refuse", 0) == 0) {
        expectTree(tree, row.entries, false);
    }
    if (!want.wholeFrom.empty()) {
        std::vector<ExpectedEntry> whole;
        for (const ManifestRow &source : readManifest(kData))
            if ("expected/" + source.fixture + ".tsv" == want.wholeFrom)
                for (const ExpectedEntry &e : source.entries)
                    for (const std::string &name : want.whole)
                        if (e.path == name)
                            whole.push_back(e);
        EXPECT_EQ(whole.size(), want.whole.size());
        expectTree(tree, whole, false);
    }
    expectAbsent(scratch, out, want.absent);
}

INSTANTIATE_TEST_SUITE_P(Manifest, LzhFixture, testing::ValuesIn(readManifest(kData)), fixtureTestName);

} // namespace
} // namespace archtest

namespace archtest {
namespace {

// What follows the last entry: the end mark, transfer padding (0x1A to a
// 128-byte block, or zeros), or bytes that are no header at all.
TEST(LzhTail, PaddingIsNoDamageButOtherBytesAre) {
    ArchiverUnderTest lib(kUnlha32);
    ASSERT_TRUE(lib.loaded()) << lib.loadError();
    std::string archive = readFile(kData / "h1_tree.lzh");
    ASSERT_EQ(archive.back(), '\0');
    archive.pop_back(); // without its end mark
    std::vector<ExpectedEntry> tree;
    for (const ManifestRow &row : readManifest(kData))
        if (row.fixture == "h1_tree.lzh")
            tree = row.entries;
    const struct {
        const char *what;
        std::string tail;
        int32_t code;
    } cases[] = {
        {"end mark", std::string(1, '\0'), 0},
        {"no end mark", "", 0},
        {"0x1A padding", std::string(128 - archive.size() % 128, '\x1a'), 0},
        {"end mark and zeros", std::string(300, '\0'), 0},
        {"end mark and 0x1A padding", std::string(1, '\0') + std::string(127 - archive.size() % 128, '\x1a'),
         0},
        {"end mark and other bytes", std::string(1, '\0') + "this is no header", ARC_ERROR_DAMAGED},
        {"other bytes", "this is no header at all, just text", ARC_ERROR_DAMAGED},
    };
    for (const auto &c : cases) {
        ScratchDir scratch;
        const fs::path file = scratch.path() / "tail.lzh";
        writeFile(file, archive + c.tail);
        const fs::path out = scratch.path() / "out";
        const CallResult r = lib.extract("x -+", file.string(), out.string() + "/");
        EXPECT_EQ(r.code, c.code) << c.what << ": " << r.output;
        // Every entry before the tail comes out either way.
        for (const std::string &d : compareTree(readTree(out), tree, true))
            ADD_FAILURE() << c.what << ": " << d;
    }
}

} // namespace
} // namespace archtest
