/*
 * Refills the bit buffer when the inline fast path lacks eight buffered bytes, and keeps the
 * counts from which an overrun is told.
 */
#include "archivers/arj/bit_reader.h"

#include <algorithm>

namespace arj {

// Reads nothing: next equals end, so the first refill() takes the slow path and fetches. The 8
// spare bytes keep room beside a tail of up to 7.
BitReader::BitReader(ByteSource &source, uint64_t offset, uint64_t length)
    : source_(source), fetchOffset_(offset), unfetched_(length), length_(length),
      capacity_(static_cast<size_t>(std::min<uint64_t>(kBufferSize, length + 8))),
      buffer_(new uint8_t[capacity_]) {
    s_.bits = 0;
    s_.count = 0;
    s_.next = buffer_.get();
    s_.end = buffer_.get();
}

void BitReader::refillSlow() {
    if (s_.end - s_.next < 8 && unfetched_ > 0) {
        // Keep the unread tail and top the buffer up from the source.
        const size_t tail = static_cast<size_t>(s_.end - s_.next);
        advancedBase_ += static_cast<uint64_t>(s_.next - buffer_.get());
        std::memmove(buffer_.get(), s_.next, tail);
        const size_t want = static_cast<size_t>(std::min<uint64_t>(unfetched_, capacity_ - tail));
        const size_t got = source_.readAt(fetchOffset_, buffer_.get() + tail, want);
        if (got < want) {
            readFailed_ = true;
            unfetched_ = 0; // the rest reads as zeros and ends in an overrun
        } else {
            unfetched_ -= got;
        }
        fetchOffset_ += got;
        s_.next = buffer_.get();
        s_.end = buffer_.get() + tail + got;
        if (refillFast(s_))
            return;
    }
    while (s_.count <= 56) {
        uint64_t byte = 0;
        if (s_.next < s_.end)
            byte = *s_.next++;
        else
            ++zeroBytes_;
        // Each byte goes right below the valid bits: with count 10 it is shifted by 46. Bits left
        // there by refillFast() are the same byte's, so the OR changes nothing.
        s_.bits |= byte << (56 - s_.count);
        s_.count += 8;
    }
}

uint64_t BitReader::consumedBits() const {
    const uint64_t advanced = advancedBase_ + static_cast<uint64_t>(s_.next - buffer_.get()) + zeroBytes_;
    // Bytes loaded less bits still waiting: 7 bytes with count 51 make 5 bits consumed.
    return advanced * 8 - s_.count;
}

} // namespace arj
