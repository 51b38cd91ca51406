// Splits ish text into cleaned lines: a line ends at LF or CR, every other byte
// below 0x20 and 0x7F is dropped, and only the first characters that any ish
// line can use are kept, so a line of any length costs fixed memory.
#pragma once

#include "archivers/ish/ish_text_source.h"
#include "archivers/ish/ish_variant.h"

#include <cstdint>
#include <vector>

namespace ish {

struct TextLine {
    const uint8_t *text; // the kept characters
    size_t size;         // how many were kept (at most kKeep)
    uint64_t offset;     // where the line starts in the source
};

class LineReader {
  public:
    static constexpr size_t kKeep = kMaxTextLength + 1;

    // Reads from the current position of `source`, which is at `startOffset`.
    explicit LineReader(TextSource &source, uint64_t startOffset = 0, uint64_t byteLimit = UINT64_MAX);
    // The next non-empty line; false at the end of the text.
    bool next(TextLine &line);
    uint64_t consumed() const { return offset_; }

  private:
    bool fill();

    TextSource &source_;
    std::vector<uint8_t> buffer_;
    size_t pos_ = 0;
    size_t end_ = 0;
    uint64_t offset_; // source offset of buffer_[pos_]
    uint64_t remaining_;
    bool eof_ = false;
    uint8_t line_[kKeep];
};

} // namespace ish
