/*
 * Turns a raw basic header block into a MainHeader or LocalHeader, reading multi-byte fields as
 * little-endian. Both parsers first call splitBasicStrings, whose size checks make their
 * fixed-offset reads valid, and return nullopt when it does. The offset fields keep their zero
 * defaults here. parseUnixSpecial fills only the special fields of the header it is given.
 */
#include "archivers/arj/arj_headers.h"

#include <cstring>

namespace arj {

std::optional<BasicStrings> splitBasicStrings(const uint8_t *basic, size_t size) {
    if (size < kMinBasicSize || size > kMaxBasicSize)
        return std::nullopt;
    const size_t first = basic[0];
    // The first byte is both the size of the fixed fields and the offset of the name. A minimum of
    // 30 keeps reads up to basic[29] in bounds; first == size passes, but the empty search below
    // then fails.
    if (first < kMinBasicSize || first > size)
        return std::nullopt;
    const uint8_t *name = basic + first;
    const uint8_t *end = basic + size;
    const uint8_t *nameEnd = static_cast<const uint8_t *>(std::memchr(name, 0, end - name));
    if (!nameEnd)
        return std::nullopt;
    const uint8_t *comment = nameEnd + 1;
    const uint8_t *commentEnd =
        comment < end ? static_cast<const uint8_t *>(std::memchr(comment, 0, end - comment)) : nullptr;
    if (!commentEnd)
        return std::nullopt;
    BasicStrings strings;
    strings.name.assign(reinterpret_cast<const char *>(name), nameEnd - name);
    strings.comment.assign(reinterpret_cast<const char *>(comment), commentEnd - comment);
    return strings;
}

std::optional<MainHeader> parseMainHeader(const uint8_t *basic, size_t size) {
    auto strings = splitBasicStrings(basic, size);
    if (!strings || basic[6] != kTypeMain)
        return std::nullopt;
    MainHeader h;
    h.archiverVersion = basic[1];
    h.minVersion = basic[2];
    h.hostOs = basic[3];
    h.flags = basic[4];
    h.created = readU32(basic + 8);
    h.modified = readU32(basic + 12);
    h.encryptionVersion = basic[28];
    h.lastChapter = basic[29];
    h.name = std::move(strings->name);
    h.comment = std::move(strings->comment);
    return h;
}

std::optional<LocalHeader> parseLocalHeader(const uint8_t *basic, size_t size) {
    auto strings = splitBasicStrings(basic, size);
    if (!strings)
        return std::nullopt;
    const size_t first = basic[0];
    LocalHeader h;
    h.archiverVersion = basic[1];
    h.minVersion = basic[2];
    h.hostOs = basic[3];
    h.flags = basic[4];
    h.method = basic[5];
    h.fileType = basic[6];
    h.garbleModifier = basic[7];
    h.modified = readU32(basic + 8);
    h.compressedSize = readU32(basic + 12);
    h.originalSize = readU32(basic + 16);
    h.crc = readU32(basic + 20);
    h.mode = readU16(basic + 26);
    h.firstChapter = basic[28];
    h.lastChapter = basic[29];
    // With a first size of 30 the name starts at byte 30, so reading these times regardless would
    // take name bytes for them.
    if (first >= 46) {
        h.accessed = readU32(basic + 34);
        h.created = readU32(basic + 38);
    }
    h.name = std::move(strings->name);
    h.comment = std::move(strings->comment);
    return h;
}

void parseUnixSpecial(const uint8_t *payload, size_t size, LocalHeader &header) {
    if (size < 1)
        return;
    // Kind in the top three bits, length in the low five: 0x45 gives kind 2, length 5.
    const uint8_t kind = payload[0] >> 5;
    size_t length = payload[0] & 0x1F;
    size_t start = 1;
    // 31 is an escape: a 16-bit length follows and the data starts at byte 3.
    if (length == 31) {
        if (size < 3)
            return;
        length = readU16(payload + 1);
        start = 3;
    }
    // Cuts an overlong length to the payload; start never exceeds size here, so the subtraction
    // cannot wrap.
    if (length > size - start)
        length = size - start;
    header.specialKind = kind;
    header.specialData.assign(reinterpret_cast<const char *>(payload + start), length);
}

} // namespace arj
