/*
 * Wraps the archive's source so that reads inside one entry's data come back ungarbled, while
 * bytes outside that range pass through unchanged.
 */
#include "archivers/arj/garbled_source.h"

#include <algorithm>

namespace arj {

bool standardGarble(const MainHeader &main) {
    return main.encryptionVersion <= 1;
}

GarbledSource::GarbledSource(ByteSource &archive, const LocalHeader &entry, std::string_view password)
    : archive_(archive), begin_(entry.dataOffset), end_(entry.dataOffset + entry.compressedSize),
      modifier_(entry.garbleModifier), password_(password) {}

size_t GarbledSource::readAt(uint64_t offset, uint8_t *buffer, size_t n) {
    const size_t count = archive_.readAt(offset, buffer, n);
    const uint64_t from = std::max(offset, begin_);
    const uint64_t to = std::min(offset + count, end_);
    for (uint64_t at = from; at < to; ++at) {
        // The key index counts from the entry's start, not the read's, so reads may come in any
        // order or size: with a 3-byte password, data byte 4 uses key byte 1.
        const auto key = static_cast<uint8_t>(password_[(at - begin_) % password_.size()]);
        buffer[at - offset] ^= static_cast<uint8_t>(modifier_ + key);
    }
    return count;
}

} // namespace arj
