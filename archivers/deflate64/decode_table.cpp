/*
 * Builds Huffman lookup tables for Deflate64 from lists of code lengths. A build checks that the
 * lengths form a usable code, assigns canonical codes, then stores for each used symbol its
 * meaning combined with its code length. Short codes are repeated through the root table; longer
 * ones go through a pointer there to second-level tables behind it in the same vector. The
 * constructor sizes that vector for the worst case and a build never resizes it, so pointers from
 * entries() survive a rebuild.
 */
#include "archivers/deflate64/decode_table.h"

#include <algorithm>

namespace deflate64 {
namespace {

// Length symbols 257-285. Deflate64 gives 285 the base 3 and 16 extra bits
// (lengths 3 to 65538) where Deflate has the fixed length 258.
constexpr uint16_t kLengthBase[29] = {3,  4,  5,  6,  7,  8,  9,  10, 11,  13,  15,  17,  19,  23, 27,
                                      31, 35, 43, 51, 59, 67, 83, 99, 115, 131, 163, 195, 227, 3};
constexpr uint8_t kLengthExtra[29] = {0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2,
                                      2, 3, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5, 16};
// Distance symbols 0-31; 30 and 31 reach back 32769-65536 bytes.
constexpr uint16_t kDistanceBase[32] = {1,    2,    3,    4,    5,    7,     9,     13,    17,    25,   33,
                                        49,   65,   97,   129,  193,  257,   385,   513,   769,   1025, 1537,
                                        2049, 3073, 4097, 6145, 8193, 12289, 16385, 24577, 32769, 49153};
constexpr uint8_t kDistanceExtra[32] = {0, 0, 0, 0, 1, 1, 2,  2,  3,  3,  4,  4,  5,  5,  6,  6,
                                        7, 7, 8, 8, 9, 9, 10, 10, 11, 11, 12, 12, 13, 13, 14, 14};

// What a symbol means, without its code length.
uint32_t meaning(Alphabet alphabet, unsigned symbol) {
    switch (alphabet) {
    case Alphabet::LitLen:
        if (symbol < 256)
            return entry::kLiteral | (symbol << 16);
        if (symbol == 256)
            return entry::kEndOfBlock;
        // Symbol 265 gives index 8: base 11 and one extra bit, so lengths 11 and 12.
        if (symbol <= 285)
            return (uint32_t{kLengthBase[symbol - 257]} << 16) | (uint32_t{kLengthExtra[symbol - 257]} << 5);
        return entry::kInvalid;
    case Alphabet::Distance:
        return (uint32_t{kDistanceBase[symbol]} << 16) | (uint32_t{kDistanceExtra[symbol]} << 5);
    case Alphabet::CodeLength:
        return symbol << 16;
    }
    return entry::kInvalid;
}

unsigned maxSymbols(Alphabet alphabet) {
    switch (alphabet) {
    case Alphabet::LitLen:
        return kLitLenSymbols;
    case Alphabet::Distance:
        return kDistanceSymbols;
    case Alphabet::CodeLength:
        return kCodeLengthSymbols;
    }
    return 0;
}

// Canonical codes are numbered from their first bit as the highest, but the stream is read lowest
// bit first, so the table index is the code reversed: 110 (6) becomes 011 (3).
uint32_t reverseBits(uint32_t code, unsigned length) {
    uint32_t r = 0;
    for (unsigned i = 0; i < length; ++i, code >>= 1)
        r = (r << 1) | (code & 1);
    return r;
}

} // namespace

// With 10 root bits, 288 symbols need at most 1024 + 288 * 32 = 10240 entries, so each subtable
// offset fits the 16-bit value field.
DecodeTable::DecodeTable(Alphabet alphabet, unsigned rootBits)
    : alphabet_(alphabet), rootBits_(rootBits),
      // Every code longer than the root can open a second-level table of its own.
      entries_((size_t{1} << rootBits) + (rootBits < kMaxCodeLength
                                              ? size_t{maxSymbols(alphabet)} << (kMaxCodeLength - rootBits)
                                              : 0),
               entry::kInvalid) {}

// count must not exceed the alphabet's symbol count, because meaning() indexes the distance arrays
// without a check.
bool DecodeTable::build(const uint8_t *lengths, unsigned count) {
    unsigned perLength[kMaxCodeLength + 1] = {};
    unsigned maxLength = 0;
    for (unsigned i = 0; i < count; ++i) {
        if (lengths[i] > kMaxCodeLength)
            return false;
        ++perLength[lengths[i]];
        maxLength = std::max<unsigned>(maxLength, lengths[i]);
    }
    // Clearing the root is enough: it drops the old subtable pointers, and each subtable is
    // cleared when it is opened.
    const size_t rootSize = size_t{1} << rootBits_;
    std::fill(entries_.begin(), entries_.begin() + rootSize, entry::kInvalid);
    if (maxLength == 0)
        // No symbols at all: valid for distances (a block of literals only).
        return alphabet_ == Alphabet::Distance;
    // left is the number of codes still free at each length. Lengths 1, 2, 2 take it from 1 to 1
    // to 0, a complete code; three codes of length 1 take it to -1.
    int left = 1;
    for (unsigned len = 1; len <= kMaxCodeLength; ++len) {
        left = (left << 1) - static_cast<int>(perLength[len]);
        if (left < 0)
            return false; // over-subscribed
    }
    if (left > 0 && (alphabet_ == Alphabet::CodeLength || maxLength != 1))
        return false; // incomplete; only a lone one-bit code may leave room

    // The canonical first code of each length.
    perLength[0] = 0;
    uint32_t nextCode[kMaxCodeLength + 1] = {};
    uint32_t code = 0;
    for (unsigned len = 1; len <= kMaxCodeLength; ++len) {
        // Counts of 1, 1 and 2 for lengths 1 to 3 give the first codes 0, 10 and 110. Unused
        // symbols must not count here, hence the zeroed perLength[0].
        code = (code + perLength[len - 1]) << 1;
        nextCode[len] = code;
    }

    const unsigned root = rootBits_;
    // Every subtable has the width that the longest code needs, even if its own codes are shorter.
    const unsigned subBits = maxLength > root ? maxLength - root : 0;
    size_t nextSubtable = rootSize;
    for (unsigned sym = 0; sym < count; ++sym) {
        const unsigned len = lengths[sym];
        if (len == 0)
            continue;
        const uint32_t reversed = reverseBits(nextCode[len]++, len);
        const uint32_t e = meaning(alphabet_, sym) | len;
        if (len <= root) {
            // The index bits above the code belong to whatever follows it, so every combination of
            // them gets the entry: with 10 root bits, a 3-bit code fills 128 slots.
            for (size_t i = reversed; i < rootSize; i += size_t{1} << len)
                entries_[i] = e;
            continue;
        }
        // No shorter code can occupy this slot, since the lengths passed the prefix check; it is
        // either invalid or already a subtable pointer.
        const uint32_t prefix = reversed & static_cast<uint32_t>(rootSize - 1);
        uint32_t &slot = entries_[prefix];
        if (!(slot & entry::kSubtable)) {
            // Unfilled entries of the subtable stay invalid (incomplete codes).
            std::fill_n(entries_.begin() + nextSubtable, size_t{1} << subBits, entry::kInvalid);
            slot = entry::kSubtable | (static_cast<uint32_t>(nextSubtable) << 16) | (subBits << 5);
            nextSubtable += size_t{1} << subBits;
        }
        const size_t base = entry::value(slot);
        // The index here is the code without its root bits, though the entry keeps the full
        // length. With root 10 and subBits 5, a 12-bit code fills every fourth slot, eight in all.
        for (size_t i = reversed >> root; i < (size_t{1} << subBits); i += size_t{1} << (len - root))
            entries_[base + i] = e;
    }
    return true;
}

} // namespace deflate64
