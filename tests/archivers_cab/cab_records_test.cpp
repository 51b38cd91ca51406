// The file records of a cabinet as the reader reads them: more records than
// one read of the header area holds, cut off or broken anywhere among them,
// and names that come twice.
#include "tests/archivers_cab/cab_layout.h"
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "tests/archivers_lzh/archiver_under_test.h"
#include "tests/archivers_lzh/fixture_manifest.h"

namespace archtest {
namespace {
namespace fs = std::filesystem;

const fs::path kData = fs::path(PELIMOOR_TESTDATA) / "cab";

// many_records.cab: 2600 files many\NNNN.txt, file N holding "N\n"; its
// records take 78 KB.
TEST(CabRecords, EveryOneOfManyRecordsComesOut) {
    ArchiverUnderTest lib(kCab32);
    ASSERT_TRUE(lib.loaded()) << lib.loadError();
    ScratchDir scratch;
    const fs::path out = scratch.path() / "out";
    const CallResult r = lib.extract("-x", (kData / "many_records.cab").string(), out.string() + "/");
    ASSERT_EQ(r.code, 0) << r.output;
    const std::map<std::string, DiskEntry> tree = readTree(out);
    EXPECT_EQ(tree.size(), 2601u); // the files and their folder
    for (int n = 0; n < 2600; n += 7) {
        char name[16];
        std::snprintf(name, sizeof name, "%04d.txt", n);
        EXPECT_EQ(readFile(out / "many" / name), std::to_string(n) + "\n") << name;
    }
    EXPECT_EQ(readFile(out / "many/2599.txt"), "2599\n");
}

// Cut off inside the records, the cabinet is damaged; a record that is no
// record makes it no cabinet. The check answers yes to neither, and nothing
// is written.
TEST(CabRecords, RecordsCutOffOrBrokenAnywhereAmongThem) {
    ArchiverUnderTest lib(kCab32);
    ASSERT_TRUE(lib.loaded()) << lib.loadError();
    const std::string whole = readFile(kData / "many_records.cab");
    ASSERT_FALSE(whole.empty());
    // Record 2183 straddles the first 64 KB; record 2599 is the last.
    const size_t middle = fileRecord(whole, 2183), last = fileRecord(whole, 2599);
    const std::string cut = "the cabinet ends inside its file records";
    const struct {
        const char *what;
        size_t at;         // where the change goes
        bool truncate;     // the file ends at at; else the bytes at at become patch
        std::string patch; // its bytes
        int32_t code;
        std::string why;
    } cases[] = {
        {"cut in the first record", fileRecord(whole, 0) + 3, true, "", ARC_ERROR_DAMAGED, cut},
        {"cut in a record's fields", middle + 6, true, "", ARC_ERROR_DAMAGED, cut},
        {"cut in a record's name", middle + 20, true, "", ARC_ERROR_DAMAGED, cut},
        {"cut before the last name's end", last + 16 + 12, true, "", ARC_ERROR_DAMAGED, cut},
        {"a name without its end", middle + 16, false, std::string(300, 'x'), ARC_ERROR_NOT_ARCHIVE,
         "not a cabinet"},
        {"an empty name", middle + 16, false, std::string(1, '\0'), ARC_ERROR_NOT_ARCHIVE, "not a cabinet"},
        {"a folder index past the folders", middle + 8, false, std::string("\x05\x00", 2),
         ARC_ERROR_NOT_ARCHIVE, "not a cabinet"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        ScratchDir scratch;
        std::string bytes = whole.substr(0, c.truncate ? c.at : whole.size());
        if (!c.truncate)
            bytes.replace(c.at, c.patch.size(), c.patch);
        const fs::path cab = scratch.path() / "records.cab";
        writeFile(cab, bytes);
        EXPECT_EQ(lib.check(cab.string()), 0);
        const fs::path out = scratch.path() / "out";
        const CallResult r = lib.extract("-x", cab.string(), out.string() + "/");
        EXPECT_EQ(r.code, c.code) << r.output;
        EXPECT_NE(r.output.find(c.why), std::string::npos) << r.output;
        EXPECT_TRUE(readTree(out).empty());
    }
}

// repeated_names.cab: a.txt twice ("first", then "second"), then dir\x.txt
// ("one") and dir/x.txt ("two"). The same stored name again replaces what the
// call wrote for it; another stored name of the same path keeps the first.
TEST(CabRecords, NamesThatComeTwice) {
    ArchiverUnderTest lib(kCab32);
    ASSERT_TRUE(lib.loaded()) << lib.loadError();
    for (const char *options : {"-x", "-x -o"}) {
        SCOPED_TRACE(options);
        ScratchDir scratch;
        const fs::path out = scratch.path() / "out";
        const CallResult r =
            lib.extract(options, (kData / "repeated_names.cab").string(), out.string() + "/");
        EXPECT_EQ(r.code, ARC_ERROR_FILE_EXISTS) << r.output;
        EXPECT_NE(r.output.find("error dir/x.txt"), std::string::npos) << r.output;
        EXPECT_EQ(readFile(out / "a.txt"), "second\n");
        EXPECT_EQ(readFile(out / "dir/x.txt"), "one\n");
        EXPECT_EQ(readTree(out).size(), 3u) << "a temporary file was left";
    }
}

} // namespace
} // namespace archtest
