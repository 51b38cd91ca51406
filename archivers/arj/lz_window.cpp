#include "archivers/arj/lz_window.h"

namespace arj {

LzWindow::LzWindow(size_t history) : history_(history), buffer_(new uint8_t[history + kChunk + kSlack])
{
}

bool LzWindow::flush(const ChunkSink &sink)
{
    if (pos_ > flushed_ && !sink(buffer_.get() + flushed_, pos_ - flushed_))
        return false;
    if (pos_ > history_) {
        std::memmove(buffer_.get(), buffer_.get() + pos_ - history_, history_);
        pos_ = history_;
    }
    flushed_ = pos_;
    return true;
}

} // namespace arj
