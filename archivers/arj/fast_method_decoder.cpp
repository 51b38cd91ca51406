/*
 * Decodes method 4 data, a mix of plain bytes and back-references, into a sliding window that is
 * flushed to the sink. The inner loop works on a local copy of the bit state and fills the window
 * up to the chunk's end or the entry's end; the outer loop then stores the state and cursor back,
 * flushes and checks the input. Truncation is judged from the bit reader, since decoding can run
 * on past the end of the data.
 */
#include "archivers/arj/fast_method_decoder.h"

#include <algorithm>

#include "archivers/arj/bit_reader.h"

namespace arj {
namespace {

// The largest distance the position numbers can express: 512 * 15 + 8191 + 1.
constexpr size_t kHistory = 15872;
constexpr unsigned kMinMatch = 3;

#define ARJ_UNLIKELY(x) __builtin_expect(!!(x), 0)

// Leading ones, up to `most`; the zero that ends them is consumed unless the
// maximum was reached.
inline unsigned leadingOnes(BitReader::State &s, unsigned most) {
    // Inverting turns leading ones into leading zeros to count. The | 1 keeps the argument
    // nonzero, because __builtin_clzll is undefined for 0.
    const unsigned ones = std::min<unsigned>(static_cast<unsigned>(__builtin_clzll(~s.bits | 1)), most);
    BitReader::drop(s, ones < most ? ones + 1 : ones);
    return ones;
}

} // namespace

DecodeStatus decodeFastMethod(ByteSource &source, uint64_t offset, uint64_t compressedSize,
                              uint64_t originalSize, const ChunkSink &sink) {
    BitReader bits(source, offset, compressedSize);
    LzWindow window(kHistory, originalSize);
    uint64_t produced = 0;
    while (produced < originalSize) {
        uint8_t *const start = window.cursor();
        uint8_t *const lowest = window.begin();
        const uint64_t remaining = originalSize - produced;
        uint8_t *const limit = start + std::min<uint64_t>(remaining, window.chunkEnd() - start);
        uint8_t *out = start;
        BitReader::State s = bits.state();
        DecodeStatus status = DecodeStatus::Ok;
        while (out < limit) {
            // At most 8 + 7 bits of length and 4 + 13 of position: 32 bits.
            if (ARJ_UNLIKELY(!BitReader::refillFast(s))) {
                bits.state() = s;
                bits.refillSlow();
                s = bits.state();
            }
            const unsigned w = leadingOnes(s, 7);
            // Each prefix length w covers its own range of 2^w values: w = 0 gives 0, w = 1 gives
            // 1..2, w = 2 gives 3..6 and w = 7 gives 127..254.
            const uint32_t value = (1u << w) - 1 + BitReader::take(s, w);
            if (value == 0) {
                *out++ = static_cast<uint8_t>(BitReader::take(s, 8));
                continue;
            }
            // Value 1 is the shortest match, 3 bytes, and value 254 the longest, 256.
            const size_t length = value + kMinMatch - 1;
            const unsigned k = leadingOnes(s, 4);
            // With k = 0, nine bits give 1..512; with k = 1, ten bits give 513..1536; with k = 4,
            // thirteen bits give 7681..15872, which is kHistory.
            const size_t distance = 512u * ((1u << k) - 1) + BitReader::take(s, 9 + k) + 1;
            if (ARJ_UNLIKELY(distance > static_cast<size_t>(out - lowest))) {
                status = DecodeStatus::BadDistance;
                break;
            }
            // Tested against the entry's end and not against limit: a match may cross the chunk's
            // end into the slack, by at most 255 bytes plus 15 of copy overshoot.
            if (ARJ_UNLIKELY(length > remaining - static_cast<uint64_t>(out - start))) {
                status = DecodeStatus::Overflow;
                break;
            }
            out = LzWindow::copyMatch(out, distance, length);
        }
        bits.state() = s;
        produced += static_cast<uint64_t>(out - start);
        window.setCursor(out);
        // Bits read past the end can look like a bad match, so an overrun is reported as the real
        // cause.
        if (status != DecodeStatus::Ok)
            return bits.overrun() ? DecodeStatus::Truncated : status;
        if (!window.flush(sink))
            return DecodeStatus::Stopped;
        // Gives up here so that a large stored size cannot keep the loop running on input that has
        // ended.
        if (bits.paddingExhausted())
            return DecodeStatus::Truncated;
    }
    if (bits.overrun() || bits.readFailed())
        return DecodeStatus::Truncated;
    return DecodeStatus::Ok;
}

} // namespace arj
