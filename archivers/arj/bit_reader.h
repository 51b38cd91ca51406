// MSB-first bit input over one entry's compressed bytes, with a 64-bit bit
// buffer. Past the last byte it supplies zero bits, as ARJ's own decoder
// does, and counts them, so that a decoder can tell a stream that consumed
// more bits than it has (truncated or damaged) from a valid one.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>

#include "archivers/arj/byte_source.h"

namespace arj {

class BitReader {
  public:
    static constexpr size_t kBufferSize = 64 * 1024;

    // Reads `length` bytes of source starting at `offset`.
    BitReader(ByteSource &source, uint64_t offset, uint64_t length);
    BitReader(const BitReader &) = delete;
    BitReader &operator=(const BitReader &) = delete;

    // The hot state, copied into locals by the decoders' inner loops so that
    // stores into the output cannot force it back to memory.
    struct State {
        uint64_t bits;  // next bit in the most significant position
        unsigned count; // valid bits in `bits`
        const uint8_t *next;
        const uint8_t *end;
    };
    State &state() { return s_; }

    // After refill() at least 56 bits are available.
    inline static bool refillFast(State &s) {
        if (s.end - s.next >= 8) {
            uint64_t word;
            std::memcpy(&word, s.next, 8);
            word = __builtin_bswap64(word);
            s.bits |= word >> s.count;
            s.next += (63 - s.count) >> 3;
            s.count |= 56;
            return true;
        }
        return false;
    }
    void refill() {
        if (!refillFast(s_))
            refillSlow();
    }

    // n in 0..32; needs count >= n (call refill first).
    static inline uint32_t peek(const State &s, unsigned n) {
        return n == 0 ? 0 : static_cast<uint32_t>(s.bits >> (64 - n));
    }
    static inline void drop(State &s, unsigned n) {
        s.bits <<= n;
        s.count -= n;
    }
    static inline uint32_t take(State &s, unsigned n) {
        const uint32_t v = peek(s, n);
        drop(s, n);
        return v;
    }

    // Convenience for the cold paths: n in 0..32.
    uint32_t get(unsigned n) {
        if (n > 24) {
            const uint32_t high = get(n - 16);
            return (high << 16) | get(16);
        }
        if (s_.count < n)
            refill();
        return take(s_, n);
    }

    // The slow refill: reloads the buffer from the source and pads with zeros.
    void refillSlow();

    // Bits consumed so far, including zero padding that was consumed.
    uint64_t consumedBits() const;
    // True once the decoder has consumed bits past the end of the data.
    bool overrun() const { return consumedBits() > length_ * 8; }
    // True when the padding fed so far proves an overrun (cheap to poll).
    bool paddingExhausted() const { return zeroBytes_ > 16; }
    // The source delivered fewer bytes than the header promised.
    bool readFailed() const { return readFailed_; }

  private:
    ByteSource &source_;
    uint64_t fetchOffset_; // next source offset to read
    uint64_t unfetched_;   // bytes of the entry not yet read into the buffer
    uint64_t length_;
    uint64_t advancedBase_ = 0; // bytes passed in earlier buffer fills
    uint64_t zeroBytes_ = 0;
    bool readFailed_ = false;
    size_t capacity_;
    std::unique_ptr<uint8_t[]> buffer_;
    State s_{};
};

} // namespace arj
