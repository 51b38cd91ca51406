/*
 * Parses one LZH entry header of level 0 to 3 into a Header. readHeader takes the bytes through
 * HeaderBytes, tests the method id and branches on the level byte: levels 0 and 1 check a one-byte
 * sum, levels 2 and 3 a CRC-16 when an extended header carries one. Levels 1 to 3 pass the chain
 * of extended headers to readExtensions, whose applyExtension overwrites fields, so the base
 * header's name, time and original size must be set first. The caller's Header changes only on Ok.
 */
#include "archivers/unlha32/lzh_header.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "archivers/core/dos_time.h"
#include "archivers/core/little_endian.h"
#include "archivers/unlha32/lzh_crc16.h"

namespace archcore::lzh {
namespace {

// Needs five readable bytes at p. "-lh5-" passes and "-LH5-" does not; whether the method is a
// known one is not asked here.
bool looksLikeMethod(const uint8_t *p) {
    auto alnum = [](uint8_t c) { return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9'); };
    return p[0] == '-' && p[4] == '-' && alnum(p[1]) && alnum(p[2]) && alnum(p[3]);
}

// Keeps empty parts except a last one: "a", 0xFF, "b", 0xFF gives a and b, while a leading 0xFF
// gives an empty first part, which later makes the path absolute.
std::vector<std::string> splitFolder(const std::string &raw) {
    std::vector<std::string> parts;
    std::string part;
    for (char c : raw) {
        if (static_cast<uint8_t>(c) == 0xFF) {
            parts.push_back(part);
            part.clear();
        } else {
            part.push_back(c);
        }
    }
    if (!part.empty())
        parts.push_back(part);
    return parts;
}

// Seconds between 1601-01-01 and 1970-01-01, in FILETIME's 100 ns ticks.
constexpr uint64_t kFileTimeEpoch = 116444736000000000ULL;

// Applies one extended header (type byte first, then its data).
void applyExtension(Header &h, uint8_t type, const uint8_t *d, size_t n, bool &haveFileTime) {
    switch (type) {
    case 0x01:
        h.rawName.assign(reinterpret_cast<const char *>(d), n);
        break;
    case 0x02:
        h.rawFolder = splitFolder(std::string(reinterpret_cast<const char *>(d), n));
        break;
    case 0x40:
        if (n >= 1)
            h.attribute = d[0];
        break;
    case 0x41:
        if (n >= 16) {
            uint64_t ft = le64(d + 8);
            // A value 10000000 ticks past the epoch constant gives mtime 1. One at or before it is
            // ignored and leaves type 0x54 free to set the time.
            if (ft > kFileTimeEpoch) {
                h.mtime = static_cast<int64_t>((ft - kFileTimeEpoch) / 10000000ULL);
                haveFileTime = true;
            }
        }
        break;
    case 0x42:
        if (n >= 16) {
            h.dataSize = le64(d);
            h.originalSize = le64(d + 8);
        }
        break;
    case 0x46:
        if (n >= 4)
            h.codePage = le32(d);
        break;
    case 0x50:
        if (n >= 2)
            h.unixMode = le16(d);
        break;
    case 0x54:
        // The FILETIME wins in either order: a later 0x41 overwrites this time, an earlier one has
        // set haveFileTime.
        if (n >= 4 && !haveFileTime)
            h.mtime = static_cast<int64_t>(le32(d));
        break;
    default:
        break;
    }
}

// Walks the chain of extended headers. sizeWidth is 2 (levels 1, 2) or 4
// (level 3). For levels 2 and 3 the chain must stay inside limit bytes of
// the header buffer; level 1 headers are read from the file as they come.
// total receives the bytes the chain occupies.
bool readExtensions(HeaderBytes &file, uint64_t at, uint64_t firstSize, int sizeWidth, Header &h,
                    uint64_t limit, uint64_t &total, std::vector<uint8_t> *crcArea, uint64_t crcBase,
                    size_t &crcFieldPos) {
    bool haveFileTime = false;
    uint64_t next = firstSize;
    total = 0;
    std::vector<uint8_t> ext;
    while (next != 0) {
        // The least size is the type byte plus the next size, 3 bytes for width 2 and 5 for width
        // 4; anything smaller would make dataLen wrap.
        if (next < static_cast<uint64_t>(1 + sizeWidth) || next > 0x10000 * (sizeWidth == 4 ? 16 : 1))
            return false;
        if (limit != 0 && total + next > limit)
            return false;
        ext.resize(static_cast<size_t>(next));
        if (file.readAt(at + total, ext.data(), ext.size()) != ext.size())
            return false;
        const uint8_t type = ext[0];
        const size_t dataLen = ext.size() - 1 - sizeWidth;
        // The header's CRC-16 follows the type byte. Its position counts from crcBase: the first
        // extended header of level 2 starts 26 bytes in, so the field is at 27. As it lies past
        // the fixed part, 0 can stand for no CRC.
        if (type == 0x00 && dataLen >= 2 && crcArea)
            crcFieldPos = static_cast<size_t>(at + total + 1 - crcBase);
        applyExtension(h, type, ext.data() + 1, dataLen, haveFileTime);
        // The last sizeWidth bytes give the next header's size, 0 ending the chain. With width 2,
        // a header of 8 bytes has 1 type byte, 5 data bytes and these 2.
        const uint8_t *sz = ext.data() + ext.size() - sizeWidth;
        next = sizeWidth == 2 ? le16(sz) : le32(sz);
        total += ext.size();
    }
    return true;
}

} // namespace

// Serves small reads from the window, refilling it from offset when the request is not wholly
// inside. With bytes 0 to 65535 held, 32 bytes at 65520 reach past the end and move the window to
// 65520. At the end of the file the count is smaller than n, so callers must compare it.
size_t HeaderBytes::readAt(uint64_t offset, void *dst, size_t n) {
    constexpr size_t kWindow = 64 * 1024;
    if (n > kWindow / 2)
        return file_.readAt(offset, dst, n);
    if (offset < start_ || offset + n > start_ + window_.size()) {
        window_.resize(kWindow);
        window_.resize(file_.readAt(offset, window_.data(), kWindow));
        start_ = offset;
    }
    const uint64_t available = start_ + window_.size() > offset ? start_ + window_.size() - offset : 0;
    const size_t count = static_cast<size_t>(std::min<uint64_t>(n, available));
    std::memcpy(dst, window_.data() + (offset - start_), count);
    return count;
}

HeaderStatus readHeader(HeaderBytes &file, uint64_t offset, Header &out) {
    Header h;
    h.offset = offset;
    // 32 bytes cover the longest fixed part, that of level 3. The first 22 reach the level byte
    // and the name length, enough to choose the branch.
    std::array<uint8_t, 32> base{};
    const size_t got = file.readAt(offset, base.data(), base.size());
    if (got == 0 || base[0] == 0)
        return HeaderStatus::End;
    if (got < 22)
        return HeaderStatus::Truncated;
    if (!looksLikeMethod(base.data() + 2))
        return HeaderStatus::Invalid;
    h.method.assign(reinterpret_cast<const char *>(base.data() + 2), 5);
    h.level = base[20];
    const uint64_t packed = le32(base.data() + 7);
    h.originalSize = le32(base.data() + 11);

    if (h.level == 0 || h.level == 1) {
        // Byte 0 leaves out itself and the checksum byte, so a stored 30 means 32 bytes. Level 1
        // needs 5 more after the name: CRC, OS byte and the first extended header's size.
        const size_t baseSize = static_cast<size_t>(base[0]) + 2;
        const size_t nameLen = base[21];
        const size_t minimum = 22 + nameLen + (h.level == 1 ? 5 : 0);
        if (baseSize < minimum)
            return HeaderStatus::Invalid;
        std::vector<uint8_t> hdr(baseSize);
        if (file.readAt(offset, hdr.data(), hdr.size()) != hdr.size())
            return HeaderStatus::Truncated;
        uint8_t sum = 0;
        for (size_t i = 2; i < baseSize; ++i)
            sum = static_cast<uint8_t>(sum + hdr[i]);
        if (sum != hdr[1])
            return HeaderStatus::Invalid;
        h.mtime = dosTimeToUnix(le32(hdr.data() + 15));
        h.attribute = hdr[19];
        h.rawName.assign(reinterpret_cast<const char *>(hdr.data() + 22), nameLen);
        const size_t afterName = 22 + nameLen;
        if (h.level == 0) {
            // With a 5-byte name the CRC would sit at 27, so a base size of 29 holds it and 27 or
            // 28 does not.
            h.hasCrc = baseSize >= afterName + 2;
            if (h.hasCrc)
                h.crc = le16(hdr.data() + afterName);
            // LHa for UNIX appends 'U', a version byte, mtime, mode, uid and gid.
            const size_t ext = afterName + 2;
            // Eight bytes are enough to reach the mode; uid and gid are not read. This time
            // replaces the MS-DOS one.
            if (baseSize >= ext + 8 && hdr[ext] == 'U') {
                h.osId = 'U';
                h.mtime = static_cast<int64_t>(le32(hdr.data() + ext + 2));
                h.unixMode = le16(hdr.data() + ext + 6);
            }
            h.headerSize = baseSize;
            h.dataSize = packed;
        } else {
            h.crc = le16(hdr.data() + afterName);
            h.osId = hdr[afterName + 2];
            const uint64_t firstExt = le16(hdr.data() + baseSize - 2);
            uint64_t extTotal = 0;
            size_t unused = 0;
            if (!readExtensions(file, offset + baseSize, firstExt, 2, h, 0, extTotal, nullptr, 0, unused))
                return offset + baseSize + firstExt > file.size() ? HeaderStatus::Truncated
                                                                  : HeaderStatus::Invalid;
            // In level 1 the packed size counts the extended headers too: 1000 packed with 40
            // bytes of them leaves 960 of data. The test keeps the subtraction from wrapping.
            if (extTotal > packed)
                return HeaderStatus::Invalid;
            h.headerSize = baseSize + extTotal;
            h.dataSize = packed - extTotal;
        }
    } else if (h.level == 2 || h.level == 3) {
        const bool l3 = h.level == 3;
        const size_t fixed = l3 ? 32 : 26;
        if (got < fixed)
            return HeaderStatus::Truncated;
        if (l3 && le16(base.data()) != 4)
            return HeaderStatus::Invalid;
        const uint64_t total = l3 ? le32(base.data() + 24) : le16(base.data());
        if (total < fixed || total > (l3 ? (1u << 24) : 0xFFFFu))
            return HeaderStatus::Invalid;
        std::vector<uint8_t> hdr(static_cast<size_t>(total));
        if (file.readAt(offset, hdr.data(), hdr.size()) != hdr.size())
            return HeaderStatus::Truncated;
        h.mtime = static_cast<int64_t>(le32(hdr.data() + 15));
        h.crc = le16(hdr.data() + 21);
        h.osId = hdr[23];
        // Set before the chain is read, since a 0x42 header may replace it with a 64-bit size.
        h.dataSize = packed;
        const uint64_t firstExt = l3 ? le32(hdr.data() + 28) : le16(hdr.data() + 24);
        uint64_t extTotal = 0;
        size_t crcPos = 0;
        if (!readExtensions(file, offset + fixed, firstExt, l3 ? 4 : 2, h, total - fixed, extTotal, &hdr,
                            offset, crcPos))
            return HeaderStatus::Invalid;
        if (crcPos != 0) {
            const uint16_t stored = le16(hdr.data() + crcPos);
            // The CRC is computed with its own two bytes as zero, so they are cleared once stored
            // is read.
            hdr[crcPos] = 0;
            hdr[crcPos + 1] = 0;
            if (crc16Update(0, hdr.data(), hdr.size()) != stored)
                return HeaderStatus::Invalid;
        }
        h.headerSize = total;
    } else {
        return HeaderStatus::Invalid;
    }
    out = std::move(h);
    return HeaderStatus::Ok;
}

bool libarchiveDecodes(const std::string &m) {
    return m == "-lh0-" || m == "-lh5-" || m == "-lh6-" || m == "-lh7-" || m == "-lhd-";
}

bool knownMethod(const std::string &m) {
    return libarchiveDecodes(m) || m == "-lh1-" || m == "-lh4-" || m == "-lzs-" || m == "-lz4-" ||
           m == "-lz5-" || m == "-pm0-" || m == "-pm1-" || m == "-pm2-" || m == "-lk7-" || m == "-lhx-" ||
           m == "-lh2-" || m == "-lh3-" || m == "-lh8-" || m == "-lh9-" || m == "-lha-" || m == "-lhb-" ||
           m == "-lhc-" || m == "-lhe-" || m == "-lz7-" || m == "-lz8-" || m == "-pms-";
}

} // namespace archcore::lzh
