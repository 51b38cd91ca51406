/*
 * Computes a running CRC-16 from tables built at compile time, eight bytes per step and then
 * singly for the tail; passing the result back in continues over the next piece.
 */
#include "archivers/unlha32/lzh_crc16.h"

#include <array>

namespace archcore::lzh {
namespace {

// Eight tables let the loop consume eight bytes per step.
using Tables = std::array<std::array<uint16_t, 256>, 8>;

constexpr Tables makeTables() {
    Tables t{};
    for (uint32_t i = 0; i < 256; ++i) {
        uint16_t c = static_cast<uint16_t>(i);
        for (int k = 0; k < 8; ++k)
            c = (c & 1) ? static_cast<uint16_t>((c >> 1) ^ 0xA001) : static_cast<uint16_t>(c >> 1);
        t[0][i] = c;
    }
    // Table k gives the CRC of byte i followed by k zero bytes.
    for (uint32_t i = 0; i < 256; ++i)
        for (int k = 1; k < 8; ++k)
            t[k][i] = static_cast<uint16_t>((t[k - 1][i] >> 8) ^ t[0][t[k - 1][i] & 0xFF]);
    return t;
}

constexpr Tables kTables = makeTables();

} // namespace

uint16_t crc16Update(uint16_t crc, const void *data, size_t size) {
    const auto *p = static_cast<const uint8_t *>(data);
    while (size >= 8) {
        // The old CRC overlaps only the first two bytes; p[0] has seven bytes after it in the step
        // and so takes table 7.
        crc ^= static_cast<uint16_t>(p[0] | (p[1] << 8));
        crc = kTables[7][crc & 0xFF] ^ kTables[6][crc >> 8] ^ kTables[5][p[2]] ^ kTables[4][p[3]] ^
              kTables[3][p[4]] ^ kTables[2][p[5]] ^ kTables[1][p[6]] ^ kTables[0][p[7]];
        p += 8;
        size -= 8;
    }
    while (size--)
        crc = static_cast<uint16_t>((crc >> 8) ^ kTables[0][(crc ^ *p++) & 0xFF]);
    return crc;
}

} // namespace archcore::lzh
