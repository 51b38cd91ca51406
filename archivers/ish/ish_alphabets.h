// Character tables of the four ish line encodings, and their reverse maps.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace ish {

// A reverse map gives the table index of a byte, or -1 when the byte is not in the table.
using ReverseMap = std::array<int16_t, 256>;

struct Alphabets {
    std::array<uint8_t, 91> a91;   // jis7 and non-kana
    std::array<uint8_t, 128> a128; // jis8, and the first character of a shift_jis line
    std::array<uint8_t, 182> s1;   // shift_jis: a character that is not a trailing byte
    std::array<uint8_t, 182> s2;   // the trailing byte of a two-byte character
    std::array<uint8_t, 123> nx;   // non-kana: a91 followed by the 32 lead bytes
    std::array<uint8_t, 32> nl;    // the 32 lead bytes used by the encodings
    ReverseMap a91Index, a128Index, s1Index, s2Index, nxIndex, nlIndex;
    std::array<bool, 256> leadByte; // the bytes of nl
};

const Alphabets &alphabets();

} // namespace ish
