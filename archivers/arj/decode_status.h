// Outcome of decoding one entry's data.
#pragma once

namespace arj {

enum class DecodeStatus {
    Ok,
    BadTable,     // impossible code-length table (counts, lengths, incomplete or over-full code)
    BadDistance,  // a back-reference before the start of the output or beyond the dictionary
    Overflow,     // a match runs past the entry's original size
    Truncated,    // the stream needs bits past the end of its data
    Stopped,      // the sink asked to stop
    CrcMismatch,  // decoded data does not match the stored CRC-32
    SizeMismatch, // a stored entry whose compressed and original sizes differ
    Unsupported,  // a method this reader does not decode
};

const char *describe(DecodeStatus status);

} // namespace arj
