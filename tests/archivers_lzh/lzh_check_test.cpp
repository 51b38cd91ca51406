// UnlhaCheckArchive: 1 for LZH archives only, also behind a DOS ("MZ") or
// X68000 ("HU") program stub far into the file; never for other families,
// not even for their self-extractors that ship an .lzh file.
#include <gtest/gtest.h>

#include <filesystem>

#include "tests/archivers_lzh/archiver_under_test.h"
#include "tests/archivers_lzh/fixture_manifest.h"

namespace archtest {
namespace {
namespace fs = std::filesystem;

const fs::path kData = fs::path(PELIMOOR_TESTDATA);

std::string stub(const char magic[2], size_t size) {
    std::string s(size, '\0');
    s[0] = magic[0];
    s[1] = magic[1];
    // Filler that looks like code, with method-like bytes that are no header.
    for (size_t i = 2; i < size; ++i)
        s[i] = static_cast<char>((i * 7) & 0x7F);
    for (size_t at = 1000; at + 8 < size; at += 4096)
        s.replace(at, 7, std::string("\x16\x00-lh5-", 7));
    return s;
}

TEST(LzhCheck, AnswersOneOnlyForLzhArchives) {
    ArchiverUnderTest lib(kUnlha32);
    ASSERT_TRUE(lib.loaded()) << lib.loadError();
    const struct {
        const char *path;
        int32_t expected;
    } cases[] = {
        {"lzh/h0_tree.lzh", 1},
        {"lzh/h1_tree.lzh", 1},
        {"lzh/h2_tree.lzh", 1},
        {"lzh/SFX_MZ.EXE", 1},
        {"lzh/sfx_hu.x", 1},
        {"lzh/lh1.lzh", 1},
        {"lzh/lh2_unsupported.lzh", 1},
        {"lzh/corrupt_crc.lzh", 1},
        {"lzh/truncated.lzh", 1},
        {"lzh/empty.lzh", 0},
        {"lzh/MANIFEST.tsv", 0},
        {"cab/sfx_mz.exe", 0},
        {"cab/tree_mszip.cab", 0},
        {"lzh/no such file.lzh", 0},
        {"lzh/expected", 0},
        // Self-extractors of other families shipping payload/inner.lzh, and
        // an LZH one shipping payload/inner.zip.
        {"engine/zip_sfx_inner_lzh.exe", 0},
        {"engine/arj_sfx_inner_lzh.exe", 0},
        {"engine/cab_sfx_inner_lzh.exe", 0},
        {"engine/lzh_sfx_inner_zip.exe", 1},
    };
    for (const auto &c : cases)
        EXPECT_EQ(lib.check((kData / c.path).string()), c.expected) << c.path;
}

// Self-extracting files: the archive after a stub of various sizes. A real
// Windows self-extractor puts it 66 KB in; the search reaches 8 MB.
TEST(LzhCheck, FindsTheArchiveBehindALongStubAndExtractsFromThere) {
    ArchiverUnderTest lib(kUnlha32);
    ASSERT_TRUE(lib.loaded()) << lib.loadError();
    const std::string archive = readFile(kData / "lzh/h1_tree.lzh");
    const std::vector<ManifestRow> rows = readManifest(kData / "lzh");
    std::vector<ExpectedEntry> tree;
    for (const ManifestRow &row : rows)
        if (row.fixture == "h1_tree.lzh")
            tree = row.entries;
    ASSERT_FALSE(tree.empty());

    const struct {
        const char *magic;
        size_t stubSize;
        bool found;
    } cases[] = {
        {"MZ", 66 * 1024 + 17, true},  {"HU", 70 * 1024, true},
        {"MZ", 3 * 1024 * 1024, true}, {"MZ", 9 * 1024 * 1024, false}, // beyond the search
        {"PK", 4096, false},                                           // no stub this family knows
    };
    for (const auto &c : cases) {
        ScratchDir scratch;
        const fs::path file = scratch.path() / "self.exe";
        writeFile(file, stub(c.magic, c.stubSize) + archive);
        EXPECT_EQ(lib.check(file.string()), c.found ? 1 : 0) << c.magic << " " << c.stubSize;
        const fs::path out = scratch.path() / "out";
        const CallResult r = lib.extract("x -+", file.string(), out.string() + "/");
        if (c.found) {
            EXPECT_EQ(r.code, 0) << r.output;
            for (const std::string &d : compareTree(readTree(out), tree, true))
                ADD_FAILURE() << c.stubSize << ": " << d;
        } else {
            EXPECT_EQ(r.code, ARC_ERROR_NOT_ARCHIVE) << r.output;
        }
    }
}

} // namespace
} // namespace archtest
