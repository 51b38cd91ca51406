/*
 * Reads the source in blocks and hands out one cleaned line per call, with the offset where it
 * began. A line may span several blocks, and its text lives in the reader's own buffer, so it is
 * overwritten by the next call.
 */
#include "archivers/ish/ish_line_reader.h"

#include <algorithm>

namespace ish {

namespace {
constexpr size_t kBufferSize = 1 << 16;
}

LineReader::LineReader(TextSource &source, uint64_t startOffset, uint64_t byteLimit)
    : source_(source), buffer_(kBufferSize), offset_(startOffset), remaining_(byteLimit) {}

bool LineReader::fill() {
    if (eof_ || remaining_ == 0)
        return false;
    const size_t want = static_cast<size_t>(std::min<uint64_t>(buffer_.size(), remaining_));
    const size_t got = source_.read(buffer_.data(), want);
    // A short read is not the end; only zero bytes are.
    if (got == 0) {
        eof_ = true;
        return false;
    }
    remaining_ -= got;
    pos_ = 0;
    end_ = got;
    return true;
}

bool LineReader::next(TextLine &line) {
    size_t kept = 0;
    uint64_t start = offset_;
    for (;;) {
        if (pos_ == end_ && !fill()) {
            // A last line without a line end is still returned.
            if (kept == 0)
                return false;
            break;
        }
        const uint8_t *p = buffer_.data();
        size_t i = pos_;
        bool ended = false;
        for (; i < end_; ++i) {
            const uint8_t c = p[i];
            if (c >= 0x20 && c != 0x7F) {
                if (kept < kKeep)
                    line_[kept++] = c;
            } else if (c == '\n' || c == '\r') {
                ++i;
                ended = true;
                break;
            }
        }
        offset_ += i - pos_;
        pos_ = i;
        if (ended) {
            if (kept > 0)
                break;
            // In "AB\r\nCD" the CR ends AB, the LF then makes an empty line at 3, and CD is
            // reported at offset 4.
            start = offset_; // an empty line: the next one starts here
        }
    }
    line.text = line_;
    line.size = kept;
    line.offset = start;
    return true;
}

} // namespace ish
