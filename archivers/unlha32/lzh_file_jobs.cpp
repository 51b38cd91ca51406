#include "archivers/unlha32/lzh_file_jobs.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <mutex>
#include <set>
#include <system_error>
#include <thread>

#include "archivers/include/archiver_api.h"
#include "archivers/unlha32/lzh_data_source.h"

namespace archcore::lzh {
namespace {

// Below this much data a single thread is as fast as several.
constexpr uint64_t kParallelThreshold = 8ull << 20;
constexpr unsigned kMaxWorkers = 8;

enum class Plan {
    OneWorker,     // decode and write in the calling thread
    SharedWriters, // several workers, each decoding and writing whole entries
    DecodeAhead    // workers decode small entries ahead; the calling thread writes them in order
};

constexpr uint64_t kLargeEntry = 512ull << 10;
constexpr uint64_t kAheadEntryLimit = 4ull << 20;
constexpr size_t kAheadMinimumEntries = 16;

Plan planFor(const std::vector<Job> &jobs, bool junkPaths) {
    uint64_t total = 0;
    uint64_t largest = 0;
    std::set<std::string> names;
    for (const Job &job : jobs) {
        total += job.entry.size.value_or(0);
        largest = std::max(largest, job.entry.size.value_or(0));
        // Two entries of one name must meet in one session, in archive order
        // (without folders, two entries of one file name meet as well).
        const std::string &name = job.entry.name;
        const size_t slash = name.find_last_of('/');
        if (!names.insert(junkPaths && slash != std::string::npos ? name.substr(slash + 1) : name).second)
            return Plan::OneWorker;
    }
    if (jobs.size() < 2 || std::thread::hardware_concurrency() < 2)
        return Plan::OneWorker;
    if (total >= kParallelThreshold && total / jobs.size() >= kLargeEntry)
        return Plan::SharedWriters;
    if (jobs.size() >= kAheadMinimumEntries && largest <= kAheadEntryLimit)
        return Plan::DecodeAhead;
    return total >= kParallelThreshold ? Plan::SharedWriters : Plan::OneWorker;
}

unsigned workerCount(size_t jobs) {
    const unsigned hardware = std::max(1u, std::thread::hardware_concurrency());
    return static_cast<unsigned>(std::min<size_t>({hardware, kMaxWorkers, jobs}));
}

// Small entries: workers decode them into memory ahead of the calling
// thread, which writes them in archive order through its own session. The
// writing (file creation, rename, times) stays in one thread; only the
// decoding runs in parallel. At most kAheadBytes wait decoded at a time.
class DecodeAhead {
  public:
    DecodeAhead(const InputFile &file, const Directory &dir, bool libarchive, const std::vector<Job> &jobs)
        : file_(file), dir_(dir), libarchive_(libarchive), jobs_(jobs), slots_(jobs.size()) {}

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
            if (session.beginEntry(job.entry) == ExtractSession::Begin::WriteData) {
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
                changed_.wait(
                    lock, [&] { return stopped_ || next_ >= jobs_.size() || pendingBytes_ < kAheadBytes; });
                if (stopped_ || next_ >= jobs_.size())
                    return;
                k = next_++;
                pendingBytes_ += jobs_[k].entry.size.value_or(0);
            }
            Slot &slot = slots_[k];
            slot.data.reserve(static_cast<size_t>(jobs_[k].entry.size.value_or(0)));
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
        changed_.wait(lock, [&] { return slots_[k].ready; });
        return slots_[k];
    }

    void release(size_t k) {
        {
            std::lock_guard<std::mutex> lock(lock_);
            pendingBytes_ -= jobs_[k].entry.size.value_or(0);
            std::string().swap(slots_[k].data);
        }
        changed_.notify_all();
    }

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
        for (size_t k = 0; k < jobs_.size() && !session.stopped(); ++k) {
            const Job &job = jobs_[k];
            if (session.beginEntry(job.entry) != ExtractSession::Begin::WriteData)
                continue;
            bool writerGaveUp = false;
            DecodeResult r = source->decode(job.index, [&](const void *data, size_t size) {
                writerGaveUp = !session.writeData(data, size);
                return !writerGaveUp;
            });
            if (writerGaveUp)
                continue;
            if (r.status == 0 && job.cutShort)
                r = {ARC_ERROR_DAMAGED, "truncated data"};
            session.endEntry(r.status, r.why);
        }
    }

    const InputFile &file_;
    const Directory &dir_;
    const bool libarchive_;
    const std::vector<Job> &jobs_;
    std::vector<Slot> slots_;
    std::mutex lock_;
    std::condition_variable changed_;
    size_t next_ = 0;
    uint64_t pendingBytes_ = 0;
    bool stopped_ = false;
};

// The files of one archive, shared by the workers that extract them. Each
// worker decodes with its own source and writes through its own session; the
// sessions share the call's outcome, so every session call is made under one
// lock while the decoding runs in parallel.
class FileJobs {
  public:
    FileJobs(const InputFile &file, const Directory &dir, bool libarchive, std::vector<Job> jobs,
             Outcome &outcome, const ExtractOptions &options, const std::string &destination)
        : file_(file), dir_(dir), libarchive_(libarchive), jobs_(std::move(jobs)), outcome_(outcome),
          options_(options), destination_(destination) {}

    void run(unsigned workers) {
        std::vector<std::thread> threads;
        for (unsigned w = 1; w < workers; ++w) {
            try {
                threads.emplace_back([this] { work(); });
            } catch (const std::system_error &) {
                break; // no more threads: the others share the work
            }
        }
        work();
        for (std::thread &t : threads)
            t.join();
    }

  private:
    void work() {
        std::unique_ptr<DataSource> source =
            libarchive_ ? makeLibarchiveSource(file_, dir_) : makeLhasaSource(file_, dir_);
        std::unique_lock<std::mutex> guard(lock_);
        ExtractSession session(outcome_, options_);
        if (!session.openDestination(destination_))
            return;
        while (!session.stopped()) {
            const size_t k = next_.fetch_add(1);
            if (k >= jobs_.size())
                break;
            const Job &job = jobs_[k];
            const ExtractSession::Begin begin = session.beginEntry(job.entry);
            if (begin != ExtractSession::Begin::WriteData)
                continue;
            guard.unlock();
            bool writerGaveUp = false;
            DecodeResult r = source->decode(job.index, [&](const void *data, size_t size) {
                std::lock_guard<std::mutex> writing(lock_);
                if (session.writeData(data, size))
                    return true;
                writerGaveUp = true;
                return false;
            });
            guard.lock();
            if (writerGaveUp)
                continue; // the session has recorded why and removed the file
            if (r.status == 0 && job.cutShort)
                r = {ARC_ERROR_DAMAGED, "truncated data"};
            session.endEntry(r.status, r.why);
        }
        session.finish();
    }

    const InputFile &file_;
    const Directory &dir_;
    const bool libarchive_;
    const std::vector<Job> jobs_;
    Outcome &outcome_;
    const ExtractOptions &options_;
    const std::string &destination_;
    std::mutex lock_;
    std::atomic<size_t> next_{0};
};

} // namespace

void extractFiles(const InputFile &file, const Directory &dir, bool libarchive, std::vector<Job> jobs,
                  ExtractSession &session, Outcome &outcome, const ExtractOptions &options,
                  const std::string &destination) {
    const Plan plan = planFor(jobs, options.junkPaths);
    if (plan == Plan::DecodeAhead) {
        DecodeAhead ahead(file, dir, libarchive, jobs);
        ahead.run(session, workerCount(jobs.size()));
        return;
    }
    const unsigned workers = plan == Plan::SharedWriters ? workerCount(jobs.size()) : 1;
    FileJobs files(file, dir, libarchive, std::move(jobs), outcome, options, destination);
    files.run(workers);
}

} // namespace archcore::lzh
