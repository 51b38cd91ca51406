#include "archivers/tar32/tar_volume.h"

#include <cstring>

namespace tar32 {
namespace {

constexpr uint64_t kBlock = 512;
// GNU tar writes records of 20 blocks unless told otherwise; a volume ends
// at the end of a record.
constexpr uint64_t kRecord = 20 * kBlock;
// Headers read before the member's own one (long names, pax, a label), and
// how many bytes they may take where an entry is looked at again.
constexpr int kMaxPrefixHeaders = 8;
constexpr uint64_t kPrefixSlack = 64 * 1024;

struct RawHeader {
    uint64_t offset = 0;
    char type = 0;
    uint64_t size = 0;
    bool gnu = false; // "ustar  \0": GNU tar's own format
};

// A header's size field: octal digits, or base-256 with the high bit set.
std::optional<uint64_t> sizeField(const unsigned char *f) {
    uint64_t v = 0;
    if (f[0] & 0x80) {
        for (int i = 1; i < 12; ++i) {
            if (v >> 56)
                return std::nullopt;
            v = (v << 8) | f[i];
        }
        return v;
    }
    int i = 0;
    while (i < 12 && f[i] == ' ')
        ++i;
    for (; i < 12 && f[i] >= '0' && f[i] <= '7'; ++i)
        v = (v << 3) | static_cast<uint64_t>(f[i] - '0');
    return v;
}

bool checksumMatches(const unsigned char *h) {
    const std::optional<uint64_t> stored = sizeField(h + 148);
    uint64_t sum = 0;
    for (size_t i = 0; i < kBlock; ++i)
        sum += (i >= 148 && i < 156) ? ' ' : h[i];
    return stored && *stored == sum;
}

// The member's own header, past the long-name, pax and volume-label headers
// that may come before it.
std::optional<RawHeader> memberHeaderAt(const archcore::InputFile &file, uint64_t offset) {
    unsigned char h[kBlock];
    for (int n = 0; n < kMaxPrefixHeaders; ++n) {
        if (file.readAt(offset, h, kBlock) != kBlock || !checksumMatches(h))
            return std::nullopt;
        const std::optional<uint64_t> size = sizeField(h + 124);
        if (!size)
            return std::nullopt;
        const char type = static_cast<char>(h[156]);
        if (type == 'L' || type == 'K' || type == 'x' || type == 'g' || type == 'V') {
            offset += kBlock + (*size + kBlock - 1) / kBlock * kBlock;
            continue;
        }
        return RawHeader{offset, type, *size, std::memcmp(h + 257, "ustar  \0", 8) == 0};
    }
    return std::nullopt;
}

} // namespace

std::optional<std::string> volumePartOf(const archcore::InputFile &file, uint64_t offset, uint64_t size,
                                        bool first) {
    // Most entries end well before the end of the file: no header is read
    // again for them.
    if (!first && offset + kBlock + size + kPrefixSlack < file.size())
        return std::nullopt;
    const std::optional<RawHeader> h = memberHeaderAt(file, offset);
    if (!h)
        return std::nullopt;
    if (first && h->type == 'M')
        return "the rest of a file from the previous volume: this is a part of a multi-volume archive";
    const uint64_t dataEnd = h->offset + kBlock + h->size;
    if (h->gnu && dataEnd > file.size() && file.size() % kRecord == 0)
        return "the file goes on in the next volume: this is a part of a multi-volume archive";
    return std::nullopt;
}

} // namespace tar32
