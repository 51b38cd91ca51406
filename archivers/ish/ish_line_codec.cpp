/*
 * Looks characters up in index tables, joins the indexes into numbers of a fixed bit width and
 * packs those into raw bytes. decodeLine checks the length and picks the decoder of the variant,
 * which feeds a BitWriter and gives up at the first value out of range, so raw may be partly
 * written on failure. lineCrcMatches is a separate step to run afterwards, because a damaged line
 * can still decode.
 */
#include "archivers/ish/ish_line_codec.h"

#include "archivers/ish/ish_alphabets.h"
#include "archivers/ish/ish_crc.h"

namespace ish {
namespace {

// Packs groups of bits into bytes, least significant bit first; bits past the
// end of the line are dropped.
class BitWriter {
  public:
    BitWriter(uint8_t *out, int size) : out_(out), size_(size) {}
    void put(uint32_t value, int bits) {
        acc_ |= static_cast<uint64_t>(value) << count_;
        count_ += bits;
        while (count_ >= 8) {
            // Bits are drained even when the line is full: jis7 delivers 24 + 37 * 13 = 505 bits
            // for 63 bytes (504), and the last one is dropped.
            if (pos_ < size_)
                out_[pos_++] = static_cast<uint8_t>(acc_);
            acc_ >>= 8;
            count_ -= 8;
        }
    }
    bool complete() {
        if (count_ > 0 && pos_ < size_)
            out_[pos_++] = static_cast<uint8_t>(acc_);
        count_ = 0;
        return pos_ == size_;
    }

  private:
    uint8_t *out_;
    int size_;
    int pos_ = 0;
    uint64_t acc_ = 0;
    int count_ = 0;
};

bool decodeJis7(const uint8_t *t, uint8_t *raw) {
    const ReverseMap &a91 = alphabets().a91Index;
    BitWriter out(raw, 63);
    for (int i = 0; i < 4; ++i) {
        const int v = a91[t[i]];
        if (v < 0 || v >= 64)
            return false;
        out.put(static_cast<uint32_t>(v), 6);
    }
    for (int i = 4; i < 78; i += 2) {
        const int h = a91[t[i]], l = a91[t[i + 1]];
        if (h < 0 || l < 0)
            return false;
        const int g = h * 91 + l;
        // Two base-91 digits reach 8280 but 13 bits hold only 8191, so h = 90 with l = 1 passes
        // and with l = 2 fails.
        if (g >= 8192)
            return false;
        out.put(static_cast<uint32_t>(g), 13);
    }
    return out.complete();
}

bool decodeJis8(const uint8_t *t, uint8_t *raw) {
    const ReverseMap &a128 = alphabets().a128Index;
    BitWriter out(raw, 69);
    for (int i = 0; i < 79; ++i) {
        const int v = a128[t[i]];
        if (v < 0)
            return false;
        out.put(static_cast<uint32_t>(v), 7);
    }
    return out.complete();
}

bool decodeShiftJis(const uint8_t *t, uint8_t *raw) {
    const Alphabets &a = alphabets();
    BitWriter out(raw, 73);
    const int first = a.a128Index[t[0]];
    if (first < 0)
        return false;
    out.put(static_cast<uint32_t>(first), 7);
    // True when the previous byte was a lead byte; the next one is then looked up in the s2 table
    // instead of s1.
    bool trail = false;
    int digits[2];
    for (int i = 1; i < 77; ++i) {
        int d;
        if (trail) {
            d = a.s2Index[t[i]];
            trail = false;
        } else {
            d = a.s1Index[t[i]];
            trail = a.leadByte[t[i]];
        }
        if (d < 0)
            return false;
        // Digits pair up by byte position, not by character, so one pair may straddle two
        // characters.
        digits[(i - 1) & 1] = d;
        if ((i - 1) & 1) {
            const int g = digits[0] * 182 + digits[1];
            // The limit of 15 bits: digits 180 and 7 give 32767 and pass, 180 and 8 fail.
            if (g >= 32768)
                return false;
            out.put(static_cast<uint32_t>(g), 15);
        }
    }
    int v;
    if (trail) {
        v = a.s2Index[t[77]];
    } else {
        uint8_t c = t[77];
        // A lead byte cannot stand last, with no room for its second byte, so 0xC9..0xDF are moved
        // to 0x89..0x9F before the lookup.
        if (c >= 0xC9 && c <= 0xDF)
            c = static_cast<uint8_t>(c - 0x40);
        v = a.s1Index[c];
    }
    if (v < 0 || v >= 128)
        return false;
    out.put(static_cast<uint32_t>(v), 7);
    return out.complete();
}

bool decodeNonKana(const uint8_t *t, uint8_t *raw) {
    const Alphabets &a = alphabets();
    BitWriter out(raw, 69);
    const int first = a.a91Index[t[0]];
    if (first < 0)
        return false;
    // Eight bits, so the first character alone sets raw[0], the line number.
    out.put(static_cast<uint32_t>(first), 8);
    int used = 0; // characters consumed after the first
    const uint8_t *p = t + 1;
    while (used < 76) {
        const int lead = a.nlIndex[p[used]];
        if (lead >= 0) {
            const int trail = a.s2Index[p[used + 1]];
            if (trail < 0)
                return false;
            // These groups start just past the largest h * 123 + l, which is 90 * 123 + 122 =
            // 11192. Lead 2 with trail 5 gives 11193 + 364 + 5 = 11562.
            const int g = 11193 + lead * 182 + trail;
            if (g >= 16384)
                return false;
            out.put(static_cast<uint32_t>(g), 14);
            used += 2;
            continue;
        }
        const int h = a.a91Index[p[used]], l = a.nxIndex[p[used + 1]];
        if (h < 0 || l < 0)
            return false;
        out.put(static_cast<uint32_t>(h * 123 + l), 14);
        used += 2;
        // A third character carries 7 more bits, which keeps the rate at 7 bits per character but
        // lets the loop end at 76, 77 or 78.
        if (l >= 91) {
            const int extra = a.s2Index[p[used]];
            if (extra < 0 || extra >= 128)
                return false;
            out.put(static_cast<uint32_t>(extra), 7);
            used += 1;
        }
    }
    // After 76 characters 8 + 532 bits are out and the last two add 13, making 553; after 77 it is
    // 8 + 539 + 5 = 552, exactly 69 bytes. After 78 the line is already full.
    if (used == 76) {
        const int h = a.a91Index[p[76]], l = a.a91Index[p[77]];
        if (h < 0 || l < 0 || h * 91 + l >= 8192)
            return false;
        out.put(static_cast<uint32_t>(h * 91 + l), 13);
    } else if (used == 77) {
        const int v = a.a91Index[p[77]];
        if (v < 0 || v >= 32)
            return false;
        out.put(static_cast<uint32_t>(v), 5);
    }
    return out.complete();
}

} // namespace

bool decodeLine(Variant variant, const uint8_t *text, size_t size, uint8_t *raw) {
    // The decoders index up to textLength - 1 with no check of their own, so this test must come
    // first.
    if (size < static_cast<size_t>(variantInfo(variant).textLength))
        return false;
    switch (variant) {
    case Variant::Jis7:
        return decodeJis7(text, raw);
    case Variant::Jis8:
        return decodeJis8(text, raw);
    case Variant::ShiftJis:
        return decodeShiftJis(text, raw);
    case Variant::NonKana:
        return decodeNonKana(text, raw);
    }
    return false;
}

bool lineCrcMatches(const uint8_t *raw, int rawLength) {
    const uint16_t stored = static_cast<uint16_t>(raw[rawLength - 2] << 8 | raw[rawLength - 1]);
    return crc16(raw, static_cast<size_t>(rawLength - 2)) == stored;
}

} // namespace ish
