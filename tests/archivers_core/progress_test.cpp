// The progress export of each archiver library, through its C functions on
// real archives: what the callback is told, that it changes nothing when it
// lets the call go on, and that a stop leaves no file for the entry being
// written while the entries already complete stay.
#include "tests/archivers_core/library_harness.h"

#include <gtest/gtest.h>

#include <mutex>
#include <set>

namespace {

using namespace testutil;

struct LibraryRow {
    const char *file, *extractName, *progressName;
    bool hasOwner;
    const char *fixture; // under the test data folder
    const char *options;
    bool totalKnown;         // the library knows the entries' bytes before it writes them
    bool singleFile = false; // TAR32's single-file form: the destination names the output file
};

const LibraryRow kRows[] = {
    {"libunlha32.so", "Unlha", "UnlhaSetProgress", true, "lzh/h1_tree.lzh", "x -+", true},
    {"libunzip32.so", "UnZip", "UnZipSetProgress", true, "zip/tree_deflate.zip", "-x", true},
    // Entries decoded by parallel workers: a stop in one stops them all.
    {"libunzip32.so", "UnZip", "UnZipSetProgress", true, "zip/parallel.zip", "-x", true},
    {"libcab32.so", "Cab", "CabSetProgress", true, "cab/tree_mszip.cab", "-x -n", true},
    {"libtar32.so", "Tar", "TarSetProgress", true, "tar/tree.tgz", "-xfo", false},
    {"libtar32.so", "Tar", "TarSetProgress", true, "tar/readme.txt.gz", "-Gxf", false, true},
    {"libunarj32j.so", "Unarj", "UnarjSetProgress", true, "arj/tree_unix.arj", "x -+", true},
    {"libish32.so", "IshEx", "IshSetProgress", false, "ish/readme_jis7.ish", "/m", false},
    {"libtar32.so", "Tar", "TarSetProgress", true, "tar/tree_gnu.tar.xz", "-xfo", false},
    {"libtar32.so", "Tar", "TarSetProgress", true, "tar/plain.txt.zst", "-Gxf", false, true},
    {"libun7zip32.so", "Un7Zip", "Un7ZipSetProgress", true, "7z/tree_LZMA2.7z", "x", false},
    {"libun7zip32.so", "Un7Zip", "Un7ZipSetProgress", true, "7z/split.7z.001", "x", false},
    {"libunrar32.so", "Unrar", "UnrarSetProgress", true, "rar/test_read_format_rar5_solid.rar", "x", false},
    {"libunrar32.so", "Unrar", "UnrarSetProgress", true, "rar/test_rar_multivolume_single_file.rar", "x",
     false},
};

// What the callback saw, and when it asks to stop.
struct Recorder {
    std::mutex mutex;
    uint64_t lastDone = 0, lastTotal = 0;
    std::vector<std::string> names; // each entry once, in the order first seen
    std::string stopAt;             // stop at the first data chunk of this entry
    int targetCalls = 0;
    int calls = 0;

    // The first report of an entry comes before its data, each later one
    // with a chunk of it.
    static int32_t ARCHIVER_CALL callback(void *context, uint64_t done, uint64_t total, const char *name) {
        auto *r = static_cast<Recorder *>(context);
        std::lock_guard lock(r->mutex);
        ++r->calls;
        r->lastDone = std::max(r->lastDone, done);
        r->lastTotal = total;
        const std::string entry = name ? name : "";
        if (std::find(r->names.begin(), r->names.end(), entry) == r->names.end())
            r->names.push_back(entry);
        if (r->stopAt.empty() || entry != r->stopAt)
            return 0;
        return ++r->targetCalls >= 2 ? 1 : 0;
    }
};

class ProgressExport : public ::testing::TestWithParam<LibraryRow> {
  protected:
    void SetUp() override {
        const LibraryRow &row = GetParam();
        if (!fs::exists(binFolder() / row.file))
            GTEST_SKIP() << row.file << " is not built";
        library = std::make_unique<Library>(row.file);
        setProgress = library->get<ArchiverSetProgressFn>(row.progressName);
        archive = fs::path(PELIMOOR_TESTDATA) / row.fixture;
    }
    void TearDown() override {
        if (setProgress)
            setProgress(nullptr, nullptr);
    }
    CallResult extract(const fs::path &dest) {
        const LibraryRow &row = GetParam();
        fs::create_directories(dest);
        char area[256] = {};
        CallResult r;
        if (row.singleFile) {
            const std::string line = singleFileCommand(row.options, archive, dest / "readme.txt");
            r.code = library->get<ArchiverExtractFn>(row.extractName)(0, line.c_str(), area, sizeof area);
        } else if (row.hasOwner) {
            const std::string line = standardCommand(row.options, archive, dest);
            r.code = library->get<ArchiverExtractFn>(row.extractName)(0, line.c_str(), area, sizeof area);
        } else {
            const std::string line =
                std::string(row.options) + " " + archive.string() + " /F=" + dest.string() + "/";
            r.code = library->get<ArchiverExtractNoOwnerFn>(row.extractName)(line.c_str(), area, sizeof area);
        }
        r.output = area;
        return r;
    }
    static uint64_t fileBytes(const Tree &tree) {
        uint64_t sum = 0;
        for (const auto &[path, value] : tree)
            if (value != "-" && value.rfind("->", 0) != 0)
                sum += std::stoull(value.substr(0, value.find(' ')));
        return sum;
    }
    // The largest file of the tree (the stop lands inside its data).
    static std::string largestFile(const Tree &tree) {
        std::string best;
        uint64_t size = 0;
        for (const auto &[path, value] : tree)
            if (value != "-" && value.rfind("->", 0) != 0 && std::stoull(value) > size) {
                size = std::stoull(value);
                best = path;
            }
        return best;
    }

    std::unique_ptr<Library> library;
    ArchiverSetProgressFn setProgress = nullptr;
    fs::path archive;
    ScratchDir scratch;
};

// Registered and letting the call go on, the callback changes nothing: the
// same code and tree as without it. It hears of every file, and the bytes it
// is told add up to what was written, within the total when one is given.
TEST_P(ProgressExport, ReportsEveryEntryAndChangesNothing) {
    ASSERT_EQ(setProgress(nullptr, nullptr), 1);
    const CallResult plain = extract(scratch.path() / "plain");
    const Tree expected = actualTree(scratch.path() / "plain");
    ASSERT_LT(plain.code, 0x8000) << plain.output;

    Recorder recorder;
    ASSERT_EQ(setProgress(&Recorder::callback, &recorder), 1);
    const CallResult reported = extract(scratch.path() / "reported");
    EXPECT_EQ(reported.code, plain.code) << reported.output;
    EXPECT_EQ(actualTree(scratch.path() / "reported"), expected);
    EXPECT_GT(recorder.calls, 0);
    EXPECT_EQ(recorder.lastDone, fileBytes(expected));
    if (GetParam().totalKnown)
        EXPECT_EQ(recorder.lastTotal, fileBytes(expected));
    else if (recorder.lastTotal != 0)
        EXPECT_GE(recorder.lastTotal, recorder.lastDone);
    for (const auto &[path, value] : expected) {
        if (value == "-" || value.rfind("->", 0) == 0)
            continue;
        const bool heard =
            std::any_of(recorder.names.begin(), recorder.names.end(), [&](const std::string &n) {
                return n == path ||
                       (n.size() > path.size() && n.compare(n.size() - path.size(), path.size(), path) == 0);
            });
        EXPECT_TRUE(heard) << path;
    }

    // Unregistered again: a later call reports nothing.
    setProgress(nullptr, nullptr);
    const int before = recorder.calls;
    extract(scratch.path() / "again");
    EXPECT_EQ(recorder.calls, before);
}

// A stop asked for at the first chunk of the largest file: the call fails
// with its own code, that file is not there under any name, and every file
// that is there is whole.
TEST_P(ProgressExport, StopLeavesNoFileForTheEntryBeingWritten) {
    extract(scratch.path() / "whole");
    const Tree whole = actualTree(scratch.path() / "whole");
    const std::string target = largestFile(whole);
    ASSERT_FALSE(target.empty());

    Recorder recorder;
    // The callback is told the name as the library decoded it: a path below
    // the destination (ISH names carry no folder).
    recorder.stopAt = target;
    ASSERT_EQ(setProgress(&Recorder::callback, &recorder), 1);
    const CallResult stopped = extract(scratch.path() / "stopped");
    EXPECT_EQ(stopped.code, ARC_ERROR_CANCELLED) << stopped.output;
    EXPECT_NE(stopped.output.find("stopped at the caller's request"), std::string::npos) << stopped.output;
    const Tree got = actualTree(scratch.path() / "stopped");
    EXPECT_EQ(got.count(target), 0u) << describe(got);
    for (const auto &[path, value] : got) {
        ASSERT_EQ(whole.count(path), 1u) << "not in the whole tree: " << path;
        EXPECT_EQ(value, whole.at(path)) << path;
    }
}

INSTANTIATE_TEST_SUITE_P(Libraries, ProgressExport, ::testing::ValuesIn(kRows), libraryRowName<LibraryRow>);

} // namespace
