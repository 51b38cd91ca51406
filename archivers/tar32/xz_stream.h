// An xz file decoded by liblzma's threaded decoder: the blocks of a file that
// xz wrote with several threads (-T) decode on several processors, a file of
// one block on one, as libarchive would. The check of every block, the
// index and the stream footer are verified; concatenated streams are one.
#pragma once

#include "archivers/core/input_file.h"

#include <lzma.h>

#include <cstdint>
#include <memory>
#include <string>

namespace tar32 {

class XzStream {
  public:
    explicit XzStream(const archcore::InputFile &file);
    ~XzStream();
    XzStream(const XzStream &) = delete;
    XzStream &operator=(const XzStream &) = delete;

    // The next decoded bytes at *data (valid until the next call); 0 at the
    // end of the data, -1 on a failure (status() and why() say which).
    long next(const void **data);
    // 0, ARC_ERROR_DAMAGED (damaged or cut short data, a check that does not
    // match) or ARC_ERROR_INTERNAL (out of memory).
    int32_t status() const { return status_; }
    const std::string &why() const { return why_; }

  private:
    const archcore::InputFile &file_;
    lzma_stream stream_ = LZMA_STREAM_INIT;
    std::unique_ptr<uint8_t[]> in_, out_;
    uint64_t offset_ = 0;
    bool inputEnded_ = false, ended_ = false;
    int32_t status_ = 0;
    std::string why_;
};

} // namespace tar32
