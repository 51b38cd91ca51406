#include "archivers/cab32/cab_directory.h"

#include <algorithm>
#include <cstring>

#include "archivers/core/little_endian.h"

namespace archcore::cab {
namespace {

constexpr size_t kFixedHeader = 36;
constexpr size_t kMaxName = 256;

// Skips a NUL-terminated string of at most kMaxName bytes inside buf.
bool skipString(const std::vector<uint8_t> &buf, size_t &pos) {
    const size_t end = std::min(buf.size(), pos + kMaxName + 1);
    for (size_t i = pos; i < end; ++i) {
        if (buf[i] == 0) {
            pos = i + 1;
            return true;
        }
    }
    return false;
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

    // Everything up to the data blocks sits before the first CFDATA; read the
    // header area once (it is small) and parse from memory.
    const uint64_t areaEnd =
        std::min<uint64_t>(cab.totalSize, uint64_t(filesOffset) + fileCount * (16 + kMaxName + 1));
    std::vector<uint8_t> area(static_cast<size_t>(areaEnd));
    const size_t areaGot = file.readAt(offset, area.data(), area.size());
    area.resize(areaGot);

    size_t pos = kFixedHeader;
    size_t folderReserve = 0;
    if (cab.flags & kFlagReservePresent) {
        if (area.size() < pos + 4)
            return ReadStatus::Truncated;
        const uint16_t headerReserve = le16(area.data() + pos);
        folderReserve = area[pos + 2];
        cab.dataReserve = area[pos + 3];
        pos += 4 + headerReserve;
    }
    if (cab.flags & kFlagPrevCabinet)
        for (int i = 0; i < 2; ++i)
            if (!skipString(area, pos))
                return area.size() < areaEnd ? ReadStatus::Truncated : ReadStatus::NotCabinet;
    if (cab.flags & kFlagNextCabinet)
        for (int i = 0; i < 2; ++i)
            if (!skipString(area, pos))
                return area.size() < areaEnd ? ReadStatus::Truncated : ReadStatus::NotCabinet;

    for (uint16_t i = 0; i < folderCount; ++i) {
        if (area.size() < pos + 8)
            return area.size() < areaEnd ? ReadStatus::Truncated : ReadStatus::NotCabinet;
        Folder f;
        f.dataOffset = le32(area.data() + pos);
        f.dataBlocks = le16(area.data() + pos + 4);
        f.compression = le16(area.data() + pos + 6) & 0x0F;
        if (f.dataOffset >= cab.totalSize && f.dataBlocks != 0)
            return ReadStatus::NotCabinet;
        cab.folders.push_back(f);
        pos += 8 + folderReserve;
    }
    if (pos > filesOffset)
        return ReadStatus::NotCabinet;

    pos = filesOffset;
    for (uint16_t i = 0; i < fileCount; ++i) {
        if (area.size() < pos + 16)
            return area.size() < areaEnd ? ReadStatus::Truncated : ReadStatus::NotCabinet;
        File f;
        f.size = le32(area.data() + pos);
        f.folderOffset = le32(area.data() + pos + 4);
        f.folder = le16(area.data() + pos + 8);
        f.dosDateTime =
            (static_cast<uint32_t>(le16(area.data() + pos + 10)) << 16) | le16(area.data() + pos + 12);
        f.attributes = le16(area.data() + pos + 14);
        pos += 16;
        const size_t nameStart = pos;
        if (!skipString(area, pos))
            return area.size() < areaEnd ? ReadStatus::Truncated : ReadStatus::NotCabinet;
        f.rawName.assign(reinterpret_cast<const char *>(area.data() + nameStart), pos - nameStart - 1);
        if (f.rawName.empty() || (!f.continued() && f.folder >= folderCount))
            return ReadStatus::NotCabinet;
        cab.files.push_back(std::move(f));
    }
    cab.recordsEnd = pos;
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
