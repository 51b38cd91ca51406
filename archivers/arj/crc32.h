// CRC-32 as ARJ uses it (the zlib polynomial, preset and final complement).
#pragma once

#include <cstddef>
#include <cstdint>

namespace arj {

// Continues a CRC over more bytes; start with crc = 0.
// zlib's implementation when the build has zlib, else the portable one.
uint32_t crc32Update(uint32_t crc, const uint8_t *data, size_t size);
// Slicing by eight (little-endian hosts), for builds without zlib.
uint32_t crc32UpdatePortable(uint32_t crc, const uint8_t *data, size_t size);

} // namespace arj
