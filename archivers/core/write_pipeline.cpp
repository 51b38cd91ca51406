/*
 * Writes finished files on worker threads. submit() queues a job with a worker, which fills an
 * unnamed file and links it to its name, and takeBack() returns the jobs in the order they were
 * submitted, whatever order they finish in. order_ owns a job until then, while the workers hold
 * bare pointers. mutex_ guards the queues, results and folder loads, and the file work runs
 * without it. takeBack() looks at order_ before it locks, so it and submit() belong on one thread.
 */
#include "archivers/core/write_pipeline.h"

#include "archivers/core/file_io.h"
#include "archivers/include/file_commit.h"

#include <algorithm>
#include <fcntl.h>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>

namespace archcore {

// One allocation holds the data, rel, a zero byte and, only if it differs from rel, display: 10
// bytes of data with rel and display both "a/b" take 14.
WriteJob::WriteJob(std::string_view data, std::string_view rel, size_t leafAt, std::string_view display)
    : bytes_(new char[data.size() + rel.size() + 1 + (display == rel ? 0 : display.size())]),
      dataSize_(static_cast<uint32_t>(data.size())), relSize_(static_cast<uint32_t>(rel.size())),
      displaySize_(display == rel ? 0 : static_cast<uint32_t>(display.size())),
      leafAt_(static_cast<uint32_t>(leafAt)) {
    char *p = bytes_.get();
    p = std::copy(data.begin(), data.end(), p);
    p = std::copy(rel.begin(), rel.end(), p);
    *p++ = '\0';
    if (displaySize_ > 0)
        std::copy(display.begin(), display.end(), p);
}

WritePipeline::WritePipeline(unsigned maxWorkers) : maxWorkers_(maxWorkers) {}

// Workers leave only once their queues are empty, so jobs still queued are run first, or marked
// Undone after stop().
WritePipeline::~WritePipeline() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        quit_ = true;
    }
    for (auto &worker : workers_)
        worker->wake.notify_one();
    for (auto &worker : workers_)
        worker->thread.join();
}

// On false no worker could be had and the job stays with the caller.
bool WritePipeline::submit(std::unique_ptr<WriteJob> &job) {
    std::unique_lock<std::mutex> lock(mutex_);
    auto folder = folders_.find(job->dirFd);
    size_t chosen = SIZE_MAX;
    // A folder with jobs not yet taken back keeps its worker, so its files are made one at a time,
    // in order.
    if (folder != folders_.end() && folder->second.jobs > 0) {
        chosen = folder->second.worker;
    } else {
        size_t least = SIZE_MAX;
        for (size_t i = 0; i < workers_.size(); ++i) {
            const size_t load = workers_[i]->queue.size() + (workers_[i]->busy ? 1 : 0);
            if (load < least) {
                least = load;
                chosen = i;
            }
        }
        // A thread is added only when no worker is idle: with loads of 2 and 1 and room for more,
        // a third starts.
        if ((chosen == SIZE_MAX || least > 0) && workers_.size() < maxWorkers_) {
            auto worker = std::make_unique<Worker>();
            const size_t index = workers_.size();
            try {
                // The new thread first waits for mutex_, held here, so it finds itself in workers_
                // at index.
                worker->thread = std::thread(&WritePipeline::work, this, index);
                workers_.push_back(std::move(worker));
                chosen = index;
            } catch (const std::system_error &) {
                // No more threads: the ones there are do the work.
            }
        }
        if (chosen == SIZE_MAX)
            return false;
    }
    FolderLoad &load = folders_[job->dirFd];
    load.worker = chosen;
    ++load.jobs;
    Worker &worker = *workers_[chosen];
    worker.queue.push_back(job.get());
    outstandingBytes_ += job->footprint();
    order_.push_back(std::move(job));
    // Read under the lock: a worker that is awake checks its queue again before it sleeps, so no
    // job is missed.
    const bool sleeping = worker.sleeping;
    lock.unlock();
    // Wake-ups cost system calls: only a worker that sleeps gets one.
    if (sleeping)
        worker.wake.notify_one();
    return true;
}

std::unique_ptr<WriteJob> WritePipeline::takeBack(bool wait) {
    if (order_.empty())
        return nullptr;
    std::unique_lock<std::mutex> lock(mutex_);
    WriteJob &front = *order_.front();
    if (front.result == WriteJob::Result::Waiting) {
        if (!wait)
            return nullptr;
        waiting_ = true;
        doneCv_.wait(lock, [&] { return front.result != WriteJob::Result::Waiting; });
        waiting_ = false;
    }
    std::unique_ptr<WriteJob> job = std::move(order_.front());
    order_.pop_front();
    outstandingBytes_ -= job->footprint();
    auto folder = folders_.find(job->dirFd);
    // Forgetting the folder at its last job lets the next one choose any worker, and keeps no
    // entry for a descriptor number that may be reused.
    if (folder != folders_.end() && --folder->second.jobs == 0)
        folders_.erase(folder);
    return job;
}

// Finished jobs stay in order_ for takeBack(); only the workers come to rest.
void WritePipeline::waitIdle() {
    std::unique_lock<std::mutex> lock(mutex_);
    waiting_ = true;
    doneCv_.wait(lock, [&] {
        for (const auto &worker : workers_)
            if (worker->busy || !worker->queue.empty())
                return false;
        return true;
    });
    waiting_ = false;
}

// A job already being written is finished; those still queued come back Undone.
void WritePipeline::stop() {
    std::lock_guard<std::mutex> lock(mutex_);
    stop_ = true;
}

void WritePipeline::work(size_t index) {
    std::unique_lock<std::mutex> lock(mutex_);
    for (;;) {
        // The reference survives growth of workers_, whose elements are pointers.
        Worker &self = *workers_[index];
        while (!quit_ && self.queue.empty()) {
            self.sleeping = true;
            self.wake.wait(lock);
            self.sleeping = false;
        }
        if (self.queue.empty())
            return;
        WriteJob *job = self.queue.front();
        self.queue.pop_front();
        self.busy = true;
        const bool stopped = stop_;
        lock.unlock();
        const WriteJob::Result result = stopped ? WriteJob::Result::Undone : run(*job);
        lock.lock();
        job->result = result;
        self.busy = false;
        if (waiting_)
            doneCv_.notify_one();
    }
}

// Until it is linked the file has no name, so closing it after a failure leaves nothing in the
// folder.
WriteJob::Result WritePipeline::run(WriteJob &job) {
    const int fd = ::openat(job.dirFd, ".", O_TMPFILE | O_RDWR | O_CLOEXEC, job.mode);
    if (fd < 0)
        return WriteJob::Result::Undone;
    int error = 0;
    bool named = writeAll(fd, job.data().data(), job.data().size(), &error);
    // Set after the data, since writing changes the time, and before the link, so the name appears
    // with its final time.
    if (named && job.hasTime) {
        const struct timespec ts[2] = {job.time, job.time};
        ::futimens(fd, ts);
    }
    // linkat never replaces: a taken name is left to the session.
    named = named && linkOpenFile(fd, job.dirFd, job.leaf()) == 0;
    if (named && job.wantInode) {
        struct stat st;
        job.inode = ::fstat(fd, &st) == 0 ? static_cast<uint64_t>(st.st_ino) : 0;
    }
    ::close(fd);
    return named ? WriteJob::Result::Named : WriteJob::Result::Undone;
}

} // namespace archcore
