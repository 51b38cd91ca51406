// The members of a gzip file decoded in turn into an output the caller
// provides: each member's header read, its deflate data inflated (ISA-L or
// zlib, through the core), its CRC32 and length checked against its trailer,
// and the bytes after the last member allowed to be zero padding only. The
// input is read from the file in blocks, never mapped.
#pragma once

#include "archivers/core/input_file.h"

#include <cstdint>
#include <optional>
#include <string>

namespace tar32 {

// Where the decoded bytes go: space() says where to write next and how much
// fits (nullptr: stop, the reader gave up or the space is exhausted);
// commit() hands on what was written there.
class GzipOutput {
  public:
    virtual ~GzipOutput() = default;
    virtual uint8_t *space(size_t &capacity) = 0;
    virtual void commit(size_t bytes) = 0;
};

struct GzipResult {
    int32_t status = 0; // 0, ARC_ERROR_DAMAGED or ARC_ERROR_INTERNAL
    std::string why;
    bool stopped = false;       // the output asked to stop
    bool cutShort = false;      // the data ended before a member's trailer
    bool verifiedToEnd = false; // every member matched; foreign bytes followed
    uint64_t produced = 0;
    std::optional<int64_t> mtime; // the first member's header time, when set
};

// inputChunk: the size of each read of the input. mtimeSeen is called once
// the first member's header is read.
GzipResult decodeGzipMembers(const archcore::InputFile &file, GzipOutput &output, size_t inputChunk,
                             void (*mtimeSeen)(void *, int64_t) = nullptr, void *context = nullptr);

} // namespace tar32
