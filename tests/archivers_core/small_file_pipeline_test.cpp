// Many small files are named by background writers while the archive is read
// on: every rule of the writer and the report's order must come out as when
// each file is named before the next entry is read. Each case runs alone
// (a handful of entries, named one at a time) and behind many small files
// (named in the background); both must give the same files, code and report.
#include "archivers/core/extract_session.h"
#include "archivers/include/archiver_api.h"
#include "scratch_dir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

using namespace archcore;
namespace fs = std::filesystem;
using testutil::readFile;
using testutil::ScratchDir;
using testutil::writeFile;

namespace {

struct Step {
    std::string name;
    EntryKind kind = EntryKind::File;
    std::string data;         // a file's content, a link's target
    int32_t status = 0;       // what the reader says at the end of the data
    std::string raw;          // the stored name, when it is not name
    bool readerFails = false; // the reader itself records a failure here (an encrypted entry)
};

Step fileStep(std::string name, std::string data) {
    return {std::move(name), EntryKind::File, std::move(data)};
}

struct Case {
    const char *what;
    std::map<std::string, std::string> before; // files in the destination before
    std::vector<Step> steps;
};

struct Result {
    int32_t code = 0;
    uint32_t extracted = 0, alreadyThere = 0, skipped = 0;
    std::string lines; // the report without its summary line
    std::map<std::string, std::string> files;
};

constexpr int kLeadingFiles = 60;

Result run(const Case &c, bool behindMany) {
    ScratchDir scratch;
    for (const auto &[path, data] : c.before) {
        fs::create_directories((scratch.path() / path).parent_path());
        writeFile(scratch.path() / path, data);
    }
    std::vector<Step> steps;
    if (behindMany)
        for (int i = 0; i < kLeadingFiles; ++i)
            steps.push_back(fileStep("lead" + std::to_string(i % 3) + "/f" + std::to_string(i) + ".txt",
                                     std::string(60 + i, 'a' + i % 26)));
    steps.insert(steps.end(), c.steps.begin(), c.steps.end());

    Outcome outcome;
    {
        ExtractSession session(outcome);
        if (!session.openDestination(scratch.path().string()))
            ADD_FAILURE() << outcome.report();
        for (const Step &step : steps) {
            if (step.readerFails) {
                outcome.failed(ARC_ERROR_ENCRYPTED, step.name, "encrypted entry");
                continue;
            }
            Entry e;
            e.name = step.name;
            e.rawName = step.raw.empty() ? step.name : step.raw;
            e.kind = step.kind;
            if (step.kind == EntryKind::File)
                e.size = step.data.size();
            else
                e.linkTarget = step.data;
            e.mtime = Timestamp{1000000000, 0};
            if (session.beginEntry(e) == ExtractSession::Begin::WriteData &&
                session.writeData(step.data.data(), step.data.size()))
                session.endEntry(step.status, step.status ? "CRC error" : "");
        }
        session.finish();
    }
    Result r;
    r.code = outcome.code();
    r.extracted = outcome.extractedCount() - (behindMany ? kLeadingFiles : 0);
    r.alreadyThere = outcome.alreadyThereCount();
    r.skipped = outcome.skippedCount();
    const std::string report = outcome.report();
    r.lines = report.substr(report.find('\n') + 1);
    for (auto it = fs::recursive_directory_iterator(scratch.path()); it != fs::recursive_directory_iterator();
         ++it) {
        const std::string rel = it->path().lexically_relative(scratch.path()).string();
        if (rel.rfind("lead", 0) == 0)
            continue;
        r.files[rel] = it->is_symlink()     ? "-> " + fs::read_symlink(it->path()).string()
                       : it->is_directory() ? "/"
                                            : readFile(it->path());
    }
    return r;
}

} // namespace

TEST(SmallFilePipeline, BehindManyFilesEveryRuleHoldsAsForOneFile) {
    Step crcFailure = fileStep("bad/crc.txt", "damaged");
    crcFailure.status = ARC_ERROR_DAMAGED;
    Step encrypted = fileStep("secret.txt", "");
    encrypted.readerFails = true;
    const Case cases[] = {
        {"the same stored name again replaces what this call wrote",
         {},
         {fileStep("a/x.txt", "one"), fileStep("a/y.txt", "y"), fileStep("a/x.txt", "two")}},
        {"a different file of the same size is kept and fails",
         {{"b/keep.txt", "old"}},
         {fileStep("b/other.txt", "o"), fileStep("b/keep.txt", "new"), fileStep("b/after.txt", "a")}},
        {"the same file is already there",
         {{"b/same.txt", "same"}},
         {fileStep("b/same.txt", "same"), fileStep("b/next.txt", "n")}},
        {"a file is in the way of a later entry's folder",
         {},
         {fileStep("c", "file"), fileStep("c/d.txt", "d"), {"c/", EntryKind::Directory}}},
        {"a hard link names a small file",
         {},
         {fileStep("h/target.txt", "content"), {"h/link.txt", EntryKind::Hardlink, "h/target.txt"}}},
        {"a symbolic link is made after the files before it",
         {},
         {fileStep("s/a.txt", "a"),
          {"s/l", EntryKind::Symlink, "a.txt"},
          {"s/a.txt/x", EntryKind::File, "x"}}},
        {"a dropped .. meets a name of the archive",
         {},
         {fileStep("../shared/lib.c", "outer"), fileStep("shared/lib.c", "inner")}},
        {"failures are reported in archive order",
         {{"k/one.txt", "old1"}, {"k/two.txt", "old2"}},
         {fileStep("k/one.txt", "new1"),
          encrypted,
          crcFailure,
          {"k/out", EntryKind::Symlink, "../../etc"},
          fileStep("k/two.txt", "new2"),
          fileStep("k/three.txt", "3")}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const Result alone = run(c, false);
        const Result behind = run(c, true);
        EXPECT_EQ(behind.code, alone.code);
        EXPECT_EQ(behind.extracted, alone.extracted);
        EXPECT_EQ(behind.alreadyThere, alone.alreadyThere);
        EXPECT_EQ(behind.skipped, alone.skipped);
        EXPECT_EQ(behind.lines, alone.lines);
        EXPECT_EQ(behind.files, alone.files);
    }
}

// What the cases above expect of the writer itself, once.
TEST(SmallFilePipeline, BehindManyFilesTheOutcomeIsTheWritersOwn) {
    const Case c{"",
                 {{"k/one.txt", "old1"}},
                 {fileStep("k/one.txt", "new1"), fileStep("a/x.txt", "one"), fileStep("a/x.txt", "two")}};
    const Result r = run(c, true);
    EXPECT_EQ(r.code, ARC_ERROR_FILE_EXISTS);
    EXPECT_EQ(r.lines, "error k/one.txt: a different file of that name exists and was kept\n");
    EXPECT_EQ(r.files.at("k/one.txt"), "old1");
    EXPECT_EQ(r.files.at("a/x.txt"), "two");
    EXPECT_EQ(r.extracted, 2u);
}
