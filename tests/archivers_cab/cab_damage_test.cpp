// Damage that only the cabinet's structure reveals: a byte changed in a data
// block that several files share, and file records (which carry no checksum)
// whose offset or size no longer fits the folder's data. The entries hit fail
// with ARC_ERROR_DAMAGED and leave no file; the others come out whole. And
// files of a later folder come out whole when one before them is skipped.
#include "tests/archivers_cab/cab_layout.h"
#include <gtest/gtest.h>

#include <filesystem>
#include <utility>

#include "tests/archivers_lzh/archiver_under_test.h"
#include "tests/archivers_lzh/fixture_manifest.h"

namespace archtest {
namespace {
namespace fs = std::filesystem;

const fs::path kData = fs::path(PELIMOOR_TESTDATA) / "cab";

// Where a change goes: a file record's size or offset field, or a byte at an
// absolute position (inside a data block).
enum class Field { Size, Offset, Byte };

struct Case {
    const char *what;
    const char *fixture;
    Field field;
    int record; // file index (Size, Offset) or the byte's position (Byte)
    uint32_t value;
    std::vector<std::string> present; // whole, as in the fixture's tree
    std::vector<std::string> absent;
};

void runCases(const std::vector<Case> &cases) {
    ArchiverUnderTest lib(kCab32);
    ASSERT_TRUE(lib.loaded()) << lib.loadError();
    for (const Case &c : cases) {
        ScratchDir scratch;
        std::string bytes = readFile(kData / c.fixture);
        ASSERT_FALSE(bytes.empty()) << c.fixture;
        if (c.field == Field::Byte) {
            bytes[c.record] = static_cast<char>(bytes[c.record] ^ c.value);
        } else {
            const size_t at = fileRecord(bytes, c.record) + (c.field == Field::Size ? 0 : 4);
            for (int k = 0; k < 4; ++k)
                bytes[at + k] = static_cast<char>((c.value >> (8 * k)) & 0xFF);
        }
        const fs::path cab = scratch.path() / "damaged.cab";
        writeFile(cab, bytes);
        const fs::path out = scratch.path() / "out";
        const CallResult r = lib.extract("-x -n", cab.string(), out.string() + "/");
        EXPECT_EQ(r.code, ARC_ERROR_DAMAGED) << c.what << ": " << r.output;
        std::vector<ExpectedEntry> whole;
        for (const ExpectedEntry &e : manifestEntries(kData, c.fixture))
            for (const std::string &name : c.present)
                if (e.path == name)
                    whole.push_back(e);
        EXPECT_EQ(whole.size(), c.present.size()) << c.what;
        const std::map<std::string, DiskEntry> tree = readTree(out);
        for (const std::string &d : compareTree(tree, whole, false))
            ADD_FAILURE() << c.what << ": " << d << "\n" << r.output;
        for (const std::string &name : c.absent)
            EXPECT_FALSE(fs::exists(out / name)) << c.what << ": " << name << " was left";
        for (const auto &[path, entry] : tree)
            EXPECT_NE(fs::path(path).filename().string().front(), '.') << c.what << ": left " << path;
    }
}

// tree_stored.cab: one stored block at 131 (data from 139): readme.txt 3360
// bytes, empty.txt, dir1\sub\deep.txt 22 bytes. lzx.cab: block 0 (32768
// bytes of zero) and block 1 at 261 (data from 269: zero's last 232 bytes,
// dir1\file1, dir2\file2). multi_stored.cab: stored blocks at 110, 32886 and
// 65662; a.txt is bytes [0, 40000), b.txt [40000, 40100), c.txt the rest.
TEST(CabDamage, AFileIsKeptOnlyWhenEveryBlockItsBytesComeFromIsIntact) {
    runCases({
        {"stored block, inside the first file",
         "tree_stored.cab",
         Field::Byte,
         139 + 100,
         0x20,
         {"empty.txt"},
         {"readme.txt", "dir1/sub/deep.txt"}},
        {"stored block, inside the last file",
         "tree_stored.cab",
         Field::Byte,
         139 + 3360 + 5,
         0x01,
         {"empty.txt"},
         {"readme.txt", "dir1/sub/deep.txt"}},
        {"stored block, its checksum field",
         "tree_stored.cab",
         Field::Byte,
         131,
         0x80,
         {"empty.txt"},
         {"readme.txt", "dir1/sub/deep.txt"}},
        {"last of three stored blocks",
         "multi_stored.cab",
         Field::Byte,
         65662 + 8 + 100,
         0x04,
         {"a.txt", "b.txt"},
         {"c.txt"}},
        {"middle stored block, inside b.txt",
         "multi_stored.cab",
         Field::Byte,
         32886 + 8 + 7232 + 50,
         0x04,
         {},
         {"a.txt", "b.txt", "c.txt"}},
        // A failed file in the first folder leaves the second out of reach
        // (libarchive skips the first folder's sizes in the second folder).
        {"first folder's block",
         "two_folders.cab",
         Field::Byte,
         118 + 8 + 5,
         0x01,
         {},
         {"a.txt", "b.txt", "c.txt"}},
        {"second folder's block",
         "two_folders.cab",
         Field::Byte,
         156 + 8 + 25,
         0x01,
         {"a.txt"},
         {"b.txt", "c.txt"}},
        {"second LZX block",
         "lzx.cab",
         Field::Byte,
         275,
         0x10,
         {"empty"},
         {"zero", "dir1/file1", "dir2/file2"}},
    });
}

// File records carry no checksum, and two changed fields can shorten one
// file while the break shows beside another: when the records of a folder do
// not tile it, none of its files is kept (empty ones included). Other folders
// are not affected. two_folders.cab: a.txt alone in folder 0, b.txt and c.txt
// in folder 1.
TEST(CabDamage, FileRecordsThatDoNotTileTheirFolderFailTheWholeFolder) {
    const std::vector<std::string> lzx = {"empty", "zero", "dir1/file1", "dir2/file2"};
    const std::vector<std::string> stored = {"readme.txt", "empty.txt", "dir1/sub/deep.txt"};
    runCases({
        {"last size shorter", "lzx.cab", Field::Size, 3, 69, {}, lzx},
        {"last size past the folder's end", "lzx.cab", Field::Size, 3, 200, {}, lzx},
        {"last size far beyond the folder", "tree_stored.cab", Field::Size, 2, 0x10000, {}, stored},
        {"middle size shorter", "lzx.cab", Field::Size, 2, 50, {}, lzx},
        {"middle offset moved", "lzx.cab", Field::Offset, 2, 33010, {}, lzx},
        {"empty file out of place", "tree_stored.cab", Field::Offset, 1, 3000, {}, stored},
        {"size damaged to zero leaves no empty file", "tree_stored.cab", Field::Size, 0, 0, {}, stored},
        {"size shortened, the next offset with it", "tree_stored.cab", Field::Size, 0, 3000, {}, stored},
        {"second folder's last size shorter",
         "two_folders.cab",
         Field::Size,
         2,
         20,
         {"a.txt"},
         {"b.txt", "c.txt"}},
        {"first folder's only size shorter",
         "two_folders.cab",
         Field::Size,
         0,
         20,
         {"b.txt", "c.txt"},
         {"a.txt"}},
        // libarchive refuses a header where a folder's first file does not
        // start at 0, and cannot skip a file that runs past its folder's
        // blocks: there the other folder's files fail as well.
        {"second folder's first offset moved",
         "two_folders.cab",
         Field::Offset,
         1,
         4,
         {},
         {"a.txt", "b.txt", "c.txt"}},
        {"first folder's only size too long",
         "two_folders.cab",
         Field::Size,
         0,
         31,
         {},
         {"a.txt", "b.txt", "c.txt"}},
    });
}

// Several bytes set at once, as a damaged disk does: records changed so that
// they still tile their folder, while the block headers that would show the
// folder's real size are damaged too. No file whose size cannot be confirmed
// is kept.
TEST(CabDamage, RecordsThatStillTileADamagedFolderLeaveNoEmptyFile) {
    ArchiverUnderTest lib(kCab32);
    ASSERT_TRUE(lib.loaded()) << lib.loadError();
    const struct {
        const char *what;
        const char *fixture;
        std::vector<std::pair<size_t, uint8_t>> bytes;
        std::vector<std::string> absent;
    } cases[] = {
        // Folder 1's data offset and a.txt's size zeroed.
        {"folders out of order", "two_folders.cab", {{0x2c, 0}, {0x34, 0}}, {"a.txt", "b.txt", "c.txt"}},
        // The folder's data offset and block count zeroed, both file sizes
        // and the second offset too: two empty files in a folder without data
        // that would start inside the header.
        {"data before the file records",
         "utf8_mszip.cab",
         {{0x24, 0}, {0x28, 0}, {0x2c, 0}, {0x4e, 0}, {0x52, 0}},
         {"日本語/表.txt", "①髙～.txt"}},
        // safe.txt's size and the next offset zeroed, and the block's cbData.
        {"block header damaged",
         "evil_abs.cab",
         {{0x2c, 0}, {0x49, 0}, {0x66, 0}},
         {"safe.txt", "tmp/abs.txt"}},
    };
    for (const auto &c : cases) {
        ScratchDir scratch;
        std::string bytes = readFile(kData / c.fixture);
        for (const auto &[at, value] : c.bytes)
            bytes[at] = static_cast<char>(value);
        const fs::path cab = scratch.path() / "damaged.cab";
        writeFile(cab, bytes);
        const fs::path out = scratch.path() / "out";
        const CallResult r = lib.extract("-x -n", cab.string(), out.string() + "/");
        EXPECT_EQ(r.code, ARC_ERROR_DAMAGED) << c.what << ": " << r.output;
        for (const std::string &name : c.absent)
            EXPECT_FALSE(fs::exists(out / name)) << c.what << ": " << name << " was left\n" << r.output;
    }
}

// A file of the first folder that is not written (it exists already) must
// not shift where the second folder's files are read from.
TEST(CabFolders, AFileSkippedInOneFolderLeavesTheNextFolderWhole) {
    ArchiverUnderTest lib(kCab32);
    ASSERT_TRUE(lib.loaded()) << lib.loadError();
    ScratchDir scratch;
    const fs::path out = scratch.path() / "out";
    fs::create_directories(out);
    writeFile(out / "a.txt", "mine\n");
    const CallResult r = lib.extract("-x -n", (kData / "two_folders.cab").string(), out.string() + "/");
    EXPECT_EQ(r.code, ARC_ERROR_FILE_EXISTS) << r.output;
    EXPECT_EQ(readFile(out / "a.txt"), "mine\n");
    std::vector<ExpectedEntry> rest;
    for (const ExpectedEntry &e : manifestEntries(kData, "two_folders.cab"))
        if (e.path != "a.txt")
            rest.push_back(e);
    ASSERT_EQ(rest.size(), 2u);
    for (const std::string &d : compareTree(readTree(out), rest, false))
        ADD_FAILURE() << d << "\n" << r.output;
}

} // namespace
} // namespace archtest
