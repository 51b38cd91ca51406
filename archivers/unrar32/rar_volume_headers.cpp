#include "archivers/unrar32/rar_volume_headers.h"

#include "archivers/core/little_endian.h"

#include <algorithm>
#include <cstring>
#include <optional>
#include <vector>
#include <zlib.h>

namespace unrar32 {
namespace {

constexpr unsigned char kRar4[7] = {'R', 'a', 'r', '!', 0x1A, 0x07, 0x00};
constexpr unsigned char kRar5[8] = {'R', 'a', 'r', '!', 0x1A, 0x07, 0x01, 0x00};
// A damaged file could claim endless tiny blocks; the walk stops long before.
constexpr int kMostBlocks = 1 << 20;

// The file as the walk reads it: the block header whose CRC was checked last
// stays in memory, and the reads of its fields are served from there rather
// than one small read of the file each.
class HeaderReader {
  public:
    explicit HeaderReader(const archcore::InputFile &file) : file_(file) {}

    uint64_t size() const { return file_.size(); }

    size_t readAt(uint64_t offset, void *data, size_t n) const {
        if (offset >= base_ && n <= header_.size() && offset - base_ <= header_.size() - n) {
            std::memcpy(data, header_.data() + (offset - base_), n);
            return n;
        }
        return file_.readAt(offset, data, n);
    }

    // Whether the CRC32 of [at, at + length) of the file, cut to mask (RAR 4
    // keeps its low 16 bits), is stored; those bytes are kept. A header that
    // runs past the file fails.
    bool headerCrcMatches(uint64_t at, uint64_t length, uint32_t stored, uint32_t mask) {
        header_.resize(length);
        base_ = at;
        if (file_.readAt(at, header_.data(), header_.size()) < header_.size()) {
            header_.clear();
            return false;
        }
        return (crc32(0, header_.data(), static_cast<uInt>(header_.size())) & mask) == stored;
    }

  private:
    const archcore::InputFile &file_;
    uint64_t base_ = 0;
    std::vector<uint8_t> header_;
};

// RAR 4 block types and flags.
constexpr uint8_t kMainHead = 0x73, kFileHead = 0x74, kEndHead = 0x7B;
constexpr uint16_t kMainVolume = 0x0001, kMainPassword = 0x0080, kMainFirstVolume = 0x0100;
constexpr uint16_t kFileSplitBefore = 0x0001, kFileSplitAfter = 0x0002, kFileLarge = 0x0100;
constexpr uint16_t kFileDirectory = 0x00E0;
constexpr uint16_t kLongBlock = 0x8000, kEndNextVolume = 0x0001;

void walkRar4(HeaderReader &file, RarVolumeInfo &info) {
    uint64_t pos = sizeof kRar4;
    bool firstFile = true, sawEnd = false, lastSplitAfter = false, firstSplitBefore = false;
    uint8_t newestWriter = 0; // the highest version a file header needs to be unpacked (29: RAR 3)
    for (int n = 0; n < kMostBlocks; ++n) {
        uint8_t h[11] = {};
        if (file.readAt(pos, h, 7) < 7)
            break;
        const uint8_t type = h[2];
        const uint16_t flags = archcore::le16(h + 3);
        const uint16_t size = archcore::le16(h + 5);
        if (size < 7)
            break;
        if (!file.headerCrcMatches(pos + 2, size - 2u, archcore::le16(h), 0xFFFF)) {
            info.damagedHeader = true;
            break;
        }
        uint64_t data = 0;
        if (type == kFileHead || (flags & kLongBlock)) {
            if (file.readAt(pos + 7, h + 7, 4) < 4)
                break;
            data = archcore::le32(h + 7);
        }
        if (type == kMainHead) {
            info.volume = flags & kMainVolume;
            info.headersEncrypted = flags & kMainPassword;
            if (info.volume && !(flags & kMainFirstVolume))
                info.laterVolume = true; // refined by the first file's header below
            if (info.headersEncrypted)
                return;
        } else if (type == kFileHead) {
            if (flags & kFileLarge) {
                uint8_t high[4];
                if (file.readAt(pos + 32, high, 4) < 4)
                    break;
                data |= static_cast<uint64_t>(archcore::le32(high)) << 32;
            }
            if (firstFile)
                firstSplitBefore = flags & kFileSplitBefore;
            firstFile = false;
            lastSplitAfter = flags & kFileSplitAfter;
            uint8_t version = 0;
            if (file.readAt(pos + 24, &version, 1) == 1)
                newestWriter = std::max(newestWriter, version);
            uint8_t crc[4];
            RarVolumeInfo::FilePart part;
            part.continues = flags & kFileSplitBefore;
            part.goesOn = flags & kFileSplitAfter;
            // A folder has no data; the CRC of a part that goes on covers only that part.
            part.hasCrc = (flags & kFileDirectory) != kFileDirectory && file.readAt(pos + 16, crc, 4) == 4;
            part.crc = archcore::le32(crc);
            info.parts.push_back(part);
        } else if (type == kEndHead) {
            sawEnd = true;
            info.moreFollow = flags & kEndNextVolume;
            break;
        }
        pos += size + data;
    }
    if (!sawEnd)
        info.moreFollow = info.volume && lastSplitAfter;
    // RAR 3 and later end every archive with an end block; the writers before
    // wrote none, and their blocks then end with the file.
    info.cutShort =
        !sawEnd && (newestWriter >= 29 || pos > file.size() || (pos < file.size() && file.size() - pos < 7));
    // Writers before RAR 3 set no first-volume flag: a later volume is one
    // whose first file goes on from the volume before.
    if (info.laterVolume && !firstFile && !firstSplitBefore)
        info.laterVolume = false;
}

// A RAR 5 variable-length integer at pos; its byte count in used.
std::optional<uint64_t> vint(const HeaderReader &file, uint64_t pos, size_t &used) {
    uint64_t value = 0;
    for (used = 0; used < 10; ++used) {
        uint8_t b;
        if (file.readAt(pos + used, &b, 1) < 1)
            return std::nullopt;
        value |= static_cast<uint64_t>(b & 0x7F) << (7 * used);
        if (!(b & 0x80)) {
            ++used;
            return value;
        }
    }
    return std::nullopt;
}

constexpr uint64_t kMain5 = 1, kFile5 = 2, kCrypt5 = 4, kEnd5 = 5;
constexpr uint64_t kHasExtra = 0x0001, kHasData = 0x0002;
constexpr uint64_t kArchiveVolume = 0x0001, kArchiveVolumeNumber = 0x0002, kEndNotLast = 0x0001;
constexpr uint64_t kFileSplitBefore5 = 0x0008, kFileSplitAfter5 = 0x0010;
constexpr uint64_t kFileIsFolder5 = 0x0001, kFileHasTime5 = 0x0002, kFileHasCrc5 = 0x0004;
constexpr uint64_t kEncryptionRecord = 0x01;

// Whether the extra area [at, end) of a file header holds an encryption record.
bool hasEncryptionRecord(const HeaderReader &file, uint64_t at, uint64_t end) {
    while (at < end) {
        size_t used = 0;
        const auto size = vint(file, at, used);
        if (!size || *size == 0)
            return false;
        const uint64_t next = at + used + *size;
        const auto type = vint(file, at + used, used);
        if (!type)
            return false;
        if (*type == kEncryptionRecord)
            return true;
        at = next;
    }
    return false;
}

void walkRar5(HeaderReader &file, RarVolumeInfo &info) {
    uint64_t pos = sizeof kRar5;
    bool lastSplitAfter = false, sawEnd = false;
    for (int n = 0; n < kMostBlocks; ++n) {
        size_t used = 0;
        const auto headerSize = vint(file, pos + 4, used);
        if (!headerSize || *headerSize == 0 || *headerSize > (1u << 21))
            break;
        const uint64_t start = pos + 4 + used; // the header's fields
        uint8_t stored[4];
        if (file.readAt(pos, stored, 4) < 4)
            break;
        if (!file.headerCrcMatches(pos + 4, used + *headerSize, archcore::le32(stored), 0xFFFFFFFF)) {
            info.damagedHeader = true;
            break;
        }
        uint64_t at = start;
        uint64_t extra = 0;
        const auto type = vint(file, at, used);
        if (!type)
            break;
        at += used;
        const auto flags = vint(file, at, used);
        if (!flags)
            break;
        at += used;
        if (*flags & kHasExtra) {
            const auto e = vint(file, at, used);
            if (!e || *e > *headerSize)
                break;
            extra = *e;
            at += used;
        }
        uint64_t data = 0;
        if (*flags & kHasData) {
            const auto d = vint(file, at, used);
            if (!d)
                break;
            data = *d;
            at += used;
        }
        if (*type == kCrypt5) {
            info.headersEncrypted = true;
            return;
        }
        const auto specific = vint(file, at, used); // archive, file or end-of-archive flags
        if (*type == kMain5 && specific) {
            info.volume = *specific & kArchiveVolume;
            info.laterVolume = *specific & kArchiveVolumeNumber;
        } else if (*type == kFile5) {
            lastSplitAfter = *flags & kFileSplitAfter5;
            const uint64_t end = start + *headerSize;
            RarVolumeInfo::FilePart part;
            part.continues = *flags & kFileSplitBefore5;
            part.goesOn = *flags & kFileSplitAfter5;
            part.encrypted = extra > 0 && hasEncryptionRecord(file, end - extra, end);
            // The file flags, then the unpacked size, the attributes, the
            // time and the CRC32 when the flags name them.
            if (specific && !(*specific & kFileIsFolder5) && (*specific & kFileHasCrc5)) {
                uint64_t field = at + used;
                bool read = true;
                for (int skip = 0; skip < 2 && read; ++skip) {
                    size_t length = 0;
                    read = vint(file, field, length).has_value();
                    field += length;
                }
                if (*specific & kFileHasTime5)
                    field += 4;
                uint8_t crc[4];
                part.hasCrc = read && field + 4 <= end && file.readAt(field, crc, 4) == 4;
                part.crc = archcore::le32(crc);
            }
            info.parts.push_back(part);
        } else if (*type == kEnd5) {
            sawEnd = true;
            info.moreFollow = specific && (*specific & kEndNotLast);
            break;
        }
        if (data > UINT64_MAX / 2)
            break;
        pos = start + *headerSize + data;
    }
    if (!sawEnd)
        info.moreFollow = info.volume && lastSplitAfter;
    info.cutShort = !sawEnd;
}

} // namespace

void addEntryChecks(const RarVolumeInfo &volume, std::vector<RarEntryCheck> &entries) {
    for (const RarVolumeInfo::FilePart &part : volume.parts) {
        // A part continues the entry before only when that one went on.
        if (!part.continues || entries.empty() || !entries.back().goesOn)
            entries.push_back({part.encrypted, false, 0});
        RarEntryCheck &entry = entries.back();
        entry.encrypted = entry.encrypted || part.encrypted;
        entry.hasCrc = part.hasCrc && !part.goesOn;
        entry.crc = part.crc;
        entry.goesOn = part.goesOn;
    }
}

RarVersion rarVersion(const archcore::InputFile &file) {
    unsigned char magic[8] = {};
    const size_t got = file.readAt(0, magic, sizeof magic);
    if (got >= sizeof kRar5 && std::memcmp(magic, kRar5, sizeof kRar5) == 0)
        return RarVersion::Rar5;
    if (got >= sizeof kRar4 && std::memcmp(magic, kRar4, sizeof kRar4) == 0)
        return RarVersion::Rar4;
    return RarVersion::None;
}

RarVolumeInfo readVolumeInfo(const archcore::InputFile &file) {
    RarVolumeInfo info;
    info.version = rarVersion(file);
    HeaderReader reader(file);
    if (info.version == RarVersion::Rar4)
        walkRar4(reader, info);
    else if (info.version == RarVersion::Rar5)
        walkRar5(reader, info);
    return info;
}

} // namespace unrar32
