// Damaged headers in plain and self-extracting archives: the call fails with
// the damaged code, the entries that can be read come out whole, and the
// entry of the damaged header leaves nothing. A validated header inside a
// stub that random bytes follow is not taken for the archive.
#include <gtest/gtest.h>

#include <filesystem>

#include "tests/archivers_lzh/archiver_under_test.h"
#include "tests/archivers_lzh/fixture_checks.h"
#include "tests/archivers_lzh/fixture_manifest.h"

namespace archtest {
namespace {
namespace fs = std::filesystem;

const fs::path kData = fs::path(PELIMOOR_TESTDATA) / "lzh";

// h1_tree.lzh's headers: readme.txt at 0, empty.txt at 236, the two folders,
// dir1/sub/deep.txt at 361. SFX_MZ.EXE holds it at 512.
constexpr size_t kSfx = 512;
constexpr size_t kEmptyTxt = 236;
constexpr size_t kDeepTxt = 361;
constexpr size_t kNameField = 22;
constexpr size_t kLevelField = 20;

std::vector<ExpectedEntry> h1Tree() {
    for (const ManifestRow &row : readManifest(kData))
        if (row.fixture == "h1_tree.lzh")
            return row.entries;
    return {};
}

std::vector<ExpectedEntry> only(const std::vector<ExpectedEntry> &tree,
                                const std::vector<std::string> &names) {
    std::vector<ExpectedEntry> picked;
    for (const ExpectedEntry &e : tree)
        for (const std::string &name : names)
            if (e.path == name)
                picked.push_back(e);
    return picked;
}

TEST(LzhHeaderDamage, FailsAndKeepsWhatCanBeRead) {
    ArchiverUnderTest lib(kUnlha32);
    ASSERT_TRUE(lib.loaded()) << lib.loadError();
    const std::string plain = readFile(kData / "h1_tree.lzh");
    const std::string sfx = readFile(kData / "SFX_MZ.EXE");
    const std::vector<ExpectedEntry> tree = h1Tree();
    ASSERT_FALSE(tree.empty());
    ASSERT_EQ(sfx.substr(kSfx), plain);

    struct Case {
        const char *what;
        std::string bytes;
        std::vector<std::string> whole;
        std::vector<std::string> absent;
    };
    auto changed = [](std::string s, size_t at, char to) {
        s[at] = to;
        return s;
    };
    const std::vector<Case> cases = {
        {"plain, second header's name",
         changed(plain, kEmptyTxt + kNameField + 2, 'X'),
         {"readme.txt", "dir1/sub/deep.txt"},
         {"empty.txt"}},
        {"plain, fifth header's name",
         changed(plain, kDeepTxt + kNameField + 1, 'X'),
         {"readme.txt", "empty.txt"},
         {"dir1/sub/deep.txt"}},
        {"stub, second header's name",
         changed(sfx, kSfx + kEmptyTxt + kNameField + 2, 'X'),
         {"readme.txt", "dir1/sub/deep.txt"},
         {"empty.txt"}},
        {"stub, second header's method",
         changed(sfx, kSfx + kEmptyTxt + 3, 'x'),
         {"readme.txt", "dir1/sub/deep.txt"},
         {"empty.txt"}},
        // Without a level the damaged header's sizes cannot be read: the
        // archive ends there.
        {"stub, second header's level",
         changed(sfx, kSfx + kEmptyTxt + kLevelField, '\x47'),
         {"readme.txt"},
         {"empty.txt", "dir1/sub/deep.txt"}},
        {"stub, second header damaged and the file cut after it",
         changed(sfx, kSfx + kEmptyTxt + kNameField + 2, 'X').substr(0, kSfx + kEmptyTxt + 52),
         {"readme.txt"},
         {"empty.txt", "dir1"}},
        {"stub, first header's name",
         changed(sfx, kSfx + kNameField + 2, 'X'),
         {"empty.txt", "dir1/sub/deep.txt"},
         {"readme.txt"}},
        {"stub, first header's method",
         changed(sfx, kSfx + 3, 'x'),
         {"empty.txt", "dir1/sub/deep.txt"},
         {"readme.txt"}},
        // Its sizes lead nowhere now; the header stands where the DOS
        // program's image ends.
        {"stub, first header's size",
         changed(sfx, kSfx, '\x22'),
         {"empty.txt", "dir1/sub/deep.txt"},
         {"readme.txt"}},
        {"stub, first header's size zeroed",
         changed(sfx, kSfx, '\0'),
         {"empty.txt", "dir1/sub/deep.txt"},
         {"readme.txt"}},
        {"stub, first header's data size",
         changed(sfx, kSfx + 8, '\x7f'),
         {"empty.txt", "dir1/sub/deep.txt"},
         {"readme.txt"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        ScratchDir source, scratch; // the destination's parent holds nothing else
        const fs::path file = source.path() / "damaged.exe";
        writeFile(file, c.bytes);
        const fs::path out = scratch.path() / "out";
        fs::create_directory(out);
        const bool absExisted = fs::exists("/tmp/abs.txt");
        EXPECT_EQ(lib.check(file.string()), 1);
        const CallResult r = lib.extract("x -+", file.string(), out.string() + "/");
        EXPECT_EQ(r.code, ARC_ERROR_DAMAGED) << r.output;
        EXPECT_NE(r.output.find("damaged header"), std::string::npos) << r.output;
        const std::map<std::string, DiskEntry> left = treeLeftIn(scratch, out, absExisted);
        const std::vector<ExpectedEntry> whole = only(tree, c.whole);
        EXPECT_EQ(whole.size(), c.whole.size());
        expectTree(left, whole, false);
        expectAbsent(scratch, out, c.absent);
    }
}

// A level 0 header with a valid checksum and a known method, as a stub may
// hold by chance, followed by bytes that are no header.
std::string validatedHeaderIn(std::string stub, size_t at) {
    const std::string name = "x.bin";
    std::string h(22 + name.size() + 2, '\0');
    h[0] = static_cast<char>(h.size() - 2);
    h.replace(2, 5, "-lh5-");
    h[7] = 40; // 40 bytes of data follow
    h[11] = 100;
    h[21] = static_cast<char>(name.size());
    h.replace(22, name.size(), name);
    uint8_t sum = 0;
    for (size_t i = 2; i < h.size(); ++i)
        sum = static_cast<uint8_t>(sum + static_cast<uint8_t>(h[i]));
    h[1] = static_cast<char>(sum);
    stub.replace(at, h.size(), h);
    return stub;
}

TEST(LzhHeaderDamage, AValidatedHeaderInTheStubFollowedByNoHeaderIsPassedOver) {
    ArchiverUnderTest lib(kUnlha32);
    ASSERT_TRUE(lib.loaded()) << lib.loadError();
    const std::string archive = readFile(kData / "h1_tree.lzh");
    const std::vector<ExpectedEntry> tree = h1Tree();
    ASSERT_FALSE(tree.empty());
    std::string stub(8192, '\0');
    stub[0] = 'M';
    stub[1] = 'Z';
    for (size_t i = 2; i < stub.size(); ++i)
        stub[i] = static_cast<char>((i * 13 + 5) & 0x7F);
    for (const size_t at : {size_t{600}, size_t{3000}, stub.size() - 200}) {
        SCOPED_TRACE(at);
        ScratchDir scratch;
        const fs::path file = scratch.path() / "self.exe";
        writeFile(file, validatedHeaderIn(stub, at) + archive);
        const fs::path out = scratch.path() / "out";
        const CallResult r = lib.extract("x -+", file.string(), out.string() + "/");
        EXPECT_EQ(r.code, 0) << r.output;
        for (const std::string &d : compareTree(readTree(out), tree, true))
            ADD_FAILURE() << d;
    }
}

// The stub's own header fields are read as hostile too: a Windows image
// offset at the end of the address range, page counts of every size.
TEST(LzhHeaderDamage, StubHeaderFieldsOfAnyValueAreSafe) {
    ArchiverUnderTest lib(kUnlha32);
    ASSERT_TRUE(lib.loaded()) << lib.loadError();
    const std::string archive = readFile(kData / "h1_tree.lzh");
    const std::vector<ExpectedEntry> tree = h1Tree();
    ASSERT_FALSE(tree.empty());
    const struct {
        uint16_t lastPage, pages;
        uint32_t windowsImage;
    } cases[] = {
        {0, 1, 0xFFFFFFFEu}, {0, 1, 0xFFFFFFFFu}, {511, 0xFFFF, 0x40}, {0xFFFF, 8, 0x7FFFFFFFu}, {0, 0, 0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.windowsImage);
        std::string stub(4096, '\0');
        stub.replace(0, 2, "MZ");
        const uint8_t fields[] = {static_cast<uint8_t>(c.lastPage), static_cast<uint8_t>(c.lastPage >> 8),
                                  static_cast<uint8_t>(c.pages), static_cast<uint8_t>(c.pages >> 8)};
        stub.replace(2, 4, reinterpret_cast<const char *>(fields), 4);
        for (int i = 0; i < 4; ++i)
            stub[0x3C + i] = static_cast<char>(c.windowsImage >> (8 * i));
        ScratchDir scratch;
        const fs::path file = scratch.path() / "self.exe";
        writeFile(file, stub + archive);
        const fs::path out = scratch.path() / "out";
        const CallResult r = lib.extract("x -+", file.string(), out.string() + "/");
        EXPECT_EQ(r.code, 0) << r.output;
        for (const std::string &d : compareTree(readTree(out), tree, true))
            ADD_FAILURE() << d;
    }
}

} // namespace
} // namespace archtest
