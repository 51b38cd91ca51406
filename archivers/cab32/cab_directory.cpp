#include "archivers/cab32/cab_directory.h"

#include <algorithm>
#include <cstring>

#include "archivers/core/little_endian.h"

namespace archcore::cab {
namespace {

constexpr size_t kFixedHeader = 36;
constexpr size_t kMaxName = 256;

// The header area of a cabinet (everything before its data blocks), read in
// pieces as the parse moves forward: a cabinet of many files holds a
// megabyte of records or more, most of them needed only once.
class Area {
  public:
    Area(const InputFile &file, uint64_t offset, uint64_t end) : file_(file), offset_(offset), end_(end) {}

    // Makes up to n bytes at pos present (fewer where the area or the file
    // ends) and says how many are.
    size_t available(size_t pos, size_t n) {
        const uint64_t want = std::min<uint64_t>(n, pos < end_ ? end_ - pos : 0);
        if (want == 0)
            return 0;
        if (pos < start_ || pos + want > start_ + size_) {
            const size_t size = static_cast<size_t>(std::min<uint64_t>(std::max(want, kPiece), end_ - pos));
            buffer_.resize(std::max(buffer_.size(), size));
            start_ = pos;
            size_ = file_.readAt(offset_ + pos, buffer_.data(), size);
        }
        return static_cast<size_t>(std::min<uint64_t>(want, start_ + size_ - pos));
    }
    bool has(size_t pos, size_t n) { return available(pos, n) == n; }
    // The bytes at pos, made present by the last call.
    const uint8_t *at(size_t pos) const { return buffer_.data() + (pos - start_); }

  private:
    static constexpr uint64_t kPiece = 64 << 10;

    const InputFile &file_;
    uint64_t offset_, end_;
    std::vector<uint8_t> buffer_;
    size_t start_ = 0, size_ = 0; // the area's bytes in buffer_
};

// Skips a NUL-terminated string of at most kMaxName bytes inside area.
bool skipString(Area &area, size_t &pos) {
    const size_t n = area.available(pos, kMaxName + 1);
    if (n == 0)
        return false;
    const uint8_t *bytes = area.at(pos);
    const void *nul = std::memchr(bytes, 0, n);
    if (!nul)
        return false;
    pos += static_cast<size_t>(static_cast<const uint8_t *>(nul) - bytes) + 1;
    return true;
}

} // namespace

ReadStatus readCabinet(const InputFile &file, uint64_t offset, Cabinet &out) {
    uint8_t h[kFixedHeader];
    const size_t got = file.readAt(offset, h, sizeof h);
    if (got < 4 || std::memcmp(h, "MSCF", 4) != 0)
        return ReadStatus::NotCabinet;
    if (got < sizeof h)
        return ReadStatus::Truncated;
    Cabinet cab;
    cab.offset = offset;
    cab.totalSize = le32(h + 8);
    const uint32_t filesOffset = le32(h + 16);
    const uint16_t folderCount = le16(h + 26);
    const uint16_t fileCount = le16(h + 28);
    cab.flags = le16(h + 30);
    if (le32(h + 4) != 0 || h[25] != 1 || h[24] != 3 || folderCount == 0 || fileCount == 0 ||
        cab.totalSize < kFixedHeader || filesOffset < kFixedHeader || filesOffset >= cab.totalSize)
        return ReadStatus::NotCabinet;

    // Everything up to the data blocks sits before the first CFDATA. A
    // record that does not fit in what the file holds of that area is cut
    // off; one that does not fit in the area itself is no record.
    const uint64_t areaEnd =
        std::min<uint64_t>(cab.totalSize, uint64_t(filesOffset) + fileCount * (16 + kMaxName + 1));
    Area area(file, offset, areaEnd);
    const ReadStatus cut = file.size() - offset < areaEnd ? ReadStatus::Truncated : ReadStatus::NotCabinet;

    size_t pos = kFixedHeader;
    size_t folderReserve = 0;
    if (cab.flags & kFlagReservePresent) {
        if (!area.has(pos, 4))
            return ReadStatus::Truncated;
        const uint8_t *r = area.at(pos);
        const uint16_t headerReserve = le16(r);
        folderReserve = r[2];
        cab.dataReserve = r[3];
        pos += 4 + headerReserve;
    }
    if (cab.flags & kFlagPrevCabinet)
        for (int i = 0; i < 2; ++i)
            if (!skipString(area, pos))
                return cut;
    if (cab.flags & kFlagNextCabinet)
        for (int i = 0; i < 2; ++i)
            if (!skipString(area, pos))
                return cut;

    for (uint16_t i = 0; i < folderCount; ++i) {
        if (!area.has(pos, 8))
            return cut;
        const uint8_t *r = area.at(pos);
        Folder f;
        f.dataOffset = le32(r);
        f.dataBlocks = le16(r + 4);
        f.compression = le16(r + 6) & 0x0F;
        if (f.dataOffset >= cab.totalSize && f.dataBlocks != 0)
            return ReadStatus::NotCabinet;
        cab.folders.push_back(f);
        pos += 8 + folderReserve;
    }
    if (pos > filesOffset)
        return ReadStatus::NotCabinet;

    pos = filesOffset;
    cab.files.reserve(fileCount);
    for (uint16_t i = 0; i < fileCount; ++i) {
        if (!area.has(pos, 16))
            return cut;
        const uint8_t *r = area.at(pos);
        File f;
        f.size = le32(r);
        f.folderOffset = le32(r + 4);
        f.folder = le16(r + 8);
        f.dosDateTime = (static_cast<uint32_t>(le16(r + 10)) << 16) | le16(r + 12);
        f.attributes = le16(r + 14);
        pos += 16;
        const size_t nameStart = pos;
        if (!skipString(area, pos))
            return cut;
        f.nameAt = static_cast<uint32_t>(cab.names.size());
        f.nameLength = static_cast<uint16_t>(pos - nameStart - 1);
        if (f.nameLength == 0 || (!f.continued() && f.folder >= folderCount))
            return ReadStatus::NotCabinet;
        cab.names.append(reinterpret_cast<const char *>(area.at(nameStart)), f.nameLength);
        cab.files.push_back(f);
    }
    cab.recordsEnd = pos;
    cab.names.shrink_to_fit();
    out = std::move(cab);
    return ReadStatus::Ok;
}

std::optional<uint64_t> locateCabinet(const InputFile &file, uint64_t scanLimit) {
    Cabinet cab;
    if (readCabinet(file, 0, cab) != ReadStatus::NotCabinet)
        return 0;
    uint8_t magic[2] = {};
    if (file.readAt(0, magic, 2) != 2 || magic[0] != 'M' || magic[1] != 'Z')
        return std::nullopt;
    const size_t window = static_cast<size_t>(std::min<uint64_t>(file.size(), scanLimit + kFixedHeader));
    std::vector<uint8_t> buf(window);
    const size_t got = file.readAt(0, buf.data(), buf.size());
    for (size_t p = 2; p < scanLimit && p + kFixedHeader <= got; ++p) {
        if (buf[p] != 'M' || std::memcmp(buf.data() + p, "MSCF", 4) != 0)
            continue;
        if (readCabinet(file, p, cab) == ReadStatus::Ok && cab.offset + cab.totalSize <= file.size())
            return p;
    }
    return std::nullopt;
}

} // namespace archcore::cab
