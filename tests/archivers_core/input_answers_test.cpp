// What every library answers, through its exported functions, for inputs and
// command lines that never reach the family's own reading: a missing file, a
// folder or a FIFO given as the archive, a file that cannot be read, a
// zero-byte file, a file of another family, a bad command line and a
// destination that cannot be written. The real libraries in one table;
// the check export is asked about the same inputs.
#include "tests/archivers_core/library_harness.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace {

using namespace testutil;

struct LibraryRow {
    const char *file, *checkName, *extractName;
    bool hasOwner;
    const char *fixture; // a good archive of the family, under the test data folder
    const char *options;
    const char *otherFamily; // a good archive of another family
    bool singleFile = false; // TAR32's single-file form: the destination names the output file
};

void PrintTo(const LibraryRow &row, std::ostream *os) {
    *os << row.extractName << " " << row.fixture;
}

const LibraryRow kRows[] = {
    {"libunlha32.so", "UnlhaCheckArchive", "Unlha", true, "lzh/h1_tree.lzh", "x -+", "zip/tree_deflate.zip"},
    {"libunzip32.so", "UnZipCheckArchive", "UnZip", true, "zip/tree_deflate.zip", "-x", "cab/tree_mszip.cab"},
    {"libish32.so", "IshCheckArchive", "IshEx", false, "ish/readme_jis7.ish", "/m", "lzh/h1_tree.lzh"},
    {"libunarj32j.so", "UnarjCheckArchive", "Unarj", true, "arj/tree_unix.arj", "x -+", "lzh/h1_tree.lzh"},
    {"libtar32.so", nullptr, "Tar", true, "tar/tree.tgz", "-xfo", "cab/tree_mszip.cab"},
    {"libtar32.so", nullptr, "Tar", true, "tar/readme.txt.gz", "-Gxf", "tar/evil_abs.tar", true},
    {"libcab32.so", "CabCheckArchive", "Cab", true, "cab/tree_mszip.cab", "-x -n", "arj/tree_unix.arj"},
    {"libun7zip32.so", "Un7ZipCheckArchive", "Un7Zip", true, "7z/tree_LZMA2.7z", "x",
     "rar/test_read_format_rar.rar"},
    {"libunrar32.so", "UnrarCheckArchive", "Unrar", true, "rar/test_read_format_rar5_solid.rar", "x",
     "7z/tree_LZMA2.7z"},
};

class InputAnswers : public ::testing::TestWithParam<LibraryRow> {
  protected:
    void SetUp() override {
        const LibraryRow &row = GetParam();
        if (!fs::exists(binFolder() / row.file))
            GTEST_SKIP() << row.file << " is not built";
        library = std::make_unique<Library>(row.file);
        if (row.checkName)
            check = library->get<ArchiverCheckFn>(row.checkName);
        good = fs::path(PELIMOOR_TESTDATA) / row.fixture;
    }

    // The command line in the library's own form, with the row's options
    // unless others are given.
    std::string commandFor(const fs::path &archive, const fs::path &dest,
                           const char *options = nullptr) const {
        const LibraryRow &row = GetParam();
        const std::string opts = options ? options : row.options;
        if (row.singleFile)
            return singleFileCommand(opts, archive, dest / "out.txt");
        if (row.hasOwner)
            return standardCommand(opts, archive, dest);
        return opts + " " + archive.string() + " /F=" + dest.string() + "/";
    }
    CallResult call(const std::string &line) const {
        const LibraryRow &row = GetParam();
        if (row.hasOwner)
            return callExtract(library->get<ArchiverExtractFn>(row.extractName), line);
        char area[256] = {};
        CallResult r;
        r.code = library->get<ArchiverExtractNoOwnerFn>(row.extractName)(line.c_str(), area, sizeof area);
        r.output = area;
        return r;
    }
    CallResult extract(const fs::path &archive, const fs::path &dest) const {
        return call(commandFor(archive, dest));
    }
    // The check's answer, or -1 for a library without a check export.
    int32_t checked(const fs::path &archive) const { return check ? check(archive.c_str(), 1) : -1; }

    std::unique_ptr<Library> library;
    ArchiverCheckFn check = nullptr;
    fs::path good;
    ScratchDir scratch;
};

// Inputs that are no archive of the family: the call fails with the code of
// the case, says why, and leaves the destination as it was (not even made).
TEST_P(InputAnswers, InputsThatAreNoArchiveOfTheFamily) {
    const fs::path folder = scratch.path() / "a folder";
    fs::create_directory(folder);
    writeFile(scratch.path() / "empty.bin", "");
    writeFile(scratch.path() / "text.bin", "Just a few words of plain text.\r\nNothing else here.\r\n");
    const fs::path fifo = scratch.path() / "fifo.bin";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    struct Case {
        const char *what;
        fs::path archive;
        int32_t code;

        bool read; // the family reads the input
    } cases[] = {
        {"a missing file", scratch.path() / "missing.bin", ARC_ERROR_CANNOT_OPEN, false},
        {"a folder", folder, ARC_ERROR_CANNOT_OPEN, false},
        {"a FIFO (never waited on)", fifo, ARC_ERROR_CANNOT_OPEN, false},
        {"a zero-byte file", scratch.path() / "empty.bin", ARC_ERROR_NOT_ARCHIVE, false},
        {"a text of no family", scratch.path() / "text.bin", ARC_ERROR_NOT_ARCHIVE, true},
        {"an archive of another family", fs::path(PELIMOOR_TESTDATA) / GetParam().otherFamily,
         ARC_ERROR_NOT_ARCHIVE, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const fs::path dest = scratch.path() / "dest";
        const CallResult r = extract(c.archive, dest);
        EXPECT_EQ(r.code, c.code) << r.output;
        EXPECT_FALSE(r.output.empty());
        // A family that made the destination before reading (ISH32) removes
        // it again: a failed call that wrote nothing leaves nothing.
        EXPECT_FALSE(fs::exists(dest));
        fs::remove_all(dest);
        if (check)
            EXPECT_EQ(checked(c.archive), 0);
    }
    if (check) {
        EXPECT_EQ(checked(good), 1);
        EXPECT_EQ(check(nullptr, 1), 0);
        EXPECT_EQ(check("", 1), 0);
    }
}

// A file that its user may not read: the same answer as a missing one.
TEST_P(InputAnswers, AnUnreadableFileCannotBeOpened) {
    if (geteuid() == 0)
        GTEST_SKIP() << "root reads every file";
    const fs::path locked = scratch.path() / ("locked_" + good.filename().string());
    fs::copy_file(good, locked);
    fs::permissions(locked, fs::perms::none);
    const fs::path dest = scratch.path() / "dest";
    const CallResult r = extract(locked, dest);
    EXPECT_EQ(r.code, ARC_ERROR_CANNOT_OPEN) << r.output;
    EXPECT_FALSE(fs::exists(dest));
    if (check)
        EXPECT_EQ(checked(locked), 0);
}

// Command lines the library cannot take: an unknown switch, and lines the
// form's parser refuses. Nothing is opened or made.
TEST_P(InputAnswers, BadCommandLines) {
    const fs::path dest = scratch.path() / "dest";
    const std::string unknown = commandFor(good, dest, GetParam().hasOwner ? "-x -Q" : "/Q");
    const std::string lines[] = {
        unknown,
        GetParam().hasOwner ? std::string(GetParam().options) + " \"" + good.string() + "\""
                            : std::string("/m ") + good.string(),
        "",
    };
    for (const std::string &line : lines) {
        SCOPED_TRACE(line);
        const CallResult r = call(line);
        EXPECT_EQ(r.code, ARC_ERROR_BAD_COMMAND) << r.output;
        EXPECT_FALSE(r.output.empty());
        EXPECT_FALSE(fs::exists(dest));
    }
    if (GetParam().singleFile) {
        // The single-file form's destination must name the output file.
        for (const char *leaf : {"", ".", ".."}) {
            const CallResult r = call(std::string(GetParam().options) + " \"" + good.string() + "\" \"" +
                                      (dest / leaf).string() + "\"");
            EXPECT_EQ(r.code, ARC_ERROR_BAD_COMMAND) << leaf << ": " << r.output;
        }
    }
    char area[256];
    const LibraryRow &row = GetParam();
    const int32_t code =
        row.hasOwner ? library->get<ArchiverExtractFn>(row.extractName)(0, nullptr, area, sizeof area)
                     : library->get<ArchiverExtractNoOwnerFn>(row.extractName)(nullptr, area, sizeof area);
    EXPECT_EQ(code, ARC_ERROR_BAD_COMMAND);
}

// A good archive and a destination that cannot be made: a file where a
// folder of the destination goes, and a folder without write permission (a
// read-only file system as root).
TEST_P(InputAnswers, ADestinationThatCannotBeWritten) {
    writeFile(scratch.path() / "plain", "a file, not a folder\n");
    const CallResult blocked = extract(good, scratch.path() / "plain" / "dest");
    EXPECT_EQ(blocked.code, ARC_ERROR_FILE_EXISTS) << blocked.output;
    EXPECT_EQ(readFile(scratch.path() / "plain"), "a file, not a folder\n");

    const UnwritableFolder locked(scratch.path() / "locked");
    if (locked.mountFailed())
        GTEST_SKIP() << "no tmpfs could be mounted";
    ASSERT_TRUE(locked.ready());
    const CallResult r = extract(good, scratch.path() / "locked" / "dest");
    EXPECT_EQ(r.code, ARC_ERROR_CANNOT_WRITE) << r.output;
    EXPECT_TRUE(fs::is_empty(scratch.path() / "locked"));
    // The library is free again afterwards: a good call still works.
    const CallResult again = extract(good, scratch.path() / "dest");
    EXPECT_LT(again.code, 0x8000) << again.output;
    EXPECT_FALSE(fs::is_empty(scratch.path() / "dest"));
}

INSTANTIATE_TEST_SUITE_P(Libraries, InputAnswers, ::testing::ValuesIn(kRows), libraryRowName<LibraryRow>);

} // namespace
