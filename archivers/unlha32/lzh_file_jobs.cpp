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

// Many small entries (and not large ones on average): a worker decodes
// ahead of the one writer instead.
constexpr uint64_t kLargeEntry = 512ull << 10;
constexpr uint64_t kAheadEntryLimit = 4ull << 20;
constexpr size_t kAheadMinimumEntries = 16;

bool decodeAhead(const FileJobs &jobs) {
    if (jobs.count < kAheadMinimumEntries || jobs.largest > kAheadEntryLimit ||
        std::thread::hardware_concurrency() < 2)
        return false;
    return jobs.bytes < kTuning.parallelFrom || jobs.bytes / jobs.count < kLargeEntry;
}

// The decodable files from entry index on, in archive order, each header
// read again: false at the end of the directory. A header that no longer
// reads is reported in outcome and passed over.
bool nextFile(DirectoryHeaders &headers, const Directory &dir, size_t &index, Header &h, Outcome &outcome) {
    for (; index < dir.size(); ++index) {
        if (!headers.read(index, h))
            headerChanged(outcome, dir.offsets[index]);
        else if (decodableFile(h))
            return true;
    }
    return false;
}

// Decodes one file straight into the session.
void writeFile(DataSource &source, const Directory &dir, size_t index, const Header &h, const Entry &entry,
               ExtractSession &session) {
    if (session.beginEntry(entry) != ExtractSession::Begin::WriteData)
        return;
    bool writerGaveUp = false;
    DecodeResult r = source.decode(index, h, [&](const void *data, size_t size) {
        writerGaveUp = !session.writeData(data, size);
        return !writerGaveUp;
    });
    if (writerGaveUp)
        return; // the session has recorded why and removed the file
    if (r.status == 0 && dir.cutShort(index))
        r = {ARC_ERROR_DAMAGED, "truncated data"};
    session.endEntry(r.status, r.why);
}

std::unique_ptr<DataSource> makeSource(const InputFile &file, bool libarchive) {
    return libarchive ? makeLibarchiveSource(file) : makeLhasaSource(file);
}

// Small entries: a worker decodes them into memory ahead of the calling
// thread, which hands them in archive order to its own session (which names
// small files in the background). At most kAheadBytes and kAheadEntries
// wait decoded at a time.
class DecodeAhead {
  public:
    DecodeAhead(const InputFile &file, const Directory &dir, bool libarchive, const FileJobs &jobs,
                const EntryOf &entryOf)
        : file_(file), dir_(dir), libarchive_(libarchive), entryOf_(entryOf),
          slots_(std::min(jobs.count + 1, kAheadEntries)) {}

    void run(ExtractSession &session) {
        std::thread decoder;
        try {
            decoder = std::thread([this] { decodeLoop(); });
        } catch (const std::system_error &) {
            return writeInline(session);
        }
        for (size_t k = 0; !session.stopped(); ++k) {
            Slot &slot = waitFor(k);
            if (slot.end)
                break;
            if (slot.changed) {
                headerChanged(session.outcome(), dir_.offsets[slot.index]);
            } else if (session.beginEntry(entryOf_(slot.header)) == ExtractSession::Begin::WriteData) {
                DecodeResult r = slot.result;
                if (r.status == 0 && dir_.cutShort(slot.index))
                    r = {ARC_ERROR_DAMAGED, "truncated data"};
                if (r.status != 0 || slot.data.empty() ||
                    session.writeData(slot.data.data(), slot.data.size()))
                    session.endEntry(r.status, r.why);
            }
            release(k);
        }
        stop();
        decoder.join();
    }

  private:
    static constexpr uint64_t kAheadBytes = 64ull << 20;
    static constexpr size_t kAheadEntries = 32;

    // One decoded file, or the end of the directory.
    struct Slot {
        Header header;
        std::string data;
        DecodeResult result;
        size_t index = 0;
        bool changed = false; // its header no longer reads
        bool end = false;
        bool ready = false;
    };

    void decodeLoop() {
        std::unique_ptr<DataSource> source = makeSource(file_, libarchive_);
        DirectoryHeaders headers(file_, dir_);
        for (size_t k = 0, index = 0;; ++k, ++index) {
            Header h;
            bool changed = false;
            for (; index < dir_.size(); ++index) {
                changed = !headers.read(index, h);
                if (changed || decodableFile(h))
                    break;
            }
            const bool end = index >= dir_.size();
            {
                std::unique_lock<std::mutex> lock(lock_);
                changed_.wait(lock, [&] {
                    return stopped_ || (pendingBytes_ < kAheadBytes && k < released_ + slots_.size());
                });
                if (stopped_)
                    return;
                if (!end && !changed)
                    pendingBytes_ += h.originalSize;
            }
            Slot &slot = slots_[k % slots_.size()];
            slot.index = index;
            slot.changed = changed;
            slot.end = end;
            if (!end && !changed) {
                // The walk bounded every size; a header changed since may not be.
                slot.data.reserve(static_cast<size_t>(std::min(h.originalSize, kAheadEntryLimit)));
                slot.result = source->decode(index, h, [&](const void *data, size_t size) {
                    slot.data.append(static_cast<const char *>(data), size);
                    return true;
                });
                slot.header = std::move(h);
            }
            {
                std::lock_guard<std::mutex> lock(lock_);
                slot.ready = true;
            }
            changed_.notify_all();
            if (end)
                return;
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
            if (!slot.changed)
                pendingBytes_ -= slot.header.originalSize;
            slot = Slot{};
            released_ = k + 1;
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
        std::unique_ptr<DataSource> source = makeSource(file_, libarchive_);
        DirectoryHeaders headers(file_, dir_);
        Header h;
        for (size_t index = 0; !session.stopped() && nextFile(headers, dir_, index, h, session.outcome());
             ++index)
            writeFile(*source, dir_, index, h, entryOf_(h), session);
    }

    const InputFile &file_;
    const Directory &dir_;
    const bool libarchive_;
    const EntryOf &entryOf_;
    std::vector<Slot> slots_; // job k in slot k modulo their count
    std::mutex lock_;
    std::condition_variable changed_;
    size_t released_ = 0; // jobs the writer is done with
    uint64_t pendingBytes_ = 0;
    bool stopped_ = false;
};

// Decodes and writes the files the worker is handed, with a source of its own.
void writeFiles(const InputFile &file, const Directory &dir, bool libarchive,
                const std::vector<size_t> &files, const EntryOf &entryOf, ParallelWorker &worker) {
    std::unique_ptr<DataSource> source = makeSource(file, libarchive);
    DirectoryHeaders headers(file, dir);
    Header h;
    for (size_t k; worker.next(k);) {
        if (!headers.read(files[k], h))
            headerChanged(worker.session().outcome(), dir.offsets[files[k]]);
        else
            writeFile(*source, dir, files[k], h, entryOf(h), worker.session());
    }
}

} // namespace

bool decodableFile(const Header &h) {
    return !h.isDirectory() && (libarchiveDecodes(h.method) || lhasaDecodes(h.method));
}

void FileJobs::add(const Header &h) {
    if (!decodableFile(h))
        return;
    ++count;
    bytes = bytes > UINT64_MAX - h.originalSize ? UINT64_MAX : bytes + h.originalSize;
    largest = std::max(largest, h.originalSize);
}

void headerChanged(Outcome &outcome, uint64_t offset) {
    outcome.failed(ARC_ERROR_DAMAGED, "",
                   "the header at offset " + std::to_string(offset) + " changed while the archive was read");
}

void extractFiles(const InputFile &file, const Directory &dir, bool libarchive, const FileJobs &jobs,
                  const EntryOf &entryOf, ExtractSession &session, Outcome &outcome,
                  const ExtractOptions &options) {
    if (decodeAhead(jobs)) {
        // One decoder keeps ahead of the writer, whose files are named in
        // the background: more only contend and hold memory (about 2 MB each).
        DecodeAhead(file, dir, libarchive, jobs, entryOf).run(session);
        return;
    }
    std::vector<size_t> files;
    files.reserve(jobs.count);
    {
        DirectoryHeaders headers(file, dir);
        Header h;
        for (size_t index = 0; nextFile(headers, dir, index, h, outcome); ++index)
            files.push_back(index);
    }
    DirectoryHeaders headers(file, dir);
    Entry planned; // the entry described last, whose name the plan reads
    const ParallelPlan plan = planParallel(
        files.size(),
        [&](size_t k) {
            Header h;
            planned = headers.read(files[k], h) ? entryOf(h) : Entry{};
            return ParallelEntry{planned.name, planned.kind, planned.size.value_or(0)};
        },
        options, kTuning);
    runParallel(plan, session, options, outcome,
                [&](ParallelWorker &worker) { writeFiles(file, dir, libarchive, files, entryOf, worker); });
}

} // namespace archcore::lzh
