/*
 * Builds a two-level lookup table for canonical Huffman codes from their lengths alone. Lengths
 * are counted and checked for completeness, each length gets its first code, and each symbol is
 * then copied into every slot its code can begin. Codes longer than the root go through a flagged
 * root entry to a second-level table.
 */
#include "archivers/arj/huffman_table.h"

#include <algorithm>

namespace arj {

HuffmanTable::HuffmanTable(unsigned maxSymbols, unsigned rootBits)
    : rootBits_(rootBits),
      // Every code longer than the root can open its own second-level table.
      entries_((size_t{1} << rootBits) + size_t{maxSymbols} * (size_t{1} << (kMaxCodeLength - rootBits)), 0) {
}

// The length half of each entry stays 0, so decoding yields the symbol whatever bits follow and
// drops none of them.
void HuffmanTable::setSingle(uint16_t symbol) {
    std::fill(entries_.begin(), entries_.begin() + (size_t{1} << rootBits_), uint32_t{symbol});
}

bool HuffmanTable::build(const uint8_t *lengths, unsigned count) {
    unsigned perLength[kMaxCodeLength + 1] = {};
    for (unsigned i = 0; i < count; ++i) {
        if (lengths[i] > kMaxCodeLength)
            return false;
        ++perLength[lengths[i]];
    }
    // The code must fill the code space exactly: neither incomplete nor over-full.
    uint32_t kraft = 0;
    // A code of length len takes 2^(16 - len) of 65536 units. Lengths 1, 2, 2 take 32768 + 16384 +
    // 16384, an exact fit; all-zero lengths take nothing and fail.
    for (unsigned len = 1; len <= kMaxCodeLength; ++len)
        kraft += perLength[len] << (kMaxCodeLength - len);
    if (kraft != (1u << kMaxCodeLength))
        return false;

    uint32_t nextCode[kMaxCodeLength + 2] = {};
    uint32_t code = 0;
    // First code of each length. Lengths 1, 2, 2 give nextCode[1] = 0 and nextCode[2] = (0 + 1) <<
    // 1 = 2, hence the codes 0, 10 and 11.
    for (unsigned len = 1; len <= kMaxCodeLength; ++len) {
        nextCode[len] = code;
        code = (code + perLength[len]) << 1;
    }

    const unsigned root = rootBits_;
    const unsigned subBits = kMaxCodeLength - root;
    const size_t rootSize = size_t{1} << root;
    std::fill(entries_.begin(), entries_.begin() + rootSize, 0u);
    size_t nextSubtable = rootSize;
    for (unsigned sym = 0; sym < count; ++sym) {
        const unsigned len = lengths[sym];
        if (len == 0)
            continue;
        const uint32_t c = nextCode[len]++;
        const uint32_t entry = sym | (len << 16);
        if (len <= root) {
            // The unused low index bits can be anything: with an 8-bit root, code 10 fills the 64
            // entries from 128.
            const size_t start = size_t{c} << (root - len);
            std::fill_n(entries_.begin() + start, size_t{1} << (root - len), entry);
            continue;
        }
        const uint32_t prefix = c >> (len - root);
        uint32_t &slot = entries_[prefix];
        // Root entries were cleared above, so a missing flag means this prefix has no second-level
        // table yet. Later symbols with the same prefix share it.
        if (!(slot & kSubtable)) {
            slot = kSubtable | static_cast<uint32_t>(nextSubtable);
            nextSubtable += size_t{1} << subBits;
        }
        const size_t base = slot & ~kSubtable;
        const uint32_t low = c & ((1u << (len - root)) - 1);
        // With a 12-bit root and length 14, the two low code bits select a group of 4 among 16
        // entries.
        const size_t start = size_t{low} << (kMaxCodeLength - len);
        std::fill_n(entries_.begin() + base + start, size_t{1} << (kMaxCodeLength - len), entry);
    }
    return true;
}

} // namespace arj
