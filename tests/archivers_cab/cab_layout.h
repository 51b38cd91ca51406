// Where records stand in a cabinet's bytes, for tests that patch fixtures in place.
#pragma once

#include "archivers/core/little_endian.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace archtest {

inline uint32_t le32At(const std::string &b, size_t at) {
    return archcore::le32(reinterpret_cast<const uint8_t *>(b.data()) + at);
}

// Offset of the CFFILE record of file index in a cabinet without reserves.
inline size_t fileRecord(const std::string &cab, int index) {
    size_t at = le32At(cab, 16);
    for (int i = 0; i < index; ++i)
        at = cab.find('\0', at + 16) + 1;
    return at;
}

} // namespace archtest
