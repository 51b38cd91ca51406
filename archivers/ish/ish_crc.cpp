#include "archivers/ish/ish_crc.h"

#include <array>
#include <zlib.h>

namespace ish {
namespace {

constexpr std::array<uint16_t, 256> makeTable() {
    std::array<uint16_t, 256> table{};
    for (unsigned b = 0; b < 256; ++b) {
        unsigned crc = b << 8;
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc & 0x8000) ? (crc << 1) ^ 0x1021 : crc << 1;
        table[b] = static_cast<uint16_t>(crc);
    }
    return table;
}

constexpr std::array<uint16_t, 256> kTable = makeTable();

} // namespace

void Crc16::update(const uint8_t *data, size_t size) {
    uint16_t crc = state_;
    for (size_t i = 0; i < size; ++i)
        crc = static_cast<uint16_t>((crc << 8) ^ kTable[((crc >> 8) ^ data[i]) & 0xFF]);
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
