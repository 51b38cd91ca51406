/*
 * Recognises an ish header line in two steps and works out which bytes of the file a volume holds.
 * The first step turns text into CRC-checked raw bytes, which can be compared to spot repeated
 * copies; the second reads the fields and rejects inconsistent ones. The volume arithmetic relies
 * on the limits that second step enforces.
 */
#include "archivers/ish/ish_header.h"

#include "archivers/ish/ish_line_codec.h"

#include <algorithm>

namespace ish {
namespace {

uint32_t le32(const uint8_t *p) {
    return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 |
           static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[3]) << 24;
}

std::string namePart(const uint8_t *p, int length) {
    std::string part;
    for (int i = 0; i < length && p[i] != ' '; ++i)
        part.push_back(static_cast<char>(p[i]));
    return part;
}

} // namespace

uint32_t Header::volumeCount() const {
    if (!multiVolume())
        return 1;
    // Rounds up so that a short last volume counts: 1000 bytes at 400 per volume give 1399 / 400 =
    // 3. The sum is 64-bit because it can pass 32 bits.
    return static_cast<uint32_t>((static_cast<uint64_t>(size) + volumeSize - 1) / volumeSize);
}

uint64_t Header::offsetOfVolume() const {
    return multiVolume() ? static_cast<uint64_t>(volume - 1) * volumeSize : 0;
}

uint32_t Header::bytesInThisVolume() const {
    if (!multiVolume())
        return size;
    const uint64_t begin = offsetOfVolume();
    // The last volume ends with the file: volume 3 of 1000 bytes at 400 runs from 800 to min(1200,
    // 1000), so 200 bytes.
    const uint64_t end = std::min<uint64_t>(begin + volumeSize, size);
    return static_cast<uint32_t>(end - begin);
}

std::optional<HeaderLine> decodeHeaderLine(const uint8_t *text, size_t size) {
    if (size == 0)
        return std::nullopt;
    HeaderLine line;
    Variant encoding;
    if (text[0] == '!')
        encoding = Variant::Jis7;
    else if (text[0] == '#')
        encoding = Variant::Jis8;
    else
        return std::nullopt;
    line.length = variantInfo(encoding).rawLength;
    if (!decodeLine(encoding, text, size, line.raw.data()) || !lineCrcMatches(line.raw.data(), line.length) ||
        line.raw[0] != 0)
        return std::nullopt;
    return line;
}

std::optional<Header> parseHeader(const HeaderLine &line) {
    const uint8_t *r = line.raw.data();
    Header h;
    // decodeHeaderLine yields only jis7 (63) or jis8 (69) lines, so 69 means jis8 here although
    // non-kana lines have that length too.
    h.jis8Header = line.length == 69;
    const auto variant = variantFromCode(r[11]);
    if (!variant || (*variant == Variant::Jis8) != h.jis8Header)
        return std::nullopt;
    h.variant = *variant;
    const int rawLength = r[6] | r[7] << 8;
    if (rawLength != variantInfo(h.variant).rawLength)
        return std::nullopt;
    h.volume = r[1];
    h.size = le32(r + 2);
    h.name = namePart(r + 12, 8);
    const std::string extension = namePart(r + 20, 3);
    if (!extension.empty())
        h.name += "." + extension;
    h.os = r[24];
    h.flags = r[26];
    h.dosTime = le32(r + 27);
    const uint32_t zone =
        static_cast<uint32_t>(r[31]) | static_cast<uint32_t>(r[32]) << 8 | static_cast<uint32_t>(r[33]) << 16;
    // Sign-extends 24 bits: 0xFF8170 is 16744816, less 16777216 gives -32400, nine hours east.
    h.zoneWest = (zone & 0x800000) ? static_cast<int32_t>(zone) - 0x1000000 : static_cast<int32_t>(zone);
    // Leaves out the volume number in byte 1 and the volume CRC from byte 44, which can differ
    // within a set.
    for (size_t i = 0; i < h.setKey.size(); ++i)
        h.setKey[i] = r[2 + i];
    if (h.multiVolume()) {
        h.fileCrc16 = static_cast<uint16_t>(r[34] << 8 | r[35]);
        h.fileCrc32 = le32(r + 36);
        h.volumeSize = le32(r + 40);
        h.volumeCrc16 = static_cast<uint16_t>(r[44] << 8 | r[45]);
        // Must come before volumeCount(), which divides by volumeSize.
        if (h.volumeSize == 0 || h.size == 0 || h.volume > 99)
            return std::nullopt;
        const uint32_t count = h.volumeCount();
        if (count > 99 || h.volume > count)
            return std::nullopt;
    }
    return h;
}

std::optional<Header> parseHeaderLine(const uint8_t *text, size_t size) {
    const auto line = decodeHeaderLine(text, size);
    return line ? parseHeader(*line) : std::nullopt;
}

} // namespace ish
