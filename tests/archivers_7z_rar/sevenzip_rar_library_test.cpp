// UN7ZIP32 and UNRAR32 through their exported C functions: the fixtures of
// their manifests (7z in every method, RAR 4 and RAR 5, encrypted ones,
// hostile entries), volume sets read from their first volume with one volume
// missing or given alone, the two naming schemes of RAR sets, and the check
// export.
#include "tests/archivers_core/library_harness.h"

#include <gtest/gtest.h>

#include <functional>

namespace fs = std::filesystem;
using namespace testutil;

namespace {

const fs::path kData = PELIMOOR_TESTDATA;

struct Family {
    const char *library, *extract, *check, *folder;
};
const Family kSevenZip{"libun7zip32.so", "Un7Zip", "Un7ZipCheckArchive", "7z"};
const Family kRar{"libunrar32.so", "Unrar", "UnrarCheckArchive", "rar"};

CallResult extractWith(const Family &family, const fs::path &archive, const fs::path &dest,
                       const std::string &options = "x") {
    const Library library(family.library);
    return callExtract(library.get<ArchiverExtractFn>(family.extract),
                       standardCommand(options, archive, dest));
}

// Every row of a family's manifest: the tree it must give, or for a failure
// its code, the entries it names and no file that is not whole.
void checkManifest(const Family &family) {
    const fs::path folder = kData / family.folder;
    for (const ManifestRow &row : readManifest(folder / "MANIFEST.tsv")) {
        SCOPED_TRACE(row.fixture + ": " + row.what);
        ScratchDir scratch;
        const fs::path dest = rowDestination(scratch);
        ASSERT_FALSE(fs::exists("/tmp/abs.txt"));
        const CallResult r = extractWith(family, folder / row.fixture, dest);
        expectRowCode(row, r, dest);
        const Tree want = expectedTree(folder, row.expected);
        const Tree got = actualTree(dest);
        if (row.result == "ok") {
            EXPECT_EQ(got, want) << "got:\n" << describe(got) << "want:\n" << describe(want);
        } else {
            // What the row names is there; nothing else was written (no
            // half-written or refused entry left behind).
            for (const auto &[path, value] : want) {
                auto it = got.find(path);
                ASSERT_NE(it, got.end()) << path << " missing; got:\n" << describe(got);
                EXPECT_EQ(it->second, value) << path;
            }
            EXPECT_EQ(got.size(), want.size()) << describe(got);
        }
        if (r.code == ARC_ERROR_ENCRYPTED)
            EXPECT_NE(r.output.find("encrypted"), std::string::npos) << r.output;
        expectNothingOutside(scratch, got);
    }
}

TEST(SevenZipLibrary, FixturesMatchTheirManifest) {
    checkManifest(kSevenZip);
}

TEST(RarLibrary, FixturesMatchTheirManifest) {
    checkManifest(kRar);
}

// A copy of a set's volumes in a scratch folder, under names of its own.
struct VolumeCase {
    const char *name;
    const Family *family;
    std::vector<std::pair<const char *, const char *>> volumes; // fixture -> name in the scratch folder
    const char *first;                                          // the volume extraction starts from
    int32_t code;
    const char *expected;          // the tree for code 0
    const char *missing = nullptr; // the volume the report names
};

const VolumeCase kVolumeCases[] = {
    {"7z set, middle part missing",
     &kSevenZip,
     {{"7z/split.7z.001", "s.7z.001"}, {"7z/split.7z.003", "s.7z.003"}},
     "s.7z.001",
     ARC_ERROR_VOLUME,
     nullptr,
     "s.7z.002"},
    {"7z set, last part missing",
     &kSevenZip,
     {{"7z/split.7z.001", "s.7z.001"}, {"7z/split.7z.002", "s.7z.002"}},
     "s.7z.001",
     ARC_ERROR_VOLUME,
     nullptr,
     "s.7z.003"},
    {"7z first part alone, named as a plain archive",
     &kSevenZip,
     {{"7z/split.7z.001", "s.7z"}},
     "s.7z",
     ARC_ERROR_DAMAGED,
     nullptr},
    {"RAR 4 set, last volume missing",
     &kRar,
     {{"rar/test_rar_multivolume_single_file.rar", "m.part1.rar"},
      {"rar/test_rar_multivolume_single_file.r00", "m.part2.rar"}},
     "m.part1.rar",
     ARC_ERROR_VOLUME,
     nullptr,
     "m.part3.rar"},
    {"RAR 5 set, a middle volume missing",
     &kRar,
     {{"rar/test_read_format_rar5_multiarchive.part01.rar", "m.part01.rar"},
      {"rar/test_read_format_rar5_multiarchive.part02.rar", "m.part02.rar"},
      {"rar/test_read_format_rar5_multiarchive.part04.rar", "m.part04.rar"}},
     "m.part01.rar",
     ARC_ERROR_VOLUME,
     nullptr,
     "m.part03.rar"},
    {"RAR set in the old naming, .rar then .r00 and .r01",
     &kRar,
     {{"rar/test_rar_multivolume_single_file.rar", "old.rar"},
      {"rar/test_rar_multivolume_single_file.r00", "old.r00"},
      {"rar/test_rar_multivolume_single_file.r01", "old.r01"}},
     "old.rar",
     0,
     "rar/expected/test_rar_multivolume_single_file.tsv"},
    {"RAR set in the old naming in capitals, .R01 missing",
     &kRar,
     {{"rar/test_rar_multivolume_single_file.rar", "OLD.RAR"},
      {"rar/test_rar_multivolume_single_file.r00", "OLD.R00"}},
     "OLD.RAR",
     ARC_ERROR_VOLUME,
     nullptr,
     "OLD.R01"},
};

void PrintTo(const VolumeCase &c, std::ostream *os) {
    *os << c.name;
}

class VolumeSets : public ::testing::TestWithParam<VolumeCase> {};

TEST_P(VolumeSets, AreReadFromTheFirstVolumeOrRefusedWithNothingWritten) {
    const VolumeCase &c = GetParam();
    ScratchDir scratch;
    const fs::path in = scratch.path() / "in";
    fs::create_directory(in);
    for (const auto &[fixture, name] : c.volumes)
        fs::copy_file(kData / fixture, in / name);
    const fs::path dest = rowDestination(scratch);
    const CallResult r = extractWith(*c.family, in / c.first, dest);
    EXPECT_EQ(r.code, c.code) << r.output;
    const Tree got = actualTree(dest);
    if (c.code == 0) {
        const fs::path expected = kData / c.expected;
        EXPECT_EQ(got, expectedTree(expected.parent_path().parent_path(),
                                    "expected/" + expected.filename().string()));
    } else {
        EXPECT_TRUE(got.empty()) << describe(got);
    }
    if (c.missing)
        EXPECT_NE(r.output.find(c.missing), std::string::npos) << r.output;
    // The scratch folder holds the volumes, the destination and the sentinel.
    EXPECT_EQ(readFile(scratch.path() / "outside.txt"), "sentinel\n");
}

INSTANTIATE_TEST_SUITE_P(SevenZipRar, VolumeSets, ::testing::ValuesIn(kVolumeCases),
                         [](const ::testing::TestParamInfo<VolumeCase> &info) {
                             std::string name = info.param.name;
                             for (char &ch : name)
                                 if (!std::isalnum(static_cast<unsigned char>(ch)))
                                     ch = '_';
                             return name;
                         });

TEST(SevenZipRarCheck, EachAcceptsItsOwnAndRefusesTheOther) {
    const struct {
        const Family *family;
        const char *fixture;
        int32_t answer;
    } cases[] = {
        {&kSevenZip, "7z/tree_PPMd.7z", 1},
        {&kSevenZip, "7z/split.7z.001", 1},
        {&kSevenZip, "7z/split.7z.002", 0},
        {&kSevenZip, "rar/test_read_format_rar.rar", 0},
        {&kRar, "rar/test_read_format_rar.rar", 1},
        {&kRar, "rar/test_read_format_rar5_solid.rar", 1},
        {&kRar, "7z/tree_LZMA.7z", 0},
        {&kRar, "zip/tree_deflate.zip", 0},
    };
    for (const auto &c : cases) {
        const Library library(c.family->library);
        const auto check = library.get<ArchiverCheckFn>(c.family->check);
        EXPECT_EQ(check((kData / c.fixture).c_str(), 1), c.answer) << c.fixture;
    }
}

// "e" puts every file into the destination itself; without "-o" a file of
// the same name is kept, with it replaced.
TEST(SevenZipRarOptions, FoldersDroppedAndExistingFilesKeptOrReplaced) {
    ScratchDir scratch;
    const fs::path dest = rowDestination(scratch);
    CallResult r = extractWith(kSevenZip, kData / "7z/tree_LZMA2.7z", dest, "e");
    EXPECT_EQ(r.code, 0) << r.output;
    EXPECT_TRUE(fs::is_regular_file(dest / "data.bin"));
    EXPECT_FALSE(fs::exists(dest / "sub"));

    writeFile(dest / "a.txt", "mine\n");
    r = extractWith(kSevenZip, kData / "7z/tree_LZMA2.7z", dest, "e");
    EXPECT_GT(r.code, 0) << r.output;
    EXPECT_EQ(readFile(dest / "a.txt"), "mine\n");
    r = extractWith(kSevenZip, kData / "7z/tree_LZMA2.7z", dest, "e -o");
    EXPECT_EQ(r.code, 0) << r.output;
    EXPECT_EQ(readFile(dest / "a.txt"), "hello 7z\n");

    r = extractWith(kRar, kData / "rar/test_read_format_rar.rar", dest, "-x");
    EXPECT_EQ(r.code, ARC_ERROR_BAD_COMMAND) << r.output;
}

} // namespace
