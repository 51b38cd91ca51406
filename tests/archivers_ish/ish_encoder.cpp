/*
 * Encodes bytes as ish text, so the tests can make files, volumes and damaged input of their own.
 * Data first becomes raw lines: encodeBodyLines cuts it into numbered payload lines and adds two
 * check lines to each block, while headerRaw builds the header line. Each raw line is sealed with
 * a CRC before encodeLine turns its bits into the characters of the variant. linesFor puts three
 * header copies before the body, and wrap adds the title, part and separator lines. encodeVolumes
 * does the same for each slice of the data, with checksums of the whole file in every header.
 */
#include "ish_encoder.h"

#include "archivers/ish/ish_alphabets.h"
#include "archivers/ish/ish_crc.h"

#include <algorithm>
#include <zlib.h>

namespace ishtest {

using ish::Variant;

namespace {

// Reads a raw line as one bit stream, lowest bit of each byte first. It holds a reference, so the
// vector must outlive the reader.
class BitReader {
  public:
    explicit BitReader(const std::vector<uint8_t> &raw) : raw_(raw) {}
    uint32_t get(int bits) {
        uint32_t v = 0;
        for (int i = 0; i < bits; ++i, ++pos_) {
            const size_t byte = static_cast<size_t>(pos_ / 8);
            // Past the end the bits read as zero. This is needed: a jis7 line takes 505 bits, but
            // 63 raw bytes hold only 504.
            if (byte < raw_.size() && (raw_[byte] >> (pos_ % 8) & 1))
                v |= 1u << i;
        }
        return v;
    }

  private:
    const std::vector<uint8_t> &raw_;
    int pos_ = 0;
};

// Puts the CRC of everything before the last two bytes into those two bytes, high byte first. It
// must be the last step on a line, since any later change would make the CRC wrong.
void sealLine(std::vector<uint8_t> &raw) {
    const uint16_t crc = ish::crc16(raw.data(), raw.size() - 2);
    raw[raw.size() - 2] = static_cast<uint8_t>(crc >> 8);
    raw[raw.size() - 1] = static_cast<uint8_t>(crc);
}

// Stores the low byte first, unlike the CRC bytes: 63 in two bytes becomes 3F 00.
void putLe(std::vector<uint8_t> &raw, size_t at, uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i)
        raw[at + static_cast<size_t>(i)] = static_cast<uint8_t>(value >> (8 * i));
}

// Fills up with blanks and cuts text longer than the field: "ONE" in a field of 8 is followed by
// five blanks.
void padded(std::vector<uint8_t> &raw, size_t at, const std::string &text, size_t width) {
    for (size_t i = 0; i < width; ++i)
        raw[at + i] = i < text.size() ? static_cast<uint8_t>(text[i]) : ' ';
}

} // namespace

// Each variant takes groups of bits and writes them as digits in its own alphabets. The group
// sizes and their order must match the decoder exactly, since one bit too many shifts everything
// after it.
std::string encodeLine(Variant variant, const std::vector<uint8_t> &raw) {
    const ish::Alphabets &a = ish::alphabets();
    BitReader bits(raw);
    std::string out;
    auto put = [&](uint8_t c) { out.push_back(static_cast<char>(c)); };
    switch (variant) {
    case Variant::Jis7:
        for (int i = 0; i < 4; ++i)
            put(a.a91[bits.get(6)]);
        // 13 bits fit two base-91 digits because 91 * 91 = 8281 is at least 8192. With the four
        // characters of 6 bits before them the line has 78 characters.
        for (int i = 0; i < 37; ++i) {
            const uint32_t g = bits.get(13);
            put(a.a91[g / 91]);
            put(a.a91[g % 91]);
        }
        break;
    case Variant::Jis8:
        // 79 characters of 7 bits carry 553 bits, one more than a 69-byte line has; the last bit
        // read is zero.
        for (int i = 0; i < 79; ++i)
            put(a.a128[bits.get(7)]);
        break;
    case Variant::ShiftJis: {
        put(a.a128[bits.get(7)]);
        // Set while the last character written is a Shift JIS lead byte. The next digit then has
        // to come from the s2 alphabet of second bytes, whichever 15-bit group it belongs to.
        bool trail = false;
        auto digit = [&](uint32_t d) {
            if (trail) {
                put(a.s2[d]);
                trail = false;
            } else {
                put(a.s1[d]);
                trail = a.leadByte[a.s1[d]];
            }
        };
        // 15 bits fit two base-182 digits, since 182 * 182 = 33124 is at least 32768. The line
        // takes 7 + 38 * 15 + 7 = 584 bits, which is 73 bytes.
        for (int i = 0; i < 38; ++i) {
            const uint32_t g = bits.get(15);
            digit(g / 182);
            digit(g % 182);
        }
        const uint32_t v = bits.get(7);
        // The last 7 bits may not leave a lead byte at the end, as it would take the line end for
        // its second byte. A value whose s1 character is a lead byte is therefore moved up by
        // 0x40.
        if (trail)
            put(a.s2[v]);
        else
            put(a.leadByte[a.s1[v]] ? static_cast<uint8_t>(a.s1[v] + 0x40) : a.s1[v]);
        break;
    }
    case Variant::NonKana: {
        // The whole first byte, the line number, goes into one character of a 91-character
        // alphabet, so it must be below 91.
        put(a.a91[bits.get(8)]);
        int count = 0;
        // A 14-bit group takes two or three characters, so the loop can stop at 76, 77 or 78 after
        // the first one.
        while (count < 76) {
            const uint32_t g = bits.get(14);
            // 11193 is 91 * 123, the number of pairs from a91 and nx. The group 11192 gives digits
            // 90 and 122, while 16383 is past the limit: 16383 - 11193 = 5190 gives nl[28] and
            // s2[94].
            if (g < 11193) {
                const uint32_t lo = g % 123;
                put(a.a91[g / 123]);
                put(a.nx[lo]);
                count += 2;
                // From 91 on, the nx character is followed by a second byte, and that byte carries
                // 7 more bits of the line.
                if (lo >= 91) {
                    put(a.s2[bits.get(7)]);
                    count += 1;
                }
            } else {
                const uint32_t h = g - 11193;
                put(a.nl[h / 182]);
                put(a.s2[h % 182]);
                count += 2;
            }
        }
        // Fills the line to 78 characters after the first one: two characters for 13 bits, one for
        // 5 bits, or none when the loop already reached 78.
        if (count == 76) {
            const uint32_t g = bits.get(13);
            put(a.a91[g / 91]);
            put(a.a91[g % 91]);
        } else if (count == 77) {
            put(a.a91[bits.get(5)]);
        }
        break;
    }
    }
    return out;
}

// Returns the raw lines in the order they are sent: for each block its data lines, then the
// vertical and the diagonal check line. Callers rely on that order to find a line by its index.
std::vector<std::vector<uint8_t>> encodeBodyLines(const std::vector<uint8_t> &data, Variant variant) {
    const ish::VariantInfo &info = ish::variantInfo(variant);
    const size_t n = static_cast<size_t>(info.rawLength), d = static_cast<size_t>(info.payload());
    const size_t side = static_cast<size_t>(info.verticalLine());
    std::vector<uint8_t> stream = data;
    const uint16_t crc = ish::crc16(data.data(), data.size());
    stream.push_back(static_cast<uint8_t>(crc >> 8));
    stream.push_back(static_cast<uint8_t>(crc));
    // The two CRC bytes are part of the stream, so even empty data gives one line. The resize
    // fills the last line with zeros: 5002 bytes become 84 lines of 60, or 5040 bytes.
    const size_t lines = (stream.size() + d - 1) / d;
    stream.resize(lines * d, 0);

    std::vector<std::vector<uint8_t>> out;
    for (size_t first = 0; first < lines; first += d) {
        const size_t e = std::min(d, lines - first);
        // Rows 1..L of the check matrix, columns 0..L-1.
        std::vector<std::vector<uint8_t>> m(side + 1, std::vector<uint8_t>(side, 0));
        // Rows after the last data line of a short block are never sent, but they keep their line
        // number in column 0. The diagonals run through that column, so those numbers count in the
        // sums.
        for (size_t r = 1; r <= d; ++r) {
            m[r][0] = static_cast<uint8_t>(r);
            if (r <= e)
                std::copy_n(stream.begin() + static_cast<long>((first + r - 1) * d), d, m[r].begin() + 1);
        }
        m[side][0] = static_cast<uint8_t>(side);
        // Makes every payload column add up to 0 modulo 256. If the data adds up to 300, the check
        // byte is 212, since 300 + 212 = 512.
        for (size_t c = 1; c < side; ++c) {
            unsigned sum = 0;
            for (size_t r = 1; r <= d; ++r)
                sum += m[r][c];
            m[side][c] = static_cast<uint8_t>(-sum);
        }
        for (size_t r = 1; r <= e; ++r) {
            std::vector<uint8_t> raw(n, 0);
            std::copy(m[r].begin(), m[r].end(), raw.begin());
            sealLine(raw);
            out.push_back(raw);
        }
        std::vector<uint8_t> vertical(n, 0);
        std::copy(m[side].begin(), m[side].end(), vertical.begin());
        sealLine(vertical);
        out.push_back(vertical);
        std::vector<uint8_t> diagonal(n, 0);
        diagonal[0] = static_cast<uint8_t>(n);
        // Byte k closes the diagonal that starts in row 1 at column k - 1 and moves one column
        // right per row, wrapping at the edge: k = 3 takes column 2 of row 1, column 3 of row 2
        // and so on. The sum includes the vertical line's row, so that row must be finished first.
        for (size_t k = 1; k < side; ++k) {
            const size_t t = k - 1;
            unsigned sum = 0;
            for (size_t r = 1; r <= side; ++r)
                sum += m[r][(t + r - 1) % side];
            diagonal[k] = static_cast<uint8_t>(-sum);
        }
        sealLine(diagonal);
        out.push_back(diagonal);
    }
    return out;
}

// Volume 0 means a single file, and the volume fields then stay zero. Byte 0 also stays zero,
// which sets a header apart from body lines, whose numbers start at 1.
std::vector<uint8_t> headerRaw(const EncodeOptions &o, uint32_t size, uint8_t volume, uint32_t volumeSize,
                               uint16_t fileCrc16, uint32_t fileCrc32, uint16_t volumeCrc16) {
    const ish::VariantInfo &info = ish::variantInfo(o.variant);
    // The length follows the alphabet the header is sent in: linesFor uses Jis8 for Jis8 files and
    // Jis7 for all others, whatever the body uses.
    std::vector<uint8_t> raw(o.variant == Variant::Jis8 ? 69 : 63, 0);
    raw[1] = volume;
    putLe(raw, 2, size, 4);
    putLe(raw, 6, static_cast<uint32_t>(info.rawLength), 2);
    putLe(raw, 8, static_cast<uint32_t>(info.rawLength - 1), 2);
    raw[10] = info.unitBits;
    raw[11] = info.code;
    padded(raw, 12, o.base, 8);
    padded(raw, 20, o.extension, 3);
    raw[24] = o.os;
    raw[25] = 1;
    // A volume header gets a fixed value here, so o.flags has an effect only for single files.
    raw[26] = volume ? 0x1F : o.flags;
    putLe(raw, 27, o.dosTime, 4);
    // Keeps the low 24 bits of the signed value: -32400 is stored as 70 81 FF.
    putLe(raw, 31, static_cast<uint32_t>(o.zoneWest) & 0xFFFFFF, 3);
    // Byte order is mixed: both 16-bit CRCs go high byte first, while the CRC-32 and the volume
    // size go low byte first.
    if (volume) {
        raw[34] = static_cast<uint8_t>(fileCrc16 >> 8);
        raw[35] = static_cast<uint8_t>(fileCrc16);
        putLe(raw, 36, fileCrc32, 4);
        putLe(raw, 40, volumeSize, 4);
        raw[44] = static_cast<uint8_t>(volumeCrc16 >> 8);
        raw[45] = static_cast<uint8_t>(volumeCrc16);
    }
    sealLine(raw);
    return raw;
}

namespace {

std::vector<std::string> linesFor(const std::vector<uint8_t> &header, const std::vector<uint8_t> &data,
                                  const EncodeOptions &o) {
    std::vector<std::string> lines;
    const std::string h = encodeLine(o.variant == Variant::Jis8 ? Variant::Jis8 : Variant::Jis7, header);
    // Tests skip the header by index, as in lines[i + 3], so a change of this count has to be made
    // there as well.
    for (int i = 0; i < 3; ++i)
        lines.push_back(h);
    for (const auto &raw : encodeBodyLines(data, o.variant))
        lines.push_back(encodeLine(o.variant, raw));
    return lines;
}

std::string wrap(const std::vector<std::string> &lines, const EncodeOptions &o, const std::string &title,
                 const std::string &part) {
    const std::string name = o.base + (o.extension.empty() ? "" : "." + o.extension);
    // Counts the title, the closing line and the part line if there is one. 22 encoded lines
    // without a part line give 24.
    const size_t total = lines.size() + 2 + (part.empty() ? 0 : 1);
    std::string text = "<<< " + title + " for MS-DOS ( use " + std::string(ish::variantInfo(o.variant).name) +
                       " ish ) [ " + std::to_string(total) + " lines ] >>>" + o.lineEnd;
    if (!part.empty())
        text += part + o.lineEnd;
    // Starts with the lines already written. Separators inside the body are added to neither count
    // nor total.
    size_t count = part.empty() ? 1 : 2;
    for (const std::string &line : lines) {
        text += line + o.lineEnd;
        ++count;
        if (o.separatorEvery > 0 && count % static_cast<size_t>(o.separatorEvery) == 0)
            text += "--- " + name + " (" + std::to_string(count) + "/" + std::to_string(total) + ") ---" +
                    o.lineEnd;
    }
    text += "--- " + name + " (" + std::to_string(total) + "/" + std::to_string(total) + ") ---" + o.lineEnd;
    return text;
}

} // namespace

std::vector<std::string> encodeFileLines(const std::vector<uint8_t> &data, const EncodeOptions &o) {
    return linesFor(headerRaw(o, static_cast<uint32_t>(data.size())), data, o);
}

std::string encodeFile(const std::vector<uint8_t> &data, const EncodeOptions &o) {
    const std::string name = o.base + (o.extension.empty() ? "" : "." + o.extension);
    return wrap(encodeFileLines(data, o), o, name, "");
}

// Cuts the data so that every volume but the last fills its blocks exactly, leaving 2 bytes for
// the volume's own CRC. Empty data gives no volumes. The volume number goes into one header byte,
// so the count must not exceed 255.
std::vector<std::string> encodeVolumes(const std::vector<uint8_t> &data, const EncodeOptions &o,
                                       int blocksPerVolume) {
    const int d = ish::variantInfo(o.variant).payload();
    const uint32_t z = static_cast<uint32_t>(blocksPerVolume * d * d - 2);
    const uint32_t size = static_cast<uint32_t>(data.size());
    const uint32_t count = (size + z - 1) / z;
    // Both checksums cover the whole file and are repeated in every volume header; the slice's own
    // CRC is added below.
    const uint16_t crc16 = ish::crc16(data.data(), data.size());
    const uint32_t crc32 = static_cast<uint32_t>(::crc32(0, data.data(), static_cast<uInt>(data.size())));
    const std::string name = o.base + (o.extension.empty() ? "" : "." + o.extension);
    std::vector<std::string> volumes;
    for (uint32_t v = 1; v <= count; ++v) {
        // The last slice is cut at the end of the data: 10000 bytes at 3598 a volume leave 2804
        // for volume 3.
        const size_t begin = static_cast<size_t>(v - 1) * z, end = std::min<size_t>(begin + z, size);
        const std::vector<uint8_t> slice(data.begin() + static_cast<long>(begin),
                                         data.begin() + static_cast<long>(end));
        const auto header = headerRaw(o, size, static_cast<uint8_t>(v), z, crc16, crc32,
                                      ish::crc16(slice.data(), slice.size()));
        volumes.push_back(
            wrap(linesFor(header, slice, o), o, name,
                 "<<< Part " + std::to_string(v) + "/" + std::to_string(count) + " [ 0 lines ] >>>"));
    }
    return volumes;
}

} // namespace ishtest
