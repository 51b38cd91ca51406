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
    // A Zip64 locator right before the end record means Zip64 end records,
    // whether or not a field of the end record overflowed: writers that do
    // not know the sizes in advance (zip reading a pipe) add them while the
    // end record still holds the real counts. The Zip64 record then decides.
    unsigned char loc[20];
    const bool hasLocator =
        endPos >= 20 && file.readAt(endPos - 20, loc, 20) == 20 && le32(loc) == kZip64LocatorSig;
    if (entries == 0xFFFF || cdSize == 0xFFFFFFFF || cdOffset == 0xFFFFFFFF || hasLocator) {
        if (!hasLocator)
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
        // signature at its start (whatever the header's fields say: they may
        // be damaged too) has damaged totals: it is not taken as empty.
        if (cdSize != 0 || diskEntries != 0 || readSig(file, 0, kLocalSig) ||
            readSig(file, layout.base, kLocalSig))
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

std::optional<uint64_t> findLocalHeader(const archcore::InputFile &file) {
    return archcore::findValidatedHeader(file, std::string_view("PK\x03\x04", 4), archcore::kHeaderScanLimit,
                                         [&](uint64_t offset) { return plausibleLocal(file, offset); });
}

std::optional<uint64_t> findLocalHeaderNamed(const archcore::InputFile &file, uint64_t from,
                                             const std::string &raw) {
    // Called for each file in turn: the next header is usually near, so read
    // little at a time.
    constexpr size_t kChunk = 64 << 10;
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

namespace {

// Whether a ZIP record starts at offset (a local or central header, an end
// record, a data descriptor, ...), or the file ends there.
bool recordOrEndAt(const archcore::InputFile &file, uint64_t offset) {
    unsigned char sig[4];
    const size_t got = file.readAt(offset, sig, 4);
    if (got == 0)
        return true;
    if (got < 4 || sig[0] != 'P' || sig[1] != 'K')
        return false;
    const unsigned pair = sig[2] << 8 | sig[3];
    return pair == 0x0304 || pair == 0x0102 || pair == 0x0506 || pair == 0x0606 || pair == 0x0607 ||
           pair == 0x0708 || pair == 0x0505 || pair == 0x0608;
}

} // namespace

bool localHeaderLacksData(const archcore::InputFile &file, uint64_t offset) {
    unsigned char h[30];
    if (file.readAt(offset, h, 30) != 30 || le32(h) != kLocalSig)
        return false;
    const uint16_t flags = le16(h + 6);
    if ((flags & 0x0008) != 0)
        return false;
    const uint16_t nameLen = le16(h + 26), extraLen = le16(h + 28);
    uint64_t compressed = le32(h + 18);
    if (compressed == 0xFFFFFFFF) {
        // The sizes are in the Zip64 extra field: uncompressed first, when
        // its local field says so, then compressed.
        std::vector<unsigned char> extra(extraLen);
        if (file.readAt(offset + 30 + nameLen, extra.data(), extra.size()) != extra.size())
            return false;
        bool found = false;
        for (size_t pos = 0; pos + 4 <= extra.size() && !found;) {
            const uint16_t id = le16(&extra[pos]), size = le16(&extra[pos + 2]);
            if (pos + 4 + size > extra.size())
                return false;
            if (id == 0x0001) {
                const size_t at = pos + 4 + (le32(h + 22) == 0xFFFFFFFF ? 8 : 0);
                if (at + 8 > pos + 4 + size)
                    return false;
                compressed = le64(&extra[at]);
                found = true;
            }
            pos += 4 + size;
        }
        if (!found)
            return false;
    }
    if (compressed != 0)
        return false;
    // No data: a CRC32 other than that of empty data, or bytes after the
    // header that start no record, say that the sizes (and the CRC32 with
    // them) were damaged.
    return le32(h + 14) != 0 || !recordOrEndAt(file, offset + 30 + nameLen + extraLen);
}

} // namespace unzip32
