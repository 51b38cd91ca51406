// The parallel runner with real sessions on a scratch folder: which entries
// meet in one worker and in what order, folder times, the report in archive
// order, a stop that reaches every worker, and a run without threads.
#include "archivers/core/parallel_runner.h"
#include "archivers/include/archiver_api.h"
#include "scratch_dir.h"

#include <gtest/gtest.h>

#include <chrono>
#include <map>
#include <mutex>
#include <stdexcept>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

using namespace archcore;
namespace fs = std::filesystem;
using testutil::readFile;
using testutil::ScratchDir;

namespace {

constexpr uint64_t kMiB = 1ull << 20;
// At most four workers. Sixteen items of the default 1 MiB are enough data for several, and the
// last 0 sets no smallest average file size; one planning case below raises it to 2 MiB.
constexpr ParallelTuning kTuning{4, 8 * kMiB, 0};

struct Item {
    std::string name;
    EntryKind kind = EntryKind::File;
    uint64_t size = kMiB; // as the plan sees it; the data written is small
};

// Each name ends in its position, so files(24, "d/f") has d/f7 at index 7. A test that puts a
// folder first shifts the indices by one.
std::vector<Item> files(size_t count, const std::string &prefix = "f") {
    std::vector<Item> items;
    for (size_t i = 0; i < count; ++i)
        items.push_back({prefix + std::to_string(i)});
    return items;
}

std::vector<ParallelEntry> entriesOf(const std::vector<Item> &items) {
    std::vector<ParallelEntry> entries;
    for (const Item &item : items)
        entries.push_back({item.name, item.kind, item.size});
    return entries;
}

// hardware_concurrency may return 0 when the count is unknown; that counts as one core here, and
// the tests skip.
bool severalCores() {
    return std::thread::hardware_concurrency() >= 2;
}

// A run over items through real sessions: each file gets "entry <index>"
// as its data; onEntry may fail or delay an entry first (false: skip it).
struct TrialRun {
    std::vector<Item> items;
    ExtractOptions options;
    // Runs in the worker threads, possibly several at once and outside the lock, so it must not
    // change shared state without its own guard.
    std::function<bool(size_t index, ExtractSession &)> onEntry;

    Outcome outcome;
    ParallelPlan plan;
    // Guards taken while the workers run. The tests read taken without it, after go() has
    // returned.
    std::mutex lock;
    std::map<unsigned, std::vector<size_t>> taken; // worker -> indices in the order taken

    // The plan is made before the destination is opened, from the same items in the same order, so
    // an index handed out by a worker is also an index into items.
    void go(const fs::path &destination) {
        plan = planParallel(entriesOf(items), options, kTuning);
        ExtractSession call(outcome, options);
        if (!call.openDestination(destination.string()))
            return;
        runParallel(plan, call, options, outcome, [&](ParallelWorker &worker) {
            for (size_t i; worker.next(i);) {
                {
                    // The lock covers the bookkeeping alone. Held across onEntry it would make the
                    // workers wait for each other, and the sleeps in the tests would no longer
                    // overlap. Entries that onEntry skips are noted as taken too.
                    std::lock_guard<std::mutex> guard(lock);
                    taken[worker.number()].push_back(i);
                }
                ExtractSession &session = worker.session();
                if (onEntry && !onEntry(i, session))
                    continue;
                Entry e;
                e.rawName = e.name = items[i].name;
                e.kind = items[i].kind;
                e.index = i;
                // One second per index: entry 41 gets 1000000041, so a time found on disk tells
                // which entry set it.
                e.mtime = Timestamp{1000000000 + static_cast<int64_t>(i), 0};
                const std::string data = "entry " + std::to_string(i);
                if (e.kind == EntryKind::File)
                    e.size = data.size();
                // Data is handed over only when the session asks for it; with any other answer the
                // worker goes on to its next entry.
                if (session.beginEntry(e) != ExtractSession::Begin::WriteData)
                    continue;
                if (session.writeData(data.data(), data.size()))
                    session.endEntry(0);
            }
        });
        call.finish();
    }
    // Gives ~0u for an entry nobody took. Two such entries would compare as equal, so a check that
    // entries share a worker needs the count of taken entries beside it.
    unsigned workerOf(size_t index) const {
        for (const auto &[worker, indices] : taken)
            for (const size_t i : indices)
                if (i == index)
                    return worker;
        return ~0u;
    }
    size_t takenCount() const {
        size_t n = 0;
        for (const auto &[worker, indices] : taken)
            n += indices.size();
        return n;
    }
};

TEST(ParallelRunner, EntriesOfOnePathMeetInOneWorkerInArchiveOrder) {
    if (!severalCores())
        GTEST_SKIP() << "one processor: one worker";
    for (const bool junkPaths : {false, true}) {
        SCOPED_TRACE(junkPaths ? "junk paths" : "paths");
        // A new folder for each round, or the files of the first round would already be there in
        // the second.
        ScratchDir scratch;
        TrialRun run;
        run.items = files(24, "d/f");
        // One path three times: twice under one stored name, then under
        // another spelling (with junk paths, from another folder).
        run.items[3].name = "d/same";
        run.items[11].name = "d/same";
        // Without junk paths ./d//same comes down to d/same; with them the folders are dropped,
        // and both d/same and other/same become same.
        run.items[20].name = junkPaths ? "other/same" : "./d//same";
        // Names that differ only in letter case meet in one file where the
        // volume ignores case: the first of them must be written first.
        run.items[5].name = "d/Mixed";
        run.items[17].name = "d/mixed";
        run.options.overwrite = true;
        run.options.junkPaths = junkPaths;
        run.go(scratch.path());
        // With one worker the checks below on who took what would hold by themselves and prove
        // nothing.
        ASSERT_GT(run.plan.workers, 1u);
        EXPECT_FALSE(run.plan.uniquePaths);
        const unsigned w = run.workerOf(3);
        EXPECT_EQ(run.workerOf(11), w);
        EXPECT_EQ(run.workerOf(20), w);
        EXPECT_EQ(run.workerOf(5), run.workerOf(17));
        std::vector<size_t> ofPath;
        // The worker's list is in the order taken, so filtering it to the three indices keeps that
        // order; it must come out as 3, 11, 20.
        for (const size_t i : run.taken[w])
            if (i == 3 || i == 11 || i == 20)
                ofPath.push_back(i);
        EXPECT_EQ(ofPath, (std::vector<size_t>{3, 11, 20}));
        EXPECT_EQ(run.takenCount(), run.items.size());
        // The later entry of the same stored name replaces the earlier one;
        // another spelling of the path finds that file kept, as one thread
        // keeps it.
        const fs::path same = scratch.path() / (junkPaths ? "same" : "d/same");
        EXPECT_EQ(readFile(same), "entry 11");
        EXPECT_EQ(run.outcome.code(), ARC_ERROR_FILE_EXISTS) << run.outcome.report();
    }
}

TEST(ParallelRunner, PlansOneWorkerWhereOrderDecidesTheResult) {
    if (!severalCores())
        GTEST_SKIP() << "one processor: one worker";
    struct Case {
        const char *what;
        std::vector<Item> items;
        ParallelTuning tuning;
        unsigned workersAtLeast; // 1: exactly one
    };
    std::vector<Item> withLink = files(16);
    // The other fifteen entries are as in the independent case, so the link alone brings the plan
    // down to one worker.
    withLink[5] = {"link", EntryKind::Symlink, 0};
    std::vector<Item> fileAsFolder = files(16);
    fileAsFolder[2].name = "x";
    // Entry 2 makes x a file and entry 9 needs x as a folder, so which of them succeeds depends on
    // which comes first.
    fileAsFolder[9].name = "x/y";
    std::vector<Item> folderAndFile = files(16);
    folderAndFile.push_back({"x", EntryKind::Directory, 0});
    folderAndFile.push_back({"x/y"});
    std::vector<Item> smallFiles = files(16);
    // Sixteen files of 1000 bytes come to 16000 bytes in all, against 16 MiB in the independent
    // case.
    for (Item &item : smallFiles)
        item.size = 1000;
    const std::vector<Case> cases = {
        {"independent files", files(16), kTuning, 2},
        {"a symbolic link", withLink, kTuning, 1},
        {"a file where a folder is needed", fileAsFolder, kTuning, 1},
        {"a folder and a file in it", folderAndFile, kTuning, 2},
        {"too little data", smallFiles, kTuning, 1},
        {"files smaller than the average asked for", files(16), {4, 8 * kMiB, 2 * kMiB}, 1},
        {"one file", files(1), kTuning, 1},
        {"no more workers than asked", files(64), {2, 8 * kMiB, 0}, 2},
    };
    for (const Case &c : cases) {
        // Only the plan is made, nothing is extracted, so these cases need no scratch folder.
        const ParallelPlan plan = planParallel(entriesOf(c.items), {}, c.tuning);
        if (c.workersAtLeast == 1)
            EXPECT_EQ(plan.workers, 1u) << c.what;
        else
            EXPECT_GE(plan.workers, c.workersAtLeast) << c.what;
        EXPECT_LE(plan.workers, c.tuning.maxWorkers) << c.what;
        // This is about two entries with one path. A file x and an entry x/y are still different
        // paths, though they force a single worker.
        EXPECT_TRUE(plan.uniquePaths) << c.what;
    }
}

TEST(ParallelRunner, FolderTimesAreSetAfterEveryFile) {
    if (!severalCores())
        GTEST_SKIP() << "one processor: one worker";
    ScratchDir scratch;
    TrialRun run;
    // The order fixes the indices used below: d is 0, its files are 1 to 40, d/sub is 41 and its
    // files are 42 to 51.
    run.items.push_back({"d", EntryKind::Directory, 0});
    for (Item &item : files(40, "d/f"))
        run.items.push_back(item);
    run.items.push_back({"d/sub", EntryKind::Directory, 0});
    for (Item &item : files(10, "d/sub/g"))
        run.items.push_back(item);
    run.go(scratch.path());
    ASSERT_GT(run.plan.workers, 1u);
    EXPECT_EQ(run.workerOf(0), 0u);
    EXPECT_EQ(run.workerOf(41), 0u);
    ASSERT_EQ(run.outcome.code(), 0) << run.outcome.report();
    EXPECT_EQ(run.outcome.extractedCount(), run.items.size());
    struct stat st {};
    ASSERT_EQ(stat((scratch.path() / "d").c_str(), &st), 0);
    // Creating a file or folder inside d changes the modification time of d to the present, so the
    // stored time survives only if it is set after the last of them.
    EXPECT_EQ(st.st_mtim.tv_sec, 1000000000);
    ASSERT_EQ(stat((scratch.path() / "d/sub").c_str(), &st), 0);
    EXPECT_EQ(st.st_mtim.tv_sec, 1000000041);
}

TEST(ParallelRunner, ReportAndCodeFollowArchiveOrder) {
    if (!severalCores())
        GTEST_SKIP() << "one processor: one worker";
    ScratchDir scratch;
    TrialRun run;
    run.items = files(32);
    // Entry 3 fails late, after entries behind it failed in other workers.
    run.onEntry = [](size_t i, ExtractSession &session) {
        if (i == 3) {
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
            // The failure goes to the outcome of the worker's own session; the run has to bring
            // these together in archive order.
            session.outcome().failed(ARC_ERROR_UNSUPPORTED, "f3", "late");
            return false;
        }
        // True for 4, 9, 14, 19, 24 and 29: six early failures besides the late one.
        if (i % 5 == 4) {
            session.outcome().failed(ARC_ERROR_DAMAGED, "f" + std::to_string(i), "early");
            return false;
        }
        return true;
    };
    run.go(scratch.path());
    ASSERT_GT(run.plan.workers, 1u);
    EXPECT_NE(run.workerOf(3), run.workerOf(4));
    // Entry 3 is recorded last but stands first in the archive, so its code wins over
    // ARC_ERROR_DAMAGED.
    EXPECT_EQ(run.outcome.code(), ARC_ERROR_UNSUPPORTED);
    const std::string report = run.outcome.report();
    std::string expected = "error f3: late\n";
    // The six lines bring the text to 115 characters, so the loop ends at index 34 and not at the
    // limit of 400.
    for (size_t i = 4; i < 32 && expected.size() < 400; i += 5)
        expected += "error f" + std::to_string(i) + ": early\n";
    EXPECT_NE(report.find(expected), std::string::npos) << report;
    EXPECT_EQ(run.outcome.extractedCount(), 32u - 1 - 6);
}

TEST(ParallelRunner, OneWorkersStopStopsAll) {
    if (!severalCores())
        GTEST_SKIP() << "one processor: one worker";
    struct Case {
        const char *what;
        // Called in the worker that took entry 5; the others must learn of the stop through the
        // runner.
        std::function<void(ExtractSession &)> stop;
        int32_t code;
    };
    const std::vector<Case> cases = {
        {"an unwritable destination",
         [](ExtractSession &s) { s.outcome().failed(ARC_ERROR_CANNOT_WRITE, "f5", "read-only"); },
         ARC_ERROR_CANNOT_WRITE},
        {"an exception", [](ExtractSession &) { throw std::runtime_error("broken"); }, ARC_ERROR_INTERNAL},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        ScratchDir scratch;
        TrialRun run;
        run.items = files(400);
        run.onEntry = [&](size_t i, ExtractSession &session) {
            if (i == 5)
                c.stop(session);
            // The pause keeps the 400 entries from being used up before the stop reaches the other
            // workers: with four workers it adds about 200 ms to a full run.
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
            return true;
        };
        run.go(scratch.path());
        ASSERT_GT(run.plan.workers, 1u);
        EXPECT_EQ(run.outcome.code(), c.code) << run.outcome.report();
        // Every worker stops at its next entry (with room for a slow machine:
        // without the stop they would take all 400).
        EXPECT_LT(run.takenCount(), 100u);
        // A worker is in the map only once it has taken an entry, so back() has an element to
        // return.
        for (const auto &[worker, indices] : run.taken)
            EXPECT_LT(indices.back(), 100u) << "worker " << worker;
        for (const fs::directory_entry &e : fs::directory_iterator(scratch.path()))
            EXPECT_EQ(e.path().filename().string()[0], 'f') << "no temporary file stays: " << e.path();
    }
}

// With no thread to be had (a process limit of one), the calling thread
// extracts every entry.
TEST(ParallelRunner, RunsOnTheCallerWithoutThreads) {
    if (!severalCores())
        GTEST_SKIP() << "one processor: one worker";
    // The lowered limit and the changed user cannot be undone, so they are confined to a child
    // process, which answers through its exit code.
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // The process limit does not bind root, so the child gives root up first. The group goes
        // before the user, since after setuid it may no longer change its group.
        if (geteuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0))
            _exit(10);
        const rlimit one{1, 1};
        if (setrlimit(RLIMIT_NPROC, &one) != 0)
            _exit(11);
        bool noThread = false;
        try {
            // Tries whether the limit really holds here; if a thread still starts, code 12 makes
            // the parent skip the test.
            std::thread([] {}).join();
        } catch (const std::system_error &) {
            noThread = true;
        }
        if (!noThread)
            _exit(12);
        int status = 0;
        {
            // The inner block ends before _exit, which runs no destructors; otherwise the scratch
            // folder's destructor would not run.
            ScratchDir scratch;
            TrialRun run;
            run.items = files(20);
            run.go(scratch.path());
            // The plan must still ask for several workers, or the fallback to the calling thread
            // would not be tried at all.
            if (run.plan.workers < 2)
                status = 13;
            else if (run.outcome.code() != 0 || run.outcome.extractedCount() != 20 || run.taken.size() != 1)
                status = 14;
            else if (readFile(scratch.path() / "f19") != "entry 19")
                status = 15;
        }
        _exit(status);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    // A child killed by a signal has no exit code to read, so this is checked before the code is
    // looked at.
    ASSERT_TRUE(WIFEXITED(status));
    if (WEXITSTATUS(status) == 12)
        GTEST_SKIP() << "threads are not limited here";
    EXPECT_EQ(WEXITSTATUS(status), 0);
}

} // namespace
