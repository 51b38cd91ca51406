// Small finished files written and named by background threads while the
// archive is decoded in order on the calling thread: creating, writing,
// dating and naming a file of a few hundred bytes costs far more than
// decoding it.
//
// A job is a complete, verified file held in memory. A worker makes it as an
// unnamed file (O_TMPFILE) in its folder, writes it, sets its time and links
// it under its name, which never replaces anything. The files of one folder
// go to one worker, in archive order, so that workers do not contend for a
// folder's lock. Whatever a worker cannot do (a taken name, a refusal) it
// leaves undone and hands back: the session then commits that file itself,
// in archive order, the way it commits every other file.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <sys/types.h>
#include <thread>
#include <time.h>
#include <unordered_map>
#include <vector>

namespace archcore {

// What one job holds: a small fixed part, and the file's data and names in
// one block of their own.
class WriteJob {
  public:
    // rel is parentRel + "/" + leaf (or leaf alone at the top); display is
    // kept only when it differs from rel.
    WriteJob(std::string_view data, std::string_view rel, size_t leafAt, std::string_view display);

    std::string_view data() const { return {bytes_.get(), dataSize_}; }
    std::string_view rel() const { return {bytes_.get() + dataSize_, relSize_}; }
    const char *leaf() const { return bytes_.get() + dataSize_ + leafAt_; } // NUL-terminated
    std::string_view parentRel() const { return rel().substr(0, leafAt_ > 0 ? leafAt_ - 1 : 0); }
    std::string_view display() const {
        return displaySize_ == 0 ? rel()
                                 : std::string_view(bytes_.get() + dataSize_ + relSize_ + 1, displaySize_);
    }
    // The memory the job holds while it is out.
    size_t footprint() const { return sizeof *this + dataSize_ + relSize_ + 1 + displaySize_; }
    // What the worker needs.
    int dirFd = -1; // the folder's handle, kept open until the job is taken back
    mode_t mode = 0600;
    bool hasTime = false;
    bool wantInode = false; // the record of the name needs the file's inode
    struct timespec time {};
    // What the session needs when it takes the job back.
    uint64_t stored = 0; // storedNameKey of the entry
    uint64_t key = 0;    // the record key of rel
    // The worker's result.
    enum class Result : uint8_t { Waiting, Named, Undone } result = Result::Waiting;
    uint64_t inode = 0;

  private:
    std::unique_ptr<char[]> bytes_; // data, rel, NUL, display
    uint32_t dataSize_ = 0, relSize_ = 0, displaySize_ = 0, leafAt_ = 0;
};

class WritePipeline {
  public:
    // At most maxWorkers threads, started as the work needs them.
    explicit WritePipeline(unsigned maxWorkers);
    ~WritePipeline(); // waits for the jobs handed out, then ends the threads
    WritePipeline(const WritePipeline &) = delete;
    WritePipeline &operator=(const WritePipeline &) = delete;

    // Hands a job to the worker of its folder (or the least busy one when no
    // job of that folder is out). False when no thread could be had: the
    // caller commits the file itself (job stays the caller's).
    bool submit(std::unique_ptr<WriteJob> &job);
    // The oldest job handed out once its worker is done with it (waiting
    // for it with wait), or nothing. Jobs come back in the order submitted.
    std::unique_ptr<WriteJob> takeBack(bool wait);
    // Waits until every worker is idle (the jobs stay to be taken back).
    void waitIdle();
    // Workers link no more files: later jobs come back undone.
    void stop();

    size_t outstanding() const { return order_.size(); }
    // The memory the jobs out hold.
    size_t outstandingBytes() const { return outstandingBytes_; }

  private:
    struct Worker {
        std::thread thread;
        std::deque<WriteJob *> queue;
        bool busy = false;
        bool sleeping = false; // waits on wake for a job
        std::condition_variable wake;
    };
    void work(size_t index);
    // Makes, writes and names the job's file; Undone leaves nothing behind.
    static WriteJob::Result run(WriteJob &job);

    const unsigned maxWorkers_;
    std::mutex mutex_;
    std::condition_variable doneCv_; // the calling thread waits on it
    bool waiting_ = false;
    std::vector<std::unique_ptr<Worker>> workers_;
    bool quit_ = false, stop_ = false;
    // Touched by the calling thread only: every job handed out, oldest first,
    // and for each folder with jobs out its worker and how many.
    std::deque<std::unique_ptr<WriteJob>> order_;
    size_t outstandingBytes_ = 0;
    struct FolderLoad {
        size_t worker = 0, jobs = 0;
    };
    // By the folder's handle: while jobs are out, one handle is one folder.
    std::unordered_map<int, FolderLoad> folders_;
};

} // namespace archcore
