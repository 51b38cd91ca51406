// Extracting the entries of one archive with several workers, for readers
// whose entries decode independently of each other.
//
// The reader describes its entries (planParallel), and the runner decides
// how many workers the archive is worth and which entries must stay
// together; then runParallel gives each worker a session of its own and
// calls the reader's function once per worker, which takes entries with
// ParallelWorker::next() and extracts them through the worker's session.
//
// Rules the runner keeps, so that the result is that of one thread:
// - Entries that lead to one path (as written: after safeRelativePath, and
//   with junk paths only the file name; letters A-Z of either case as one)
//   meet in one worker, in archive order. Archives with symbolic links, or with a file whose path another
//   entry needs as a folder, run on one worker.
// - Folder entries go to the first worker, whose session finishes last, so
//   that folder times are set after every file is in place.
// - Each worker's report lines and failures are kept per entry and merged
//   into the caller's Outcome in archive order: the report and the result
//   code are those of one thread reading the archive front to back.
// - A worker that stops (a full disk, an unwritable destination, a stop
//   asked for) stops the others at their next entry; an exception is caught
//   in its worker and recorded as ARC_ERROR_INTERNAL, stopping all. A thread
//   that cannot be had runs its worker on the calling thread.
#pragma once

#include "archivers/core/entry.h"
#include "archivers/core/extract_session.h"

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace archcore {

// One entry as the runner needs it. name is the decoded name the reader
// hands the session (Entry::name).
struct ParallelEntry {
    std::string_view name; // held by the caller while it is planned
    EntryKind kind = EntryKind::File;
    uint64_t size = 0;
};

// A reader's tuning of the worker count.
struct ParallelTuning {
    unsigned maxWorkers = 4;
    // Below this many bytes in all, one thread is as fast as several.
    uint64_t parallelFrom = 8ull << 20;
    // Below this average size per file the cost of creating and naming
    // files dominates, and more threads only contend for the same folders.
    uint64_t minAverageFile = 0;
};

struct ParallelPlan {
    size_t entries = 0;
    unsigned workers = 1;
    // Every path comes once (compared by hash: a collision only counts as a
    // repeat, which is safe).
    bool uniquePaths = true;
    // The entries in the order they are handed out, and where each unit (an
    // entry, or the entries of one path) ends in it. Folder units are first
    // and belong to the first worker.
    std::vector<size_t> order;
    std::vector<size_t> unitEnd;
    size_t folderUnits = 0;
};

// The key of the path the writer gives an entry of the decoded name: the
// entries that meet in one file share it (letter case of A-Z folded; a
// collision only counts as a repeat, which is safe).
uint64_t writtenPathKey(std::string_view name, bool junkPaths);
// Whether no key comes twice (sorts keys).
bool keysComeOnce(std::vector<uint64_t> &keys);

// The plan for entries (indexed as the reader will ask for them).
ParallelPlan planParallel(const std::vector<ParallelEntry> &entries, const ExtractOptions &options,
                          const ParallelTuning &tuning);
// The same for readers with many entries, which describe entry i on request
// (its name needs to live only until the next call) rather than hold them all.
ParallelPlan planParallel(size_t count, const std::function<ParallelEntry(size_t)> &entryAt,
                          const ExtractOptions &options, const ParallelTuning &tuning);
// Whether every path of the entries comes once: the plan's check alone, for a
// reader that tells its session so (then no record per name is kept).
bool pathsComeOnce(size_t count, const std::function<ParallelEntry(size_t)> &entryAt,
                   const ExtractOptions &options);

struct ParallelRun;
class ParallelWorker;
using ParallelWork = std::function<void(ParallelWorker &)>;

class ParallelWorker {
  public:
    // The next entry this worker extracts (its index), false when there is
    // none left or the run stops. Units are handed out in archive order, the
    // entries of a unit one after another: a worker goes back to an earlier
    // index only after a unit of several entries, and the first worker after
    // the folder units it takes first.
    bool next(size_t &index);
    ExtractSession &session() { return *session_; }
    unsigned number() const { return number_; }

  private:
    friend void runParallel(const ParallelPlan &, ExtractSession &, const ExtractOptions &, Outcome &,
                            const ParallelWork &);
    struct Part {
        size_t index;
        Outcome notes;
    };
    void cut(size_t index);

    ParallelRun *run_ = nullptr;
    ExtractSession *session_ = nullptr;
    Outcome *outcome_ = nullptr; // the session's, when it is the worker's own
    bool failed_ = false;        // an exception left the reader's function
    unsigned number_ = 0;
    bool started_ = false;
    size_t current_ = 0;
    // Within the unit taken last: the position in the plan's order and its end.
    size_t position_ = 0, unitEnd_ = 0;
    size_t nextFolderUnit_ = 0;
    std::vector<Part> parts_;
};

// Runs plan in the folder session is open on (the call's session). With one
// worker, work runs on the calling thread through session. With several,
// every worker gets a session (options) and an outcome of its own, merged
// into outcome as said above; each worker's session writes into the folder
// session opened, through its handle, never looking its path up again.
// session is left to the caller, who finishes it after this returns (its
// folders' times come last).
void runParallel(const ParallelPlan &plan, ExtractSession &session, const ExtractOptions &options,
                 Outcome &outcome, const ParallelWork &work);

} // namespace archcore
