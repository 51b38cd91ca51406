/*
 * Hands out file chunks from two buffers that swap roles: the caller holds one while the worker
 * may fill the other. read() takes a finished chunk, or reads the file itself, then posts a
 * request for the following offset. asked_ and ready_, guarded by the mutex, pass the second
 * buffer to the worker and back.
 */
#include "archivers/tar32/read_ahead.h"

#include <system_error>

namespace tar32 {

ReadAhead::ReadAhead(const archcore::InputFile &file, size_t chunk, bool ahead)
    : file_(file), chunk_(chunk), ahead_(ahead) {
    buffers_[0].reset(new uint8_t[chunk]);
}

ReadAhead::~ReadAhead() {
    {
        // Set under the lock, so the worker cannot test its condition, miss the notify and sleep
        // through the join.
        std::lock_guard<std::mutex> lock(mutex_);
        stopping_ = true;
    }
    changed_.notify_all();
    if (worker_.joinable())
        worker_.join();
}

void ReadAhead::run() {
    std::unique_lock<std::mutex> lock(mutex_);
    for (;;) {
        changed_.wait(lock, [this] { return stopping_ || (asked_ && !ready_); });
        if (stopping_)
            return;
        const uint64_t offset = aheadOffset_;
        // The read below runs unlocked. read() leaves current_ and both buffers alone while asked_
        // is set, until ready_ comes.
        uint8_t *buffer = buffers_[1 - current_].get();
        lock.unlock();
        const size_t got = file_.readAt(offset, buffer, chunk_);
        lock.lock();
        aheadGot_ = got;
        ready_ = true;
        lock.unlock();
        changed_.notify_all();
        lock.lock();
    }
}

size_t ReadAhead::read(uint64_t offset, const uint8_t **data) {
    size_t got = 0;
    bool have = false;
    {
        std::unique_lock<std::mutex> lock(mutex_);
        if (asked_) {
            // The other buffer is being read into: wait for it either way.
            changed_.wait(lock, [this] { return ready_; });
            asked_ = ready_ = false;
            // Another offset drops the chunk read ahead: after a request for 100, a read at 500
            // goes to the file itself.
            if (aheadOffset_ == offset) {
                current_ = 1 - current_;
                got = aheadGot_;
                have = true;
            }
        }
    }
    if (!have)
        got = file_.readAt(offset, buffers_[current_].get(), chunk_);
    *data = buffers_[current_].get();
    // Ask for the chunk after this one, unless this one reached the end.
    const uint64_t after = offset + got;
    if (ahead_ && got == chunk_ && after < file_.size()) {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            if (!buffers_[1 - current_])
                buffers_[1 - current_].reset(new uint8_t[chunk_]);
            aheadOffset_ = after;
            asked_ = true;
        }
        if (worker_.joinable()) {
            changed_.notify_all();
        } else {
            try {
                worker_ = std::thread([this] { run(); });
            } catch (const std::system_error &) {
                asked_ = false; // no thread to spare: the next chunk is read when asked for
            }
        }
    }
    return got;
}

} // namespace tar32
