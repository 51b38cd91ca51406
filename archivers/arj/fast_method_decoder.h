// ARJ method 4: LZ77 with unary-prefixed lengths and positions, no Huffman.
#pragma once

#include <cstdint>

#include "archivers/arj/byte_source.h"
#include "archivers/arj/decode_status.h"
#include "archivers/arj/lz_window.h"

namespace arj {

DecodeStatus decodeFastMethod(ByteSource &source, uint64_t offset, uint64_t compressedSize,
                              uint64_t originalSize, const ChunkSink &sink);

} // namespace arj
