/*
 * Gives manifest rows their gtest names and turns what an extraction left on disk into test
 * failures. A caller extracts into a folder of its scratch folder, takes the snapshot with
 * treeLeftIn and hands that to expectTree, while expectAbsent looks at the disk itself. Both need
 * the scratch folder still in place.
 */
#include "tests/archivers_lzh/fixture_checks.h"

#include <cctype>
#include <iterator>

namespace archtest {
namespace fs = std::filesystem;

std::string fixtureTestName(const testing::TestParamInfo<ManifestRow> &info) {
    std::string name;
    // The cast keeps bytes above 0x7F from reaching isalnum as negative values, which is
    // undefined. "SFX_MZ.EXE" becomes "SFX_MZ_EXE".
    for (char c : info.param.fixture)
        name += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
    return name;
}

void expectEveryRowListed(const fs::path &folder, const std::function<bool(const std::string &)> &listed) {
    const std::vector<ManifestRow> rows = readManifest(folder);
    // Without rows the loop would check nothing and the test would pass.
    ASSERT_FALSE(rows.empty());
    for (const ManifestRow &row : rows) {
        EXPECT_TRUE(listed(row.fixture)) << row.fixture << " has no expected code";
        EXPECT_TRUE(fs::exists(folder / row.fixture)) << row.fixture;
    }
}

std::map<std::string, DiskEntry> treeLeftIn(const ScratchDir &scratch, const fs::path &out, bool absExisted) {
    const std::map<std::string, DiskEntry> tree = readTree(out);
    for (const auto &[path, entry] : tree)
        EXPECT_NE(fs::path(path).filename().string().front(), '.') << "left behind: " << path;
    // Nothing outside the destination: the scratch folder holds only out.
    EXPECT_EQ(std::distance(fs::directory_iterator(scratch.path()), fs::directory_iterator()), 1);
    if (!absExisted)
        EXPECT_FALSE(fs::exists("/tmp/abs.txt"));
    return tree;
}

void expectTree(const std::map<std::string, DiskEntry> &tree, const std::vector<ExpectedEntry> &expected,
                bool complete) {
    for (const std::string &d : compareTree(tree, expected, complete))
        ADD_FAILURE() << d;
}

void expectAbsent(const ScratchDir &scratch, const fs::path &out, const std::vector<std::string> &names) {
    for (const std::string &name : names) {
        EXPECT_FALSE(fs::exists(out / name)) << name;
        EXPECT_FALSE(fs::exists(scratch.path() / fs::path(name).filename())) << name;
    }
}

} // namespace archtest
