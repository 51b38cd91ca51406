/*
 * Maps a decoding outcome to a fixed English phrase; the strings are literals, so callers may keep
 * the pointer and must not free it.
 */
#include "archivers/arj/decode_status.h"

namespace arj {

const char *describe(DecodeStatus status) {
    switch (status) {
    case DecodeStatus::Ok:
        return "ok";
    case DecodeStatus::BadTable:
        return "impossible Huffman table";
    case DecodeStatus::BadDistance:
        return "back-reference before the start of the data";
    case DecodeStatus::Overflow:
        return "data longer than the stored size";
    case DecodeStatus::Truncated:
        return "compressed data ends too early";
    case DecodeStatus::Stopped:
        return "stopped";
    case DecodeStatus::CrcMismatch:
        return "CRC error";
    case DecodeStatus::SizeMismatch:
        return "stored sizes differ";
    case DecodeStatus::Unsupported:
        return "unsupported method";
    }
    // Reached only for a value outside the enumerators. Leaving out a default case lets compilers
    // warn when a new status has no text.
    return "unknown";
}

} // namespace arj
