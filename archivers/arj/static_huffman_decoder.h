// LZ77 with static Huffman blocks: ARJ methods 1 to 3, and the same scheme
// that LZH's -lh4- to -lh7- use with other dictionary and position-code sizes.
#pragma once

#include <cstdint>

#include "archivers/arj/byte_source.h"
#include "archivers/arj/decode_status.h"
#include "archivers/arj/lz_window.h"

namespace arj {

struct StaticHuffmanParams {
    uint32_t dictionarySize; // the farthest a match may reach back
    unsigned positionCodes;  // size of the position-slot alphabet (NP)
    unsigned positionBits;   // bits of the position table's count field
};

// ARJ methods 1, 2 and 3: a 26,624-byte dictionary and 17 position slots.
inline constexpr StaticHuffmanParams kArjParams{26624, 17, 5};
// LZH: -lh5- {8192, 14, 4}, -lh6- {32768, 16, 5}, -lh7- {65536, 17, 5}.

// Decodes `compressedSize` bytes at `offset` into exactly `originalSize`
// bytes handed to `sink` in large chunks.
DecodeStatus decodeStaticHuffman(const StaticHuffmanParams &params, ByteSource &source, uint64_t offset,
                                 uint64_t compressedSize, uint64_t originalSize, const ChunkSink &sink);

} // namespace arj
