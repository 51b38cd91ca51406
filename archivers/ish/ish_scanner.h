// Finds ish files in arbitrary text and decodes them one after another.
#pragma once

#include "archivers/ish/ish_file_decoder.h"
#include "archivers/ish/ish_header.h"
#include "archivers/ish/ish_text_source.h"

#include <cstdint>

namespace ish {

class FileHandler {
  public:
    enum class Action { Decode, Skip, StopScan };
    virtual ~FileHandler() = default;
    // A header was found at `offset` (the start of its text line).
    virtual Action begin(const Header &header, uint64_t offset) = 0;
    // Bytes of the file begun last; false refuses the rest of it.
    virtual bool data(const uint8_t *bytes, size_t size) = 0;
    virtual void end(FileStatus status, int repairedLines) = 0;
    // `lines` body lines with valid line CRCs from the line at `offset` that
    // follow no readable header: a file whose every header copy is damaged.
    virtual void orphanLines(uint64_t offset, uint64_t lines) {
        (void)offset;
        (void)lines;
    }
};

struct ScanOptions {
    uint64_t byteLimit = UINT64_MAX; // read no further than this many bytes
    bool oneFile = false;            // stop after the first file has ended
};

// Reads `source` from `startOffset` (where it must already stand) to the end
// or the byte limit. False when the source reported a read error.
bool scanText(TextSource &source, uint64_t startOffset, FileHandler &handler,
              const ScanOptions &options = {});

} // namespace ish
