/*
 * Builds the character tables of the ish encodings and hands out one shared constant copy. Each
 * forward table is written as byte ranges whose order fixes the index of each byte, and its
 * reverse map is derived from the finished table, so the two directions agree. The mixed table nx
 * and the lead byte flags are copied from a91 and nl, which therefore have to be filled first.
 */
#include "archivers/ish/ish_alphabets.h"

#include <initializer_list>
#include <utility>

namespace ish {
namespace {

template <std::size_t Size>
void fillRanges(std::array<uint8_t, Size> &table, std::initializer_list<std::pair<int, int>> ranges) {
    std::size_t at = 0;
    for (auto [first, last] : ranges)
        for (int b = first; b <= last && at < Size; ++b)
            table[at++] = static_cast<uint8_t>(b);
}

// Bytes that the table lacks keep -1. A table must not repeat a byte, because the later index
// would overwrite the earlier one.
template <std::size_t Size> ReverseMap reverse(const std::array<uint8_t, Size> &table) {
    ReverseMap map;
    map.fill(-1);
    for (std::size_t i = 0; i < Size; ++i)
        map[table[i]] = static_cast<int16_t>(i);
    return map;
}

Alphabets build() {
    Alphabets a{};
    // 0x21..0x7E without '#', '.' and '`'.
    fillRanges(a.a91, {{0x21, 0x22}, {0x24, 0x2D}, {0x2F, 0x5F}, {0x61, 0x7E}});
    // Ascending except that '?' (0x3F) stands before '/' (0x2F).
    fillRanges(a.a128, {{0x23, 0x23}, {0x25, 0x27}, {0x29, 0x29}, {0x2B, 0x2C}, {0x3F, 0x3F}, {0x2F, 0x2F},
                        {0x32, 0x32}, {0x34, 0x3E}, {0x41, 0x49}, {0x4B, 0x4C}, {0x4E, 0x4F}, {0x52, 0x52},
                        {0x54, 0x5E}, {0x61, 0x6E}, {0x70, 0x76}, {0x78, 0x7A}, {0x7C, 0x7C}, {0xA1, 0xAC},
                        {0xAE, 0xB2}, {0xB4, 0xBE}, {0xC0, 0xCC}, {0xCE, 0xD2}, {0xD4, 0xDE}});
    // The order of the ranges matters here: 0x40 gets index 0, 0x27 follows 0x7E at index 62, and
    // 0x30 stands alone at index 86.
    fillRanges(a.s1, {{0x40, 0x5F},
                      {0x61, 0x7E},
                      {0x27, 0x2F},
                      {0x89, 0x97},
                      {0x30, 0x30},
                      {0x99, 0x9F},
                      {0xA1, 0xE9},
                      {0x31, 0x3F}});
    fillRanges(a.s2, {{0x40, 0x5F}, {0x61, 0x7E}, {0x80, 0x9F}, {0xA1, 0xF8}});
    fillRanges(a.nl, {{0x89, 0x97}, {0x99, 0x9F}, {0xE0, 0xE9}});
    for (std::size_t i = 0; i < a.a91.size(); ++i)
        a.nx[i] = a.a91[i];
    for (std::size_t i = 0; i < a.nl.size(); ++i)
        a.nx[a.a91.size() + i] = a.nl[i];
    a.a91Index = reverse(a.a91);
    a.a128Index = reverse(a.a128);
    a.s1Index = reverse(a.s1);
    a.s2Index = reverse(a.s2);
    a.nxIndex = reverse(a.nx);
    a.nlIndex = reverse(a.nl);
    a.leadByte.fill(false);
    for (uint8_t b : a.nl)
        a.leadByte[b] = true;
    return a;
}

} // namespace

const Alphabets &alphabets() {
    // Built on the first call; later and concurrent callers share the same object.
    static const Alphabets tables = build();
    return tables;
}

} // namespace ish
