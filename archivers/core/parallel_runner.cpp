#include "archivers/core/parallel_runner.h"

#include "archivers/include/archiver_api.h"

#include <algorithm>
#include <atomic>
#include <memory>
#include <string_view>
#include <system_error>
#include <thread>
#include <unordered_map>
#include <unordered_set>

namespace archcore {

struct ParallelRun {
    const ParallelPlan &plan;
    size_t entries = 0;              // one worker: every entry in archive order
    std::atomic<size_t> nextUnit{0}; // several: the next unit of the plan's order to hand out
    std::atomic<bool> stop{false};
};

namespace {

// The path an entry is written to, as the session will see it.
std::string writtenPath(std::string_view name, bool junkPaths) {
    std::string path = safeRelativePath(name).value_or(std::string(name));
    if (junkPaths) {
        const size_t slash = path.rfind('/');
        if (slash != std::string::npos)
            path.erase(0, slash + 1);
    }
    return path;
}

// Paths that differ only in the letter case of A-Z share a hash: on a volume
// that ignores case they meet in one file, and which entry comes first must
// not depend on the workers' timing.
size_t pathHash(std::string_view path) {
    uint64_t hash = 14695981039346656037ull; // FNV-1a over the folded bytes
    for (char c : path) {
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
        hash = (hash ^ static_cast<unsigned char>(c)) * 1099511628211ull;
    }
    return static_cast<size_t>(hash);
}

// Whether some entry's path passes through the path of a file or link: the
// result then depends on which of the two is written first.
bool fileOnTheWay(const std::vector<std::string> &paths, const std::vector<EntryKind> &kinds) {
    std::unordered_set<size_t> files;
    for (size_t i = 0; i < paths.size(); ++i)
        if (kinds[i] != EntryKind::Directory)
            files.insert(pathHash(paths[i]));
    for (const std::string &path : paths)
        for (size_t slash = path.find('/'); slash != std::string::npos; slash = path.find('/', slash + 1))
            if (files.count(pathHash(std::string_view(path).substr(0, slash))))
                return true;
    return false;
}

} // namespace

uint64_t writtenPathKey(std::string_view name, bool junkPaths) {
    return pathHash(writtenPath(name, junkPaths));
}

bool keysComeOnce(std::vector<uint64_t> &keys) {
    std::sort(keys.begin(), keys.end());
    return std::adjacent_find(keys.begin(), keys.end()) == keys.end();
}

ParallelPlan planParallel(const std::vector<ParallelEntry> &entries, const ExtractOptions &options,
                          const ParallelTuning &tuning) {
    return planParallel(
        entries.size(), [&](size_t i) { return entries[i]; }, options, tuning);
}

ParallelPlan planParallel(size_t count, const std::function<ParallelEntry(size_t)> &entryAt,
                          const ExtractOptions &options, const ParallelTuning &tuning) {
    ParallelPlan plan;
    plan.entries = count;
    uint64_t total = 0;
    size_t files = 0;
    bool links = false;
    // Keys of the paths (8 bytes an entry): a repeat makes the writer
    // remember its names.
    std::vector<uint64_t> keys;
    keys.reserve(count);
    for (size_t i = 0; i < count; ++i) {
        const ParallelEntry e = entryAt(i);
        keys.push_back(writtenPathKey(e.name, options.junkPaths));
        links = links || e.kind == EntryKind::Symlink || e.kind == EntryKind::Hardlink;
        if (e.kind != EntryKind::Directory) {
            ++files;
            total = total > UINT64_MAX - e.size ? UINT64_MAX : total + e.size;
        }
    }
    plan.uniquePaths = keysComeOnce(keys);
    std::vector<uint64_t>().swap(keys);
    const unsigned cores = std::max(1u, std::thread::hardware_concurrency());
    if (links || files < 2 || cores < 2 || total < tuning.parallelFrom ||
        (tuning.minAverageFile && total / files < tuning.minAverageFile))
        return plan;

    std::vector<std::string> paths;
    std::vector<EntryKind> kinds;
    paths.reserve(count);
    kinds.reserve(count);
    for (size_t i = 0; i < count; ++i) {
        const ParallelEntry e = entryAt(i);
        paths.push_back(writtenPath(e.name, options.junkPaths));
        kinds.push_back(e.kind);
    }
    if (fileOnTheWay(paths, kinds))
        return plan;
    // Units: each entry alone, or with the later entries of its path; a unit
    // with a folder in it belongs to the first worker.
    std::vector<std::vector<size_t>> units;
    std::vector<bool> folder;
    std::unordered_map<size_t, size_t> unitOf; // path hash -> unit
    unitOf.reserve(count);
    for (size_t i = 0; i < count; ++i) {
        const auto [it, added] = unitOf.emplace(pathHash(paths[i]), units.size());
        if (added) {
            units.emplace_back();
            folder.push_back(false);
        }
        units[it->second].push_back(i);
        if (kinds[i] == EntryKind::Directory)
            folder[it->second] = true;
    }
    size_t fileUnits = 0;
    for (size_t u = 0; u < units.size(); ++u)
        fileUnits += !folder[u];
    const size_t workers = std::min<size_t>({tuning.maxWorkers, cores, fileUnits});
    if (workers < 2)
        return plan;
    plan.workers = static_cast<unsigned>(workers);
    for (const bool pinned : {true, false}) {
        for (size_t u = 0; u < units.size(); ++u) {
            if (folder[u] != pinned)
                continue;
            plan.order.insert(plan.order.end(), units[u].begin(), units[u].end());
            plan.unitEnd.push_back(plan.order.size());
            plan.folderUnits += pinned;
        }
    }
    return plan;
}

bool pathsComeOnce(size_t count, const std::function<ParallelEntry(size_t)> &entryAt,
                   const ExtractOptions &options) {
    // A plan of one worker, never worth more.
    constexpr ParallelTuning kCheckOnly{1, UINT64_MAX, 0};
    return planParallel(count, entryAt, options, kCheckOnly).uniquePaths;
}

void ParallelWorker::cut(size_t index) {
    if (outcome_ && outcome_->hasNotes())
        parts_.push_back({index, outcome_->takeNotes()});
}

bool ParallelWorker::next(size_t &index) {
    if (started_)
        cut(current_);
    if (session_->stopped())
        run_->stop = true;
    if (run_->stop)
        return false;
    const ParallelPlan &plan = run_->plan;
    if (plan.workers <= 1) {
        if (position_ >= run_->entries)
            return false;
        index = position_++;
    } else if (position_ < unitEnd_) {
        index = plan.order[position_++];
    } else {
        size_t unit;
        if (number_ == 0 && nextFolderUnit_ < plan.folderUnits)
            unit = nextFolderUnit_++;
        else
            unit = run_->nextUnit.fetch_add(1);
        if (unit >= plan.unitEnd.size())
            return false;
        position_ = unit == 0 ? 0 : plan.unitEnd[unit - 1];
        unitEnd_ = plan.unitEnd[unit];
        index = plan.order[position_++];
    }
    current_ = index;
    started_ = true;
    return true;
}

void runParallel(const ParallelPlan &plan, ExtractSession &session, const ExtractOptions &options,
                 Outcome &outcome, const ParallelWork &work) {
    ParallelRun run{plan};
    run.entries = plan.entries;
    if (plan.workers <= 1) {
        ParallelWorker worker;
        worker.run_ = &run;
        worker.session_ = &session;
        work(worker);
        return;
    }

    // Several workers, each with its own session and outcome.
    run.nextUnit = plan.folderUnits;
    const unsigned count = plan.workers;
    std::vector<Outcome> outcomes(count);
    std::vector<std::unique_ptr<ExtractSession>> sessions;
    std::vector<ParallelWorker> workers(count);
    for (unsigned k = 0; k < count; ++k) {
        sessions.push_back(std::make_unique<ExtractSession>(outcomes[k], options));
        if (!sessions.back()->shareDestination(session)) {
            outcome.merge(outcomes[k]);
            return;
        }
        ParallelWorker &w = workers[k];
        w.run_ = &run;
        w.session_ = sessions.back().get();
        w.outcome_ = &outcomes[k];
        w.number_ = k;
    }
    const auto body = [&](unsigned k) {
        ParallelWorker &w = workers[k];
        try {
            work(w);
        } catch (...) {
            // An exception must not leave a worker thread.
            w.outcome_->failed(ARC_ERROR_INTERNAL, "", "out of memory or internal failure");
            w.failed_ = true;
        }
        if (w.session_->stopped() || w.failed_)
            run.stop = true;
        w.cut(w.started_ ? w.current_ : SIZE_MAX);
    };
    // Worker 0 (the folders) runs on the calling thread; a worker whose
    // thread cannot be had leaves its entries to the others.
    std::vector<std::thread> threads;
    for (unsigned k = 1; k < count; ++k) {
        try {
            threads.emplace_back(body, k);
        } catch (const std::system_error &) {
            break;
        }
    }
    body(0);
    for (std::thread &t : threads)
        t.join();
    // The first session, which holds the folders, finishes last.
    for (unsigned k = count; k-- > 0;) {
        sessions[k]->finish();
        workers[k].cut(SIZE_MAX);
    }

    // The report lines and failures in archive order (by entry; the ones of
    // no entry, such as those of finishing, last in worker order).
    struct Piece {
        size_t index;
        unsigned worker;
        const Outcome *notes;
    };
    std::vector<Piece> pieces;
    for (unsigned k = 0; k < count; ++k)
        for (const ParallelWorker::Part &part : workers[k].parts_)
            pieces.push_back({part.index, k, &part.notes});
    std::stable_sort(pieces.begin(), pieces.end(), [](const Piece &a, const Piece &b) {
        return a.index != b.index ? a.index < b.index : a.worker < b.worker;
    });
    for (const Piece &piece : pieces)
        outcome.merge(*piece.notes);
    for (const Outcome &rest : outcomes)
        outcome.merge(rest);
}

} // namespace archcore
