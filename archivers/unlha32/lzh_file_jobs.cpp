#include "archivers/unlha32/lzh_file_jobs.h"

#include <algorithm>
#include <condition_variable>
#include <mutex>
#include <system_error>
#include <thread>

#include "archivers/core/parallel_runner.h"
#include "archivers/include/archiver_api.h"
#include "archivers/unlha32/lzh_data_source.h"

namespace archcore::lzh {
namespace {

// Up to eight workers for archives of 8 MB or more, each decoding and
// writing whole entries.
constexpr ParallelTuning kTuning{8, 8ull << 20, 0};

// Many small entries (and not large ones on average): workers decode ahead
// of the one writer instead.
constexpr uint64_t kLargeEntry = 512ull << 10;
constexpr uint64_t kAheadEntryLimit = 4ull << 20;
constexpr size_t kAheadMinimumEntries = 16;

bool decodeAhead(const Directory &dir, const std::vector<Job> &jobs) {
    uint64_t total = 0;
    uint64_t largest = 0;
    for (const Job &job : jobs) {
        total += dir.entries[job.index].originalSize;
        largest = std::max(largest, dir.entries[job.index].originalSize);
    }
    if (jobs.size() < kAheadMinimumEntries || largest > kAheadEntryLimit ||
        std::thread::hardware_concurrency() < 2)
        return false;
    return total < kTuning.parallelFrom || total / jobs.size() < kLargeEntry;
}

// Decodes one job straight into the session.
void writeJob(DataSource &source, const Job &job, const Entry &entry, ExtractSession &session) {
    if (session.beginEntry(entry) != ExtractSession::Begin::WriteData)
        return;
    bool writerGaveUp = false;
    DecodeResult r = source.decode(job.index, [&](const void *data, size_t size) {
        writerGaveUp = !session.writeData(data, size);
        return !writerGaveUp;
    });
    if (writerGaveUp)
        return; // the session has recorded why and removed the file
    if (r.status == 0 && job.cutShort)
        r = {ARC_ERROR_DAMAGED, "truncated data"};
    session.endEntry(r.status, r.why);
}

// Small entries: workers decode them into memory ahead of the calling
// thread, which hands them in archive order to its own session (which names
// small files in the background). At most kAheadBytes and kAheadEntries
// wait decoded at a time.
class DecodeAhead {
  public:
    DecodeAhead(const InputFile &file, const Directory &dir, bool libarchive, const std::vector<Job> &jobs,
                const EntryOf &entryOf)
        : file_(file), dir_(dir), libarchive_(libarchive), jobs_(jobs), entryOf_(entryOf),
          slots_(std::min(jobs.size(), kAheadEntries)) {}

    void run(ExtractSession &session, unsigned workers) {
        std::vector<std::thread> threads;
        for (unsigned w = 0; w < workers; ++w) {
            try {
                threads.emplace_back([this] { decodeLoop(); });
            } catch (const std::system_error &) {
                break;
            }
        }
        if (threads.empty()) {
            stop();
            return writeInline(session);
        }
        for (size_t k = 0; k < jobs_.size() && !session.stopped(); ++k) {
            Slot &slot = waitFor(k);
            const Job &job = jobs_[k];
            if (session.beginEntry(entryOf_(dir_.entries[job.index])) == ExtractSession::Begin::WriteData) {
                DecodeResult r = slot.result;
                if (r.status == 0 && job.cutShort)
                    r = {ARC_ERROR_DAMAGED, "truncated data"};
                if (r.status != 0 || slot.data.empty() ||
                    session.writeData(slot.data.data(), slot.data.size()))
                    session.endEntry(r.status, r.why);
            }
            release(k);
        }
        stop();
        for (std::thread &t : threads)
            t.join();
    }

  private:
    static constexpr uint64_t kAheadBytes = 64ull << 20;
    static constexpr size_t kAheadEntries = 1024;

    struct Slot {
        std::string data;
        DecodeResult result;
        bool ready = false;
    };

    void decodeLoop() {
        std::unique_ptr<DataSource> source =
            libarchive_ ? makeLibarchiveSource(file_, dir_) : makeLhasaSource(file_, dir_);
        for (;;) {
            size_t k;
            {
                std::unique_lock<std::mutex> lock(lock_);
                changed_.wait(lock, [&] {
                    return stopped_ || next_ >= jobs_.size() ||
                           (pendingBytes_ < kAheadBytes && next_ < released_ + slots_.size());
                });
                if (stopped_ || next_ >= jobs_.size())
                    return;
                k = next_++;
                pendingBytes_ += sizeOf(k);
            }
            Slot &slot = slots_[k % slots_.size()];
            slot.data.reserve(static_cast<size_t>(sizeOf(k)));
            slot.result = source->decode(jobs_[k].index, [&](const void *data, size_t size) {
                slot.data.append(static_cast<const char *>(data), size);
                return true;
            });
            {
                std::lock_guard<std::mutex> lock(lock_);
                slot.ready = true;
            }
            changed_.notify_all();
        }
    }

    Slot &waitFor(size_t k) {
        std::unique_lock<std::mutex> lock(lock_);
        Slot &slot = slots_[k % slots_.size()];
        changed_.wait(lock, [&] { return slot.ready; });
        return slot;
    }

    // The writer is done with job k: its slot takes job k + the slot count.
    void release(size_t k) {
        {
            std::lock_guard<std::mutex> lock(lock_);
            Slot &slot = slots_[k % slots_.size()];
            pendingBytes_ -= sizeOf(k);
            std::string().swap(slot.data);
            slot.result = DecodeResult{};
            slot.ready = false;
            released_ = k + 1;
        }
        changed_.notify_all();
    }

    uint64_t sizeOf(size_t k) const { return dir_.entries[jobs_[k].index].originalSize; }

    void stop() {
        {
            std::lock_guard<std::mutex> lock(lock_);
            stopped_ = true;
        }
        changed_.notify_all();
    }

    // No thread could be started: decode and write one entry at a time.
    void writeInline(ExtractSession &session) {
        std::unique_ptr<DataSource> source =
            libarchive_ ? makeLibarchiveSource(file_, dir_) : makeLhasaSource(file_, dir_);
        for (size_t k = 0; k < jobs_.size() && !session.stopped(); ++k)
            writeJob(*source, jobs_[k], entryOf_(dir_.entries[jobs_[k].index]), session);
    }

    const InputFile &file_;
    const Directory &dir_;
    const bool libarchive_;
    const std::vector<Job> &jobs_;
    const EntryOf &entryOf_;
    std::vector<Slot> slots_; // job k in slot k modulo their count
    std::mutex lock_;
    std::condition_variable changed_;
    size_t next_ = 0;
    size_t released_ = 0; // jobs the writer is done with
    uint64_t pendingBytes_ = 0;
    bool stopped_ = false;
};

// Decodes and writes the jobs the worker is handed, with a source of its own.
void writeJobs(const InputFile &file, const Directory &dir, bool libarchive, const std::vector<Job> &jobs,
               const EntryOf &entryOf, ParallelWorker &worker) {
    std::unique_ptr<DataSource> source =
        libarchive ? makeLibarchiveSource(file, dir) : makeLhasaSource(file, dir);
    for (size_t k; worker.next(k);)
        writeJob(*source, jobs[k], entryOf(dir.entries[jobs[k].index]), worker.session());
}

} // namespace

void extractFiles(const InputFile &file, const Directory &dir, bool libarchive, const std::vector<Job> &jobs,
                  const EntryOf &entryOf, ExtractSession &session, Outcome &outcome,
                  const ExtractOptions &options) {
    if (decodeAhead(dir, jobs)) {
        DecodeAhead ahead(file, dir, libarchive, jobs, entryOf);
        // One decoder keeps ahead of the writer, whose files are named in
        // the background: more only contend and hold memory (about 2 MB each).
        ahead.run(session, 1);
        return;
    }
    Entry planned; // the entry described last, whose name the plan reads
    const ParallelPlan plan = planParallel(
        jobs.size(),
        [&](size_t k) {
            planned = entryOf(dir.entries[jobs[k].index]);
            return ParallelEntry{planned.name, planned.kind, planned.size.value_or(0)};
        },
        options, kTuning);
    runParallel(plan, session, options, outcome,
                [&](ParallelWorker &worker) { writeJobs(file, dir, libarchive, jobs, entryOf, worker); });
}

} // namespace archcore::lzh
