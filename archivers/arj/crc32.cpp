#include "archivers/arj/crc32.h"

#include <algorithm>
#include <climits>

#include <zlib.h>

namespace arj {

uint32_t crc32Update(uint32_t crc, const uint8_t *data, size_t size) {
    uLong value = crc;
    while (size > 0) {
        const uInt part = static_cast<uInt>(std::min<size_t>(size, UINT_MAX / 2));
        value = ::crc32(value, data, part);
        data += part;
        size -= part;
    }
    return static_cast<uint32_t>(value);
}

} // namespace arj
