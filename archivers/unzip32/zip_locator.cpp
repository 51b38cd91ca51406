#include "archivers/unzip32/zip_locator.h"

#include <algorithm>
#include <cstring>

#include "archivers/core/little_endian.h"

namespace unzip32 {
namespace {

constexpr uint32_t kLocalSig = 0x04034b50;
constexpr uint32_t kCentralSig = 0x02014b50;
constexpr uint32_t kEndSig = 0x06054b50;
constexpr uint32_t kZip64EndSig = 0x06064b50;
constexpr uint32_t kZip64LocatorSig = 0x07064b50;
// The end record's comment is at most 64 KB; allow trailing data (a signature
// appended to a self-extractor) up to 1 MB after it.
constexpr uint64_t kEndSearch = (1u << 20) + 65535 + 22;

using archcore::le16;
using archcore::le32;
using archcore::le64;

bool readSig(const archcore::InputFile &file, uint64_t offset, uint32_t sig) {
    unsigned char b[4];
    return file.readAt(offset, b, 4) == 4 && le32(b) == sig;
}

// A local header that looks real: known version, method and a name.
bool plausibleLocal(const archcore::InputFile &file, uint64_t offset) {
    unsigned char h[30];
    if (file.readAt(offset, h, 30) != 30 || le32(h) != kLocalSig)
        return false;
    const uint16_t version = le16(h + 4);
    const uint16_t method = le16(h + 8);
    const uint16_t nameLen = le16(h + 26);
    const bool knownMethod = method <= 20 || method == 93 || method == 95 || method == 96 || method == 97 ||
                             method == 98 || method == 99;
    return (version & 0xFF) <= 90 && knownMethod && nameLen > 0 && nameLen < 4096 &&
           offset + 30 + nameLen <= file.size();
}

std::optional<ZipLayout> validate(const archcore::InputFile &file, uint64_t endPos, const unsigned char *e) {
    ZipLayout layout;
    const uint16_t disk = le16(e + 4), cdDisk = le16(e + 6);
    uint64_t diskEntries = le16(e + 8);
    uint64_t entries = le16(e + 10);
    uint64_t cdSize = le32(e + 12);
    uint64_t cdOffset = le32(e + 16);
    const uint16_t commentLen = le16(e + 20);
    if (endPos + 22 + commentLen > file.size())
        return std::nullopt;
    uint64_t recordPos = endPos; // what the central directory ends at
    uint64_t stated = 0;         // the Zip64 end record's offset as its locator gives it
    if (entries == 0xFFFF || cdSize == 0xFFFFFFFF || cdOffset == 0xFFFFFFFF) {
        unsigned char loc[20];
        if (endPos < 20 || file.readAt(endPos - 20, loc, 20) != 20 || le32(loc) != kZip64LocatorSig)
            return std::nullopt;
        stated = le64(loc + 8);
        unsigned char z[56];
        // The Zip64 end record sits right before its locator; its stated
        // offset may count from a stub-less start.
        uint64_t candidates[2] = {stated, endPos >= 20 + 56 ? endPos - 20 - 56 : UINT64_MAX};
        bool found = false;
        for (uint64_t pos : candidates) {
            if (pos == UINT64_MAX || file.readAt(pos, z, 56) != 56 || le32(z) != kZip64EndSig)
                continue;
            diskEntries = le64(z + 24);
            entries = le64(z + 32);
            cdSize = le64(z + 40);
            cdOffset = le64(z + 48);
            recordPos = pos;
            found = true;
            break;
        }
        if (!found)
            return std::nullopt;
    }
    if (cdSize > recordPos)
        return std::nullopt;
    layout.cdStart = recordPos - cdSize;
    if (cdOffset > layout.cdStart)
        return std::nullopt;
    layout.base = layout.cdStart - cdOffset;
    // The locator must lead to the Zip64 end record from the archive's start:
    // that is where the ZIP reader looks for it.
    if (recordPos != endPos && layout.base + stated != recordPos)
        return std::nullopt;
    layout.cdSize = cdSize;
    layout.entries = entries;
    layout.multiVolume = disk != 0 || cdDisk != 0;
    layout.end = endPos + 22 + commentLen;
    if (entries == 0) {
        // An empty archive is its end record alone (after a stub, perhaps).
        // One that still counts entries on this disk or has a local header
        // at its start has damaged totals: it is not taken as empty.
        if (cdSize != 0 || diskEntries != 0 || plausibleLocal(file, 0) || plausibleLocal(file, layout.base))
            return std::nullopt;
        return layout;
    }
    unsigned char c[46];
    if (file.readAt(layout.cdStart, c, 46) != 46 || le32(c) != kCentralSig)
        return std::nullopt;
    const uint32_t localOffset = le32(c + 42);
    if (localOffset != 0xFFFFFFFF && !layout.multiVolume &&
        !readSig(file, layout.base + localOffset, kLocalSig))
        return std::nullopt;
    return layout;
}

} // namespace

std::optional<ZipLayout> locateZip(const archcore::InputFile &file) {
    if (file.size() < 22)
        return std::nullopt;
    const uint64_t start = file.size() > kEndSearch ? file.size() - kEndSearch : 0;
    std::vector<unsigned char> tail(static_cast<size_t>(file.size() - start));
    if (file.readAt(start, tail.data(), tail.size()) != tail.size())
        return std::nullopt;
    // The last valid end record wins: a stub or a stored file may hold the
    // signature bytes too.
    for (size_t i = tail.size() - 22 + 1; i-- > 0;) {
        if (tail[i] != 0x50 || le32(&tail[i]) != kEndSig)
            continue;
        if (auto layout = validate(file, start + i, &tail[i]))
            return layout;
    }
    return std::nullopt;
}

std::vector<CentralName> readCentralNames(const archcore::InputFile &file, const ZipLayout &layout) {
    std::vector<CentralName> names;
    if (layout.cdSize > (256u << 20))
        return names;
    std::vector<unsigned char> cd(static_cast<size_t>(layout.cdSize));
    if (file.readAt(layout.cdStart, cd.data(), cd.size()) != cd.size())
        return names;
    names.reserve(static_cast<size_t>(std::min<uint64_t>(layout.entries, cd.size() / 46)));
    size_t pos = 0;
    while (pos + 46 <= cd.size() && le32(&cd[pos]) == kCentralSig) {
        const uint16_t flags = le16(&cd[pos + 8]);
        const size_t nameLen = le16(&cd[pos + 28]);
        const size_t extraLen = le16(&cd[pos + 30]);
        const size_t commentLen = le16(&cd[pos + 32]);
        if (pos + 46 + nameLen > cd.size())
            break;
        CentralName name;
        name.raw.assign(reinterpret_cast<const char *>(&cd[pos + 46]), nameLen);
        name.utf8 = (flags & 0x0800) != 0;
        name.encrypted = (flags & 0x0001) != 0;
        const uint8_t host = cd[pos + 5];
        name.host = host;
        const uint32_t external = le32(&cd[pos + 38]);
        name.symlink = host == 3 && ((external >> 16) & 0170000) == 0120000;
        name.size = le32(&cd[pos + 24]);
        name.crc = le32(&cd[pos + 16]);
        name.localOffset = le32(&cd[pos + 42]);
        names.push_back(std::move(name));
        pos += 46 + nameLen + extraLen + commentLen;
    }
    return names;
}

std::optional<uint64_t> findLocalHeader(const archcore::InputFile &file) {
    return archcore::findValidatedHeader(file, std::string_view("PK\x03\x04", 4), archcore::kHeaderScanLimit,
                                         [&](uint64_t offset) { return plausibleLocal(file, offset); });
}

std::optional<uint64_t> findLocalHeaderNamed(const archcore::InputFile &file, uint64_t from,
                                             const std::string &raw) {
    constexpr size_t kChunk = 1 << 20;
    std::vector<unsigned char> chunk(kChunk);
    while (from + 30 <= file.size()) {
        const size_t got = file.readAt(from, chunk.data(), chunk.size());
        if (got < 4)
            return std::nullopt;
        for (size_t i = 0; i + 4 <= got; ++i) {
            if (chunk[i] != 0x50 || le32(&chunk[i]) != kLocalSig || !plausibleLocal(file, from + i))
                continue;
            unsigned char h[30];
            if (file.readAt(from + i, h, 30) != 30 || le16(h + 26) != raw.size())
                continue;
            std::string name(raw.size(), '\0');
            if (file.readAt(from + i + 30, name.data(), name.size()) == name.size() && name == raw)
                return from + i;
        }
        from += got - 3; // a signature may straddle two chunks
    }
    return std::nullopt;
}

bool localHeaderLacksData(const archcore::InputFile &file, uint64_t offset) {
    unsigned char h[30];
    if (file.readAt(offset, h, 30) != 30 || le32(h) != kLocalSig)
        return false;
    const uint16_t flags = le16(h + 6);
    if ((flags & 0x0008) != 0 || le32(h + 14) == 0)
        return false;
    uint64_t compressed = le32(h + 18);
    if (compressed == 0xFFFFFFFF) {
        // The sizes are in the Zip64 extra field: uncompressed first, when
        // its local field says so, then compressed.
        const uint16_t nameLen = le16(h + 26), extraLen = le16(h + 28);
        std::vector<unsigned char> extra(extraLen);
        if (file.readAt(offset + 30 + nameLen, extra.data(), extra.size()) != extra.size())
            return false;
        for (size_t pos = 0; pos + 4 <= extra.size();) {
            const uint16_t id = le16(&extra[pos]), size = le16(&extra[pos + 2]);
            if (pos + 4 + size > extra.size())
                return false;
            if (id == 0x0001) {
                const size_t at = pos + 4 + (le32(h + 22) == 0xFFFFFFFF ? 8 : 0);
                return at + 8 <= pos + 4 + size && le64(&extra[at]) == 0;
            }
            pos += 4 + size;
        }
        return false;
    }
    return compressed == 0;
}

} // namespace unzip32
