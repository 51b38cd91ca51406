#include "archivers/ish/ish_crc.h"

#include <array>
#include <zlib.h>

namespace ish {
namespace {

// Table k gives the effect of a byte followed by k zero bytes, so that eight
// bytes are folded in at once ("slicing by eight").
using Tables = std::array<std::array<uint16_t, 256>, 8>;

constexpr Tables makeTables() {
    Tables t{};
    for (unsigned b = 0; b < 256; ++b) {
        unsigned crc = b << 8;
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc & 0x8000) ? (crc << 1) ^ 0x1021 : crc << 1;
        t[0][b] = static_cast<uint16_t>(crc);
    }
    for (size_t k = 1; k < 8; ++k)
        for (unsigned b = 0; b < 256; ++b) {
            const uint16_t prev = t[k - 1][b];
            t[k][b] = static_cast<uint16_t>((prev << 8) ^ t[0][prev >> 8]);
        }
    return t;
}

constexpr Tables kTables = makeTables();

} // namespace

void Crc16::update(const uint8_t *data, size_t size) {
    const auto &t = kTables;
    uint16_t crc = state_;
    while (size >= 8) {
        crc = static_cast<uint16_t>(t[7][(crc >> 8) ^ data[0]] ^ t[6][(crc & 0xFF) ^ data[1]] ^
                                    t[5][data[2]] ^ t[4][data[3]] ^ t[3][data[4]] ^ t[2][data[5]] ^
                                    t[1][data[6]] ^ t[0][data[7]]);
        data += 8;
        size -= 8;
    }
    for (; size > 0; --size, ++data)
        crc = static_cast<uint16_t>((crc << 8) ^ t[0][((crc >> 8) ^ *data) & 0xFF]);
    state_ = crc;
}

uint16_t crc16(const uint8_t *data, size_t size) {
    Crc16 crc;
    crc.update(data, size);
    return crc.value();
}

void Crc32::update(const uint8_t *data, size_t size) {
    // zlib takes the length as uInt; feed large buffers in pieces.
    while (size > 0) {
        const uInt piece = size > 0x40000000u ? 0x40000000u : static_cast<uInt>(size);
        value_ = static_cast<uint32_t>(::crc32(value_, data, piece));
        data += piece;
        size -= piece;
    }
}

} // namespace ish
