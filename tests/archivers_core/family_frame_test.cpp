// The core's frame of an extraction call around a family's reader: what a
// reader asks of the session before it is made reaches it, a refusal in the
// header reading leaves the destination alone, an exception becomes
// ARC_ERROR_INTERNAL with a report, and the call holds the busy flag. The
// family here writes one entry whose content is the archive's own bytes.
#include "archivers/core/library_exports.h"
#include "tests/archivers_core/scratch_dir.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <stdexcept>

namespace {

namespace fs = std::filesystem;
using testutil::ScratchDir;

// What the reader of the next call does.
struct Script {
    bool refuseHeaders = false;
    bool throwInEntries = false;
    bool deferCommit = false;
    bool sawDeferCommit = false;
    bool busyDuringCall = false;
};
// The core creates the reader itself through a plain function that takes no test state, so a
// global carries both directions. A test sets the flags before run, and the reader leaves what it
// saw for the checks afterwards.
Script gScript;

// readHeaders runs before there is a session and may still change the options or refuse.
// readEntries runs with the session open and does the writing.
class CopyReader final : public archcore::FamilyReader {
  public:
    bool readHeaders(archcore::ExtractOptions &options, archcore::Outcome &outcome) override {
        if (gScript.refuseHeaders) {
            // The code and text recorded here are what the caller gets back: the refusal test
            // expects ARC_ERROR_DAMAGED and finds "headers refused" in the report.
            outcome.failed(ARC_ERROR_DAMAGED, "", "headers refused");
            return false;
        }
        options.deferCommit = gScript.deferCommit;
        return true;
    }
    void readEntries(archcore::ExtractCall &call) override {
        // Sampled inside the call, because the flag is expected to be clear again once run
        // returns.
        gScript.busyDuringCall = archcore::libraryBusyFlag().busy();
        // Read from the session rather than from call.options, so it shows that the value set in
        // readHeaders was handed on when the session was made.
        gScript.sawDeferCommit = call.session.options().deferCommit;
        // Thrown before beginEntry, so no entry is open when the exception leaves the reader.
        if (gScript.throwInEntries)
            throw std::runtime_error("the reader gave up");
        std::string data(call.input.size(), '\0');
        call.input.readAt(0, data.data(), data.size());
        archcore::Entry e;
        // Without a file name in the destination the entry is called copy.bin. In the single-file
        // form it takes the destination's name, such as named.txt.
        e.rawName = e.name = call.destination.fileName.empty() ? "copy.bin" : call.destination.fileName;
        e.size = data.size();
        // For an answer other than WriteData, both the data and endEntry are left out.
        if (call.session.beginEntry(e) == archcore::ExtractSession::Begin::WriteData) {
            call.session.writeData(data.data(), data.size());
            call.session.endEntry(0);
        }
        // With commits deferred the reader has to ask for them itself, after its last entry.
        if (call.options.deferCommit)
            call.session.commitPending();
    }
};

// Only -g is known. Another switch, such as -q, fills why and returns no options, which the caller
// sees as ARC_ERROR_BAD_COMMAND.
std::optional<archcore::CallOptions> options(const std::vector<std::string> &switches, std::string &why) {
    archcore::CallOptions o;
    for (const std::string &s : switches) {
        if (s == "-g")
            o.singleFile = true;
        else {
            why = "unknown " + s;
            return std::nullopt;
        }
    }
    return o;
}

archcore::Bid bid(const archcore::InputFile &file, const archcore::CallOptions &) {
    // Starts at 0 so that a file giving no byte falls through to Bid::No.
    char first = 0;
    file.readAt(0, &first, 1);
    // "Copy me" gives Yes, "copy me" Maybe and "Not ours" No.
    return first == 'C' ? archcore::Bid::Yes : first == 'c' ? archcore::Bid::Maybe : archcore::Bid::No;
}

std::unique_ptr<archcore::FamilyReader> reader(const archcore::InputFile &, const archcore::CallOptions &) {
    return std::make_unique<CopyReader>();
}

// The two kind texts end up in the refusal report: "not a copy archive" normally, "not a copy
// file" with -g. Designated initialisers must keep the order of the struct's members.
constexpr archcore::ArchiveFamily kCopy{
    .kind = "a copy archive",
    .singleFileKind = "a copy file",
    .form = archcore::CommandForm::Standard,
    .version = 100,
    .options = options,
    .bid = bid,
    .reader = reader,
};

struct Result {
    int32_t code;
    std::string report;
};

// The report is taken up to the first NUL, and area starts uninitialised, so the core must
// terminate it on success and on failure alike.
Result run(const std::string &line) {
    char area[256];
    const int32_t code = archcore::runFamilyExtraction(kCopy, line.c_str(), area, sizeof area);
    return {code, area};
}

std::string quoted(const fs::path &p) {
    return "\"" + p.string() + "\"";
}

class FamilyFrame : public ::testing::Test {
  protected:
    void SetUp() override {
        // gScript outlives the fixture object, so a flag set by one test would otherwise leak into
        // the next.
        gScript = {};
        testutil::writeFile(scratch.path() / "a.copy", "Copy me");
        testutil::writeFile(scratch.path() / "maybe.copy", "copy me");
        testutil::writeFile(scratch.path() / "other.bin", "Not ours");
    }
    ScratchDir scratch;
};

TEST_F(FamilyFrame, TheReaderWritesThroughTheSessionOnTheDestination) {
    const fs::path dest = scratch.path() / "out";
    const Result r = run(quoted(scratch.path() / "a.copy") + " " + quoted(dest));
    EXPECT_EQ(r.code, 0) << r.report;
    EXPECT_EQ(testutil::readFile(dest / "copy.bin"), "Copy me");
    EXPECT_TRUE(gScript.busyDuringCall);
    EXPECT_FALSE(archcore::libraryBusyFlag().busy());
    // Bid::Maybe is read too.
    const Result maybe = run(quoted(scratch.path() / "maybe.copy") + " " + quoted(scratch.path() / "out2"));
    EXPECT_EQ(maybe.code, 0) << maybe.report;
    EXPECT_EQ(testutil::readFile(scratch.path() / "out2" / "copy.bin"), "copy me");
}

TEST_F(FamilyFrame, OptionsSetWhileReadingHeadersReachTheSession) {
    gScript.deferCommit = true;
    const Result r = run(quoted(scratch.path() / "a.copy") + " " + quoted(scratch.path() / "out"));
    EXPECT_EQ(r.code, 0) << r.report;
    EXPECT_TRUE(gScript.sawDeferCommit);
    EXPECT_EQ(testutil::readFile(scratch.path() / "out" / "copy.bin"), "Copy me");
}

TEST_F(FamilyFrame, TheSingleFileFormWritesTheFileTheDestinationNames) {
    const Result r =
        run("-g " + quoted(scratch.path() / "a.copy") + " " + quoted(scratch.path() / "named.txt"));
    EXPECT_EQ(r.code, 0) << r.report;
    EXPECT_EQ(testutil::readFile(scratch.path() / "named.txt"), "Copy me");
    const Result notOurs =
        run("-g " + quoted(scratch.path() / "other.bin") + " " + quoted(scratch.path() / "x.txt"));
    EXPECT_EQ(notOurs.code, ARC_ERROR_NOT_ARCHIVE);
    EXPECT_NE(notOurs.report.find("not a copy file"), std::string::npos) << notOurs.report;
}

TEST_F(FamilyFrame, RefusalsBeforeTheSessionLeaveTheDestinationAlone) {
    const fs::path dest = scratch.path() / "out";
    const Result other = run(quoted(scratch.path() / "other.bin") + " " + quoted(dest));
    EXPECT_EQ(other.code, ARC_ERROR_NOT_ARCHIVE);
    EXPECT_NE(other.report.find("not a copy archive"), std::string::npos) << other.report;
    gScript.refuseHeaders = true;
    const Result refused = run(quoted(scratch.path() / "a.copy") + " " + quoted(dest));
    EXPECT_EQ(refused.code, ARC_ERROR_DAMAGED);
    EXPECT_NE(refused.report.find("headers refused"), std::string::npos) << refused.report;
    // Covers both refusals above, since they share dest: the one by bid and the one by the
    // headers.
    EXPECT_FALSE(fs::exists(dest));
    // refuseHeaders is still set, so getting ARC_ERROR_BAD_COMMAND instead of ARC_ERROR_DAMAGED
    // shows that the switches are judged before the headers are read.
    EXPECT_EQ(run("-q " + quoted(scratch.path() / "a.copy") + " " + quoted(dest)).code,
              ARC_ERROR_BAD_COMMAND);
    EXPECT_FALSE(fs::exists(dest));
}

TEST_F(FamilyFrame, AnExceptionIsAnInternalFailureAndLeavesNoFile) {
    gScript.throwInEntries = true;
    const fs::path dest = scratch.path() / "out";
    const Result r = run(quoted(scratch.path() / "a.copy") + " " + quoted(dest));
    EXPECT_EQ(r.code, ARC_ERROR_INTERNAL);
    EXPECT_EQ(r.report, "failed: the reader gave up\n");
    EXPECT_FALSE(archcore::libraryBusyFlag().busy());
    // is_empty throws on a missing path, so this also requires that the destination folder was
    // made before the entries were read.
    EXPECT_TRUE(fs::is_empty(dest));
}

TEST_F(FamilyFrame, TheCheckIsTheBid) {
    EXPECT_EQ(archcore::runFamilyCheck(kCopy, (scratch.path() / "a.copy").c_str(), 1), 1);
    // Only Yes counts as 1 here. A Maybe file answers 0, although an extraction would read it.
    EXPECT_EQ(archcore::runFamilyCheck(kCopy, (scratch.path() / "maybe.copy").c_str(), 1), 0);
    EXPECT_EQ(archcore::runFamilyCheck(kCopy, (scratch.path() / "other.bin").c_str(), 1), 0);
    // A folder and a null path also answer 0 instead of failing.
    EXPECT_EQ(archcore::runFamilyCheck(kCopy, scratch.path().c_str(), 1), 0);
    EXPECT_EQ(archcore::runFamilyCheck(kCopy, nullptr, 1), 0);
}

} // namespace
