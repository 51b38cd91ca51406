// Sequential reads of a file in chunks, the next chunk read on a thread of
// its own while the caller works on the current one: the inflater, the
// slowest part of a .tar.gz, then never waits for the copy from the page
// cache. Files of one chunk or less start no thread; neither does a reader
// made with ahead false (it reads each chunk when asked, in one buffer).
#pragma once

#include "archivers/core/input_file.h"

#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <thread>

namespace tar32 {

class ReadAhead {
  public:
    ReadAhead(const archcore::InputFile &file, size_t chunk, bool ahead = true);
    ~ReadAhead();
    ReadAhead(const ReadAhead &) = delete;
    ReadAhead &operator=(const ReadAhead &) = delete;

    // Up to one chunk of the file from offset (short at the end, 0 past it);
    // *data stays valid until the next call.
    size_t read(uint64_t offset, const uint8_t **data);

  private:
    void run();

    const archcore::InputFile &file_;
    const size_t chunk_;
    const bool ahead_;
    std::unique_ptr<uint8_t[]> buffers_[2];
    int current_ = 0; // the buffer the caller holds

    std::thread worker_;
    std::mutex mutex_;
    std::condition_variable changed_;
    bool asked_ = false; // a read of aheadOffset_ into the other buffer is asked for
    bool ready_ = false; // ... and done: aheadGot_ bytes
    bool stopping_ = false;
    uint64_t aheadOffset_ = 0;
    size_t aheadGot_ = 0;
};

} // namespace tar32
