// MSZIP folders whose blocks refer back into the previous block's output
// (history_mszip.cab, two_folders_mszip.cab), damaged block by block: a bad
// "CK" signature, invalid deflate data, a failed checksum, a block that
// decodes short of its stated size or whose data ends first, a block header
// the folder's layout forbids, a cabinet cut short. The files whose bytes (or
// history) depend on the block fail with ARC_ERROR_DAMAGED, leave no file and
// say why; the files before it come out whole. Files that are not written
// still give the next ones their history.
#include "tests/archivers_cab/cab_layout.h"
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

#include "tests/archivers_lzh/archiver_under_test.h"
#include "tests/archivers_lzh/fixture_manifest.h"

namespace archtest {
namespace {
namespace fs = std::filesystem;

const fs::path kData = fs::path(PELIMOOR_TESTDATA) / "cab";

// Offset of CFDATA block k of folder in a cabinet without reserves.
size_t blockAt(const std::string &cab, int folder, int k) {
    size_t at = le32At(cab, 36 + 8 * folder);
    for (int i = 0; i < k; ++i)
        at += 8 + (uint8_t(cab[at + 4]) | uint8_t(cab[at + 5]) << 8);
    return at;
}

void put16(std::string &b, size_t at, uint32_t v) {
    b[at] = char(v & 0xFF);
    b[at + 1] = char(v >> 8);
}

void put32(std::string &b, size_t at, uint32_t v) {
    put16(b, at, v & 0xFFFF);
    put16(b, at + 2, v >> 16);
}

// The place of fields in a block header.
enum : size_t { kSumField = 0, kPackedField = 4, kUnpackedField = 6, kDataField = 8 };

struct Case {
    const char *what;
    const char *fixture;
    std::function<void(std::string &)> damage;
    std::vector<std::string> existing; // files already in the destination
    int32_t code;
    std::vector<std::string> present; // whole, as in the fixture's tree
    std::vector<std::string> absent;
    std::string line; // a line the report holds
};

void runCases(const std::vector<Case> &cases) {
    ArchiverUnderTest lib(kCab32);
    ASSERT_TRUE(lib.loaded()) << lib.loadError();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        ScratchDir scratch;
        std::string bytes = readFile(kData / c.fixture);
        ASSERT_FALSE(bytes.empty()) << c.fixture;
        if (c.damage)
            c.damage(bytes);
        const fs::path cab = scratch.path() / "damaged.cab";
        writeFile(cab, bytes);
        const fs::path out = scratch.path() / "out";
        fs::create_directories(out);
        for (const std::string &name : c.existing) {
            fs::create_directories((out / name).parent_path());
            writeFile(out / name, "mine\n");
        }
        const CallResult r = lib.extract("-x -n", cab.string(), out.string() + "/");
        EXPECT_EQ(r.code, c.code) << r.output;
        EXPECT_NE(r.output.find(c.line), std::string::npos) << "no line \"" << c.line << "\" in\n"
                                                            << r.output;
        std::vector<ExpectedEntry> whole;
        for (const ExpectedEntry &e : manifestEntries(kData, c.fixture))
            for (const std::string &name : c.present)
                if (e.path == name)
                    whole.push_back(e);
        EXPECT_EQ(whole.size(), c.present.size());
        const std::map<std::string, DiskEntry> tree = readTree(out);
        for (const std::string &d : compareTree(tree, whole, false))
            ADD_FAILURE() << d << "\n" << r.output;
        for (const std::string &name : c.absent)
            EXPECT_FALSE(fs::exists(out / name)) << name << " was left\n" << r.output;
        for (const std::string &name : c.existing)
            EXPECT_EQ(readFile(out / name), "mine\n") << name;
        for (const auto &[path, entry] : tree)
            EXPECT_NE(fs::path(path).filename().string().front(), '.') << "left " << path;
    }
}

// history_mszip.cab: a.txt is block 0, b.txt blocks 1 and 2, sub\c.txt in
// block 2 (10232 bytes, the last). Every block after the first refers back
// into the one before it.
TEST(CabMszip, ADamagedBlockFailsTheFilesThatDependOnIt) {
    const char *h = "history_mszip.cab";
    const auto at = [](int k, size_t field, size_t plus = 0) {
        return [=](std::string &b) { b[blockAt(b, 0, k) + field + plus] ^= 0x10; };
    };
    const std::vector<std::string> all = {"a.txt", "b.txt", "sub/c.txt"};
    const std::vector<std::string> afterA = {"b.txt", "sub/c.txt"};
    runCases({
        {"no signature in block 0",
         h,
         at(0, kDataField),
         {},
         ARC_ERROR_DAMAGED,
         {},
         all,
         "error a.txt: CFDATA incorrect(no MSZIP signature)"},
        {"no signature in block 1",
         h,
         at(1, kDataField, 1),
         {},
         ARC_ERROR_DAMAGED,
         {"a.txt"},
         afterA,
         "error b.txt: CFDATA incorrect(no MSZIP signature)"},
        {"no signature in the last block",
         h,
         at(2, kDataField),
         {},
         ARC_ERROR_DAMAGED,
         {"a.txt"},
         afterA,
         "error b.txt: CFDATA incorrect(no MSZIP signature)"},
        {"invalid deflate data in block 0",
         h,
         at(0, kDataField, 12),
         {},
         ARC_ERROR_DAMAGED,
         {},
         all,
         "error a.txt: Deflate decompression failed (-3)"},
        {"data that decodes but fails the checksum",
         h,
         at(1, kDataField, 2002),
         {},
         ARC_ERROR_DAMAGED,
         {"a.txt"},
         afterA,
         "error b.txt: Checksum error CFDATA[1] eced2aa3:ecfd2aa3 in 5356 bytes"},
        {"the checksum field",
         h,
         at(2, kSumField, 3),
         {},
         ARC_ERROR_DAMAGED,
         {"a.txt"},
         afterA,
         "error b.txt: Checksum error CFDATA[2]"},
        // The last block and c.txt's record both claim 68 bytes more (no
        // checksum to tell): the stream ends first.
        {"a block that decodes short of its size",
         h,
         [](std::string &b) {
             const size_t block = blockAt(b, 0, 2);
             put32(b, block + kSumField, 0);
             put16(b, block + kUnpackedField, 10300);
             put32(b, fileRecord(b, 2), 3068);
         },
         {},
         ARC_ERROR_DAMAGED,
         {"a.txt"},
         afterA,
         "error b.txt: Invalid uncompressed size (10232 < 10300)"},
        // Block 1's data counted 100 bytes short, and no checksum.
        {"a block whose data ends before its output",
         h,
         [](std::string &b) {
             const size_t block = blockAt(b, 0, 1);
             put32(b, block + kSumField, 0);
             put16(b, block + kPackedField, 5356 - 100);
         },
         {},
         ARC_ERROR_DAMAGED,
         {"a.txt"},
         afterA,
         "error b.txt: Deflate decompression failed (-5)"},
        // Only a folder's last block may hold less than 32 KiB; the records
        // are changed to match.
        {"an inner block of less than 32 KiB",
         h,
         [](std::string &b) {
             const size_t block = blockAt(b, 0, 1);
             put32(b, block + kSumField, 0);
             put16(b, block + kUnpackedField, 0x7000);
             put32(b, fileRecord(b, 1), 40000 - 4096);
             put32(b, fileRecord(b, 2) + 4, 32768 + 40000 - 4096);
         },
         {},
         ARC_ERROR_DAMAGED,
         {"a.txt"},
         afterA,
         "error b.txt: Invalid CFDATA"},
        {"cut inside block 0",
         h,
         [](std::string &b) { b.resize(blockAt(b, 0, 0) + 3000); },
         {},
         ARC_ERROR_DAMAGED,
         {},
         all,
         "error a.txt: Truncated CAB header"},
        {"cut inside block 1's header",
         h,
         [](std::string &b) { b.resize(blockAt(b, 0, 1) + 4); },
         {},
         ARC_ERROR_DAMAGED,
         {"a.txt"},
         afterA,
         "error b.txt: Truncated CAB header"},
        {"cut inside the last block",
         h,
         [](std::string &b) { b.resize(blockAt(b, 0, 2) + 500); },
         {},
         ARC_ERROR_DAMAGED,
         {"a.txt"},
         afterA,
         "error sub/c.txt: Truncated CAB header"},
    });
}

// Files kept because they exist are decoded all the same: the next files need
// their bytes as history, and damage in them fails the next file.
TEST(CabMszip, FilesNotWrittenStillGiveTheirHistory) {
    const char *h = "history_mszip.cab";
    const auto sumOf = [](int k) { return [=](std::string &b) { b[blockAt(b, 0, k)] ^= 0x01; }; };
    runCases({
        {"the first file exists",
         h,
         {},
         {"a.txt"},
         ARC_ERROR_FILE_EXISTS,
         {"b.txt", "sub/c.txt"},
         {},
         "error a.txt: a different file of that name exists and was kept"},
        {"the middle file exists",
         h,
         {},
         {"b.txt"},
         ARC_ERROR_FILE_EXISTS,
         {"a.txt", "sub/c.txt"},
         {},
         "error b.txt: a different file of that name exists and was kept"},
        {"the file kept lies on a damaged block",
         h,
         sumOf(1),
         {"b.txt"},
         ARC_ERROR_FILE_EXISTS,
         {"a.txt"},
         {"sub/c.txt"},
         "error sub/c.txt: Checksum error CFDATA[1] eced2aa2:eced2aa3 in 5356 bytes"},
        {"the last file exists, the block before it is damaged",
         h,
         sumOf(2),
         {"sub/c.txt"},
         ARC_ERROR_DAMAGED,
         {"a.txt"},
         {"b.txt"},
         "error b.txt: Checksum error CFDATA[2]"},
    });
}

// two_folders_mszip.cab: a.txt alone in folder 0; b.txt and sub\c.txt in
// folder 1, whose second block refers back into its first.
TEST(CabMszip, DamageInOneFolderLeavesTheOtherWhole) {
    const char *t = "two_folders_mszip.cab";
    const auto sumOf = [](int folder, int k) {
        return [=](std::string &b) { b[blockAt(b, folder, k)] ^= 0x01; };
    };
    runCases({
        {"whole", t, {}, {}, 0, {"a.txt", "b.txt", "sub/c.txt"}, {}, "3 extracted"},
        {"folder 0's block",
         t,
         sumOf(0, 0),
         {},
         ARC_ERROR_DAMAGED,
         {"b.txt", "sub/c.txt"},
         {"a.txt"},
         "error a.txt: Checksum error CFDATA[0]"},
        {"folder 1's first block",
         t,
         sumOf(1, 0),
         {},
         ARC_ERROR_DAMAGED,
         {"a.txt"},
         {"b.txt", "sub/c.txt"},
         "error b.txt: Checksum error CFDATA[0]"},
        {"folder 1's last block",
         t,
         sumOf(1, 1),
         {},
         ARC_ERROR_DAMAGED,
         {"a.txt"},
         {"b.txt", "sub/c.txt"},
         "error b.txt: Checksum error CFDATA[1]"},
        {"folder 0's file exists, folder 1's last block damaged",
         t,
         sumOf(1, 1),
         {"a.txt"},
         ARC_ERROR_FILE_EXISTS,
         {},
         {"b.txt", "sub/c.txt"},
         "error b.txt: Checksum error CFDATA[1]"},
    });
}

} // namespace
} // namespace archtest
