/*
 * Hands new output to the sink, then keeps the last history_ bytes at the front for later matches;
 * a refusal by the sink leaves the positions unchanged.
 */
#include "archivers/arj/lz_window.h"

#include <algorithm>

namespace arj {

LzWindow::LzWindow(size_t history, uint64_t expectedOutput)
    : history_(history),
      chunk_(static_cast<size_t>(std::min<uint64_t>(kChunk, std::max<uint64_t>(expectedOutput, 1)))),
      buffer_(new uint8_t[history + chunk_ + kSlack]) {}

bool LzWindow::flush(const ChunkSink &sink) {
    if (pos_ > flushed_ && !sink(buffer_.get() + flushed_, pos_ - flushed_))
        return false;
    // With less than a full history nothing moves and output continues behind it. The ranges can
    // overlap, hence memmove.
    if (pos_ > history_) {
        std::memmove(buffer_.get(), buffer_.get() + pos_ - history_, history_);
        pos_ = history_;
    }
    flushed_ = pos_;
    return true;
}

} // namespace arj
