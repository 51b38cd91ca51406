// Archives with many entries are extracted by several workers at once (large
// entries: each worker writes its own; many small ones: workers decode ahead
// of one writer). The result must be the same as one worker's: every entry
// whole, a damaged entry left out and reported, a ".." one placed inside.
#include <gtest/gtest.h>

#include <filesystem>
#include <random>

#include "tests/archivers_lzh/archiver_under_test.h"
#include "tests/archivers_lzh/fixture_manifest.h"
#include "tests/archivers_lzh/stored_lzh_writer.h"

namespace archtest {
namespace {
namespace fs = std::filesystem;

std::string randomBytes(size_t n, uint32_t seed) {
    std::mt19937 rng(seed);
    std::string s(n, '\0');
    for (char &c : s)
        c = static_cast<char>(rng() & 0xFF);
    return s;
}

TEST(LzhParallel, ManyEntriesComeOutAsOneWorkerWouldWriteThem) {
    ArchiverUnderTest lib(kUnlha32);
    ASSERT_TRUE(lib.loaded()) << lib.loadError();
    const struct {
        const char *what;
        int count;
        size_t size;
        int badCrcAt; // -1: none
        bool hostile; // add a "..\" entry, placed inside
        int32_t code;
    } cases[] = {
        {"large, clean", 24, 512 * 1024, -1, false, 0},
        {"large, one damaged entry", 24, 512 * 1024, 7, false, ARC_ERROR_DAMAGED},
        {"large, one hostile entry", 24, 512 * 1024, -1, true, 0},
        {"large, both", 24, 512 * 1024, 13, true, ARC_ERROR_DAMAGED},
        {"small, clean", 300, 9000, -1, false, 0},
        {"small, both", 300, 9000, 150, true, ARC_ERROR_DAMAGED},
    };
    for (const auto &c : cases) {
        std::vector<StoredEntry> entries;
        for (int i = 0; i < c.count; ++i)
            entries.push_back({"dir" + std::to_string(i % 3) + "\\file" + std::to_string(i) + ".bin",
                               randomBytes(c.size + static_cast<size_t>(i), static_cast<uint32_t>(i)),
                               i == c.badCrcAt});
        if (c.hostile)
            entries.insert(entries.begin() + 5, StoredEntry{"..\\escape.bin", randomBytes(1000, 99)});
        ScratchDir scratch;
        const fs::path archive = scratch.path() / "big.lzh";
        writeFile(archive, storedLzhArchive(entries));
        const fs::path out = scratch.path() / "out";
        const CallResult r = lib.extract("x -+", archive.string(), out.string() + "/");
        EXPECT_EQ(r.code, c.code) << c.what << ": " << r.output;

        std::vector<ExpectedEntry> expected = {{"dir0/", true}, {"dir1/", true}, {"dir2/", true}};
        for (int i = 0; i < c.count; ++i) {
            const fs::path p = out / ("dir" + std::to_string(i % 3)) / ("file" + std::to_string(i) + ".bin");
            if (i == c.badCrcAt) {
                EXPECT_FALSE(fs::exists(p)) << c.what;
                continue;
            }
            EXPECT_EQ(readFile(p), entries[static_cast<size_t>(i + (c.hostile && i >= 5 ? 1 : 0))].data)
                << c.what << " " << p;
        }
        EXPECT_FALSE(fs::exists(scratch.path() / "escape.bin")) << c.what;
        if (c.hostile)
            EXPECT_EQ(readFile(out / "escape.bin"), entries[5].data) << c.what;
        for (const auto &[path, entry] : readTree(out))
            EXPECT_NE(fs::path(path).filename().string().front(), '.') << "left behind: " << path;
    }
}

} // namespace
} // namespace archtest

namespace archtest {
namespace {

// A level 0 header with a name of more than 221 bytes is valid (the header
// size byte allows 233) but libarchive refuses it; that entry goes through
// lhasa, the others stay with libarchive.
TEST(LzhFallback, AHeaderLibarchiveRefusesIsReadByLhasa) {
    ArchiverUnderTest lib(kUnlha32);
    ASSERT_TRUE(lib.loaded()) << lib.loadError();
    const std::string folder(120, 'f');
    const std::string leaf = std::string(100, 'n') + ".txt";
    ScratchDir scratch;
    const fs::path archive = scratch.path() / "long.lzh";
    writeFile(archive, storedLzhArchive({{"short.txt", "short\n"},
                                         {folder + "\\" + leaf, "long name\n"},
                                         {"after.txt", "after\n"}}));
    const fs::path out = scratch.path() / "out";
    const CallResult r = lib.extract("x -+", archive.string(), out.string() + "/");
    EXPECT_EQ(r.code, 0) << r.output;
    EXPECT_EQ(readFile(out / "short.txt"), "short\n");
    EXPECT_EQ(readFile(out / folder / leaf), "long name\n");
    EXPECT_EQ(readFile(out / "after.txt"), "after\n");
}

} // namespace
} // namespace archtest

namespace archtest {
namespace {

// A name that comes twice: the later entry replaces the file the earlier one
// wrote in this call, alone or among many small entries decoded ahead. An
// entry of another stored name that meets the same path keeps the first.
TEST(LzhRepeatedName, TheLaterEntryOfTheSameNameReplacesTheEarlierOne) {
    ArchiverUnderTest lib(kUnlha32);
    ASSERT_TRUE(lib.loaded()) << lib.loadError();
    const struct {
        const char *what;
        int others; // entries of other names around the two
        std::string first, second;
        int32_t code;
        const char *kept;
    } cases[] = {
        {"few entries", 2, "dir\\same.txt", "dir\\same.txt", 0, "later\n"},
        {"many small entries", 300, "dir\\same.txt", "dir\\same.txt", 0, "later\n"},
        {"few, the second by a dot folder", 2, "dir\\same.txt", "dir\\.\\same.txt", ARC_ERROR_FILE_EXISTS,
         "earlier\n"},
        {"many, the second by a dot folder", 300, "dir\\same.txt", "dir\\.\\same.txt", ARC_ERROR_FILE_EXISTS,
         "earlier\n"},
    };
    for (const auto &c : cases) {
        std::vector<StoredEntry> entries;
        for (int i = 0; i < c.others; ++i)
            entries.push_back(
                {"dir\\file" + std::to_string(i) + ".txt", "other " + std::to_string(i) + "\n"});
        entries.insert(entries.begin() + c.others / 3, StoredEntry{c.first, "earlier\n"});
        entries.insert(entries.begin() + 2 * c.others / 3 + 1, StoredEntry{c.second, "later\n"});
        ScratchDir scratch;
        const fs::path archive = scratch.path() / "twice.lzh";
        writeFile(archive, storedLzhArchive(entries));
        const fs::path out = scratch.path() / "out";
        const CallResult r = lib.extract("x -+", archive.string(), out.string() + "/");
        EXPECT_EQ(r.code, c.code) << c.what << ": " << r.output;
        EXPECT_EQ(readFile(out / "dir" / "same.txt"), c.kept) << c.what;
        for (int i = 0; i < c.others; ++i)
            EXPECT_EQ(readFile(out / "dir" / ("file" + std::to_string(i) + ".txt")),
                      "other " + std::to_string(i) + "\n")
                << c.what;
        EXPECT_EQ(readTree(out).size(), static_cast<size_t>(c.others) + 2) << c.what;
    }
}

} // namespace
} // namespace archtest
