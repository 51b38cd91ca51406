// Output of the LZ77 decoders: a flat buffer holding the history the
// back-references may reach plus one large chunk of new output. Matches are
// copied without any wrap-around test; when the chunk is full it is handed
// to the sink and the history slides to the front.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>

namespace arj {

// Receives decoded data; returns false to stop decoding.
using ChunkSink = std::function<bool(const uint8_t *data, size_t size)>;

class LzWindow {
  public:
    static constexpr size_t kChunk = 1 << 20;
    static constexpr size_t kSlack = 512; // a match may run this far past the chunk

    // expectedOutput bounds the chunk, so that small entries take little memory.
    LzWindow(size_t history, uint64_t expectedOutput);
    LzWindow(const LzWindow &) = delete;
    LzWindow &operator=(const LzWindow &) = delete;

    uint8_t *begin() { return buffer_.get(); }
    // Where the next byte goes, and the end of the room for this chunk.
    uint8_t *cursor() { return buffer_.get() + pos_; }
    uint8_t *chunkEnd() { return buffer_.get() + history_ + chunk_; }
    void setCursor(uint8_t *p) { pos_ = static_cast<size_t>(p - buffer_.get()); }

    // Hands the bytes written since the last flush to the sink and slides.
    bool flush(const ChunkSink &sink);

    // Copies a match of `length` bytes from `distance` back; may write up to
    // 15 bytes past the end, which later output overwrites.
    static inline uint8_t *copyMatch(uint8_t *out, size_t distance, size_t length) {
        const uint8_t *from = out - distance;
        if (distance >= 16) {
            uint8_t *const stop = out + length;
            do {
                std::memcpy(out, from, 16);
                out += 16;
                from += 16;
            } while (out < stop);
            return stop;
        }
        if (distance >= 8) {
            uint8_t *const stop = out + length;
            do {
                std::memcpy(out, from, 8);
                out += 8;
                from += 8;
            } while (out < stop);
            return stop;
        }
        if (distance == 1) {
            std::memset(out, *from, length);
            return out + length;
        }
        for (size_t i = 0; i < length; ++i)
            out[i] = from[i];
        return out + length;
    }

  private:
    size_t history_;
    size_t chunk_;
    size_t pos_ = 0;
    size_t flushed_ = 0;
    std::unique_ptr<uint8_t[]> buffer_;
};

} // namespace arj
