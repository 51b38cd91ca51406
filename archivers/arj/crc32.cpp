/*
 * Computes a running CRC-32, through zlib when the build has it and otherwise with eight lookup
 * tables that take eight bytes per step. The tables are built on first use and then shared by
 * later calls.
 */
#include "archivers/arj/crc32.h"

#include <algorithm>
#include <climits>

#include <array>
#include <cstring>

#if defined(ARJ_HAVE_ZLIB)
#include <zlib.h>
#endif

namespace arj {

uint32_t crc32Update(uint32_t crc, const uint8_t *data, size_t size) {
#if !defined(ARJ_HAVE_ZLIB)
    return crc32UpdatePortable(crc, data, size);
#else
    uLong value = crc;
    while (size > 0) {
        // zlib counts in uInt, which can be narrower than size_t, so a huge buffer is fed in parts
        // that are sure to fit.
        const uInt part = static_cast<uInt>(std::min<size_t>(size, UINT_MAX / 2));
        value = ::crc32(value, data, part);
        data += part;
        size -= part;
    }
    return static_cast<uint32_t>(value);
#endif
}

namespace {

using Tables = std::array<std::array<uint32_t, 256>, 8>;

Tables makeTables() {
    Tables t{};
    for (uint32_t n = 0; n < 256; ++n) {
        uint32_t c = n;
        for (int k = 0; k < 8; ++k)
            c = (c >> 1) ^ ((c & 1) ? 0xEDB88320u : 0u);
        t[0][n] = c;
    }
    // t[k][n] is the effect of byte n followed by k zero bytes, which lets the lookups for eight
    // bytes be combined with XOR.
    for (uint32_t n = 0; n < 256; ++n)
        for (int k = 1; k < 8; ++k)
            t[k][n] = (t[k - 1][n] >> 8) ^ t[0][t[k - 1][n] & 0xFF];
    return t;
}

const Tables &tables() {
    static const Tables t = makeTables();
    return t;
}

} // namespace

uint32_t crc32UpdatePortable(uint32_t crc, const uint8_t *data, size_t size) {
    const Tables &t = tables();
    // The complement here undoes the one on return, so a result can be passed back in to continue.
    uint32_t c = ~crc;
    while (size >= 8) {
        uint32_t low, high;
        std::memcpy(&low, data, 4);
        std::memcpy(&high, data + 4, 4);
        low ^= c; // little-endian hosts
        // The first byte in memory has seven more after it and so uses t[7]; the last uses t[0].
        c = t[7][low & 0xFF] ^ t[6][(low >> 8) & 0xFF] ^ t[5][(low >> 16) & 0xFF] ^ t[4][low >> 24] ^
            t[3][high & 0xFF] ^ t[2][(high >> 8) & 0xFF] ^ t[1][(high >> 16) & 0xFF] ^ t[0][high >> 24];
        data += 8;
        size -= 8;
    }
    while (size-- > 0)
        c = t[0][(c ^ *data++) & 0xFF] ^ (c >> 8);
    return ~c;
}

} // namespace arj
