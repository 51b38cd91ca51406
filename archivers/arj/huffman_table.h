// Canonical Huffman decoding table for code lengths of 1..16 bits: a root
// table indexed by the next `rootBits` bits, and 16 - rootBits bit second
// level tables for the longer codes.
#pragma once

#include <cstdint>
#include <vector>

#include "archivers/arj/bit_reader.h"

namespace arj {

class HuffmanTable {
  public:
    static constexpr unsigned kMaxCodeLength = 16;

    // maxSymbols: the alphabet size this table will hold at most.
    HuffmanTable(unsigned maxSymbols, unsigned rootBits);

    // Builds from code lengths (0 = symbol unused). False, and the table
    // unusable, unless the lengths form a complete prefix code.
    bool build(const uint8_t *lengths, unsigned count);
    // A code of one symbol that decodes without consuming a bit.
    void setSingle(uint16_t symbol);

    // A copy of the lookup state for hot loops: held in registers, it is not
    // reloaded after every byte the decoder stores.
    struct View {
        const uint32_t *entries;
        unsigned rootBits;

        // Needs at least 16 bits in the state.
        inline uint32_t decode(BitReader::State &s) const {
            uint32_t e = entries[BitReader::peek(s, rootBits)];
            if (e & kSubtable) {
                const uint32_t low =
                    BitReader::peek(s, kMaxCodeLength) & ((1u << (kMaxCodeLength - rootBits)) - 1);
                e = entries[(e & ~kSubtable) + low];
            }
            BitReader::drop(s, e >> 16);
            return e & 0xFFFF;
        }
    };
    View view() const { return View{entries_.data(), rootBits_}; }

    // Needs at least 16 bits in the state.
    inline uint32_t decode(BitReader::State &s) const { return view().decode(s); }

  private:
    static constexpr uint32_t kSubtable = 0x80000000u;
    unsigned rootBits_;
    std::vector<uint32_t> entries_; // symbol | length << 16, or offset | kSubtable
};

} // namespace arj
