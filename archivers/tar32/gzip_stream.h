// Decompression of a gzip file on a worker thread, with the CRC32 and the
// length of every member checked against its trailer (gzip_members.h): the
// worker inflates blocks that the reader takes while the next ones inflate.
#pragma once

#include "archivers/core/input_file.h"
#include "archivers/tar32/gzip_members.h"

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace tar32 {

// The decompressed length the last member's trailer states, as an estimate of
// the whole stream's: the format keeps it modulo 4 GiB, so the smallest value
// not below the compressed size is taken. 0 when the file is too short.
uint64_t statedGzipLength(const archcore::InputFile &file);

// The length the last member's trailer states, when both it and the file
// are of moderate size (256 MiB at most): a stream whose names a reader may
// read in a pass of its own before extracting.
std::optional<uint64_t> moderateGzipLength(const archcore::InputFile &file);

class GzipStream {
  public:
    // checkOnly: only to check the stream, in a small block; next() gives
    // nothing, finished() says when status() is known.
    explicit GzipStream(const archcore::InputFile &file, bool checkOnly = false);
    bool finished() const {
        std::lock_guard<std::mutex> lock(mutex_);
        return done_;
    }
    ~GzipStream();
    GzipStream(const GzipStream &) = delete;
    GzipStream &operator=(const GzipStream &) = delete;

    // The next block of output; false at the end of the data (or on a failure).
    // The block stays valid until the next call.
    bool next(const char **data, size_t *size);

    // After next() returned false: 0 when every member was complete and its
    // CRC32 and length matched, else ARC_ERROR_DAMAGED (or INTERNAL) and why.
    int32_t status() const { return status_; }
    const std::string &why() const { return why_; }
    // After next() returned false: the data just ended before a member's
    // trailer (the file is cut short). Nothing wrong was seen in the data
    // handed out, but no CRC32 covers it either.
    bool cutShort() const { return cutShort_; }
    // After next() returned false: every member matched its CRC32 and length,
    // and only the bytes after the last one are neither a member nor padding.
    bool verifiedToEnd() const { return verifiedToEnd_; }
    // The modification time of the first member's header, when it has one.
    std::optional<int64_t> mtime() const;

    // After next() returned false: the bytes decompressed.
    uint64_t produced() const {
        std::lock_guard<std::mutex> lock(mutex_);
        return produced_;
    }

    // Stops the worker early (the reader gave up).
    void cancel();

  private:
    class BlockOutput;
    void runStreaming();
    void finishWith(int32_t status, std::string why);

    const archcore::InputFile &file_;
    size_t block_; // output block and input read size
    bool checkOnly_;
    std::thread worker_;
    mutable std::mutex mutex_;
    std::condition_variable changed_;
    std::vector<std::unique_ptr<char[]>> buffers_;
    std::deque<std::pair<size_t, size_t>> ready_; // buffer index, bytes
    std::deque<size_t> free_;
    int current_ = -1;
    bool done_ = false;
    bool readerWaiting_ = false; // in next(), for a block
    bool cancelled_ = false;
    int32_t status_ = 0;
    std::string why_;
    bool cutShort_ = false;
    bool verifiedToEnd_ = false;
    std::optional<int64_t> mtime_;
    uint64_t produced_ = 0;
};

} // namespace tar32
