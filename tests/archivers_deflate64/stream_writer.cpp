/*
 * Writes Deflate64 streams bit by bit and, beside them, the output they should decode to. Whatever
 * is written passes through bits(), which packs it into bytes. fixedBlock() or dynamicBlock() must
 * come first, as they set the codes that symbols and matches use until the next such block.
 * Literals, matches and stored blocks add to the expected output, while direct calls to bits(),
 * code() and symbol() do not, which lets a test write invalid streams. finish() comes last.
 */
#include "tests/archivers_deflate64/stream_writer.h"

#include <algorithm>
#include <stdexcept>

namespace d64test {
namespace {

// The smallest length of each symbol from 257 to 284, with the number of extra bits in the next
// table. Symbol 285 is left to match().
const uint32_t kLengthBase[28] = {3,  4,  5,  6,  7,  8,  9,  10, 11, 13,  15,  17,  19,  23,
                                  27, 31, 35, 43, 51, 59, 67, 83, 99, 115, 131, 163, 195, 227};
const unsigned kLengthExtra[28] = {0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2,
                                   2, 2, 3, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5};
const uint32_t kDistanceBase[32] = {1,    2,    3,    4,    5,    7,     9,     13,    17,    25,   33,
                                    49,   65,   97,   129,  193,  257,   385,   513,   769,   1025, 1537,
                                    2049, 3073, 4097, 6145, 8193, 12289, 16385, 24577, 32769, 49153};

} // namespace

// Fills each byte from its lowest bit and keeps the rest in acc_ for the next call. The value must
// fit in count bits, or its upper bits would mix with what is written next.
void StreamWriter::bits(uint32_t value, unsigned count) {
    acc_ |= uint64_t{value} << count_;
    count_ += count;
    while (count_ >= 8) {
        out_.push_back(static_cast<uint8_t>(acc_));
        acc_ >>= 8;
        count_ -= 8;
    }
}

// Huffman codes are sent highest bit first, unlike other fields, so the code is reversed before
// bits() writes it: 0011 in four bits goes out as 1100.
void StreamWriter::code(uint32_t code, unsigned length) {
    uint32_t reversed = 0;
    for (unsigned i = 0; i < length; ++i)
        reversed |= ((code >> i) & 1) << (length - 1 - i);
    bits(reversed, length);
}

// Shorter codes come first, and symbols of equal length go in order. Lengths {2, 1, 2} give the
// codes 10, 0 and 11. A symbol of length 0 keeps code 0, so its length has to be checked before
// the code is used.
StreamWriter::Code StreamWriter::canonical(const std::vector<uint8_t> &lengths) {
    Code c;
    c.lengths = lengths;
    c.codes.assign(lengths.size(), 0);
    uint32_t next = 0;
    for (unsigned len = 1; len <= 15; ++len, next <<= 1)
        for (size_t s = 0; s < lengths.size(); ++s)
            if (lengths[s] == len)
                c.codes[s] = next++;
    return c;
}

void StreamWriter::fixedBlock(bool final) {
    bits(final ? 1 : 0, 1);
    bits(1, 2);
    std::vector<uint8_t> lengths(288, 8);
    std::fill(lengths.begin() + 144, lengths.begin() + 256, 9);
    std::fill(lengths.begin() + 256, lengths.begin() + 280, 7);
    litLen_ = canonical(lengths);
    distance_ = canonical(std::vector<uint8_t>(32, 5));
}

void StreamWriter::dynamicBlock(bool final, const std::vector<uint8_t> &litLen,
                                const std::vector<uint8_t> &distance) {
    bits(final ? 1 : 0, 1);
    bits(2, 2);
    // Five bits hold the count less 257, so litLen needs 257 to 288 entries; distance needs 1 to
    // 32.
    bits(static_cast<uint32_t>(litLen.size() - 257), 5);
    bits(static_cast<uint32_t>(distance.size() - 1), 5);
    // Code lengths 0-15 each in four bits (a complete code of 16); 16, 17
    // and 18 unused. Sent in the format's order: 16 17 18 0 8 7 9 6 10 5 11
    // 4 12 3 13 2 14 1 15, all 19.
    bits(19 - 4, 4);
    static const unsigned order[19] = {16, 17, 18, 0, 8, 7, 9, 6, 10, 5, 11, 4, 12, 3, 13, 2, 14, 1, 15};
    for (unsigned s : order)
        bits(s < 16 ? 4 : 0, 3);
    for (const std::vector<uint8_t> *set : {&litLen, &distance})
        for (uint8_t len : *set)
            code(len, 4); // canonical code of symbol len among 16 four-bit codes is len itself
    litLen_ = canonical(litLen);
    distance_ = canonical(distance);
}

void StreamWriter::symbol(unsigned s) {
    // Without this check a symbol of length 0 would write no bits at all, and the stream would
    // silently lack it.
    if (litLen_.lengths.at(s) == 0)
        throw std::logic_error("symbol " + std::to_string(s) + " has no code in this block");
    code(litLen_.codes.at(s), litLen_.lengths.at(s));
}

void StreamWriter::literal(uint8_t byte) {
    symbol(byte);
    expected_.push_back(static_cast<char>(byte));
}

void StreamWriter::literals(const std::string &text) {
    for (char c : text)
        literal(static_cast<uint8_t>(c));
}

void StreamWriter::match(uint32_t length, uint32_t distance) {
    if (length > 258) {
        symbol(285);
        bits(length - 3, 16);
    } else {
        // Finds the last base not above the length, which must be at least 3 for the search to
        // stop. Length 40 gives base 35, so symbol 273 and 5 in three extra bits; 258 gives symbol
        // 284 with 31.
        unsigned s = 27;
        while (kLengthBase[s] > length)
            --s;
        symbol(257 + s);
        bits(length - kLengthBase[s], kLengthExtra[s]);
    }
    unsigned d = 31;
    while (kDistanceBase[d] > distance)
        --d;
    if (distance_.lengths.at(d) == 0)
        throw std::logic_error("distance symbol " + std::to_string(d) + " has no code in this block");
    code(distance_.codes.at(d), distance_.lengths.at(d));
    // Symbols 0 to 3 stand for one distance each; from 4 on, every second symbol adds an extra
    // bit, up to 14 for symbols 30 and 31. The distance must be from 1 to 65536.
    bits(distance - kDistanceBase[d], d < 4 ? 0 : d / 2 - 1);
    // Copies byte by byte because a match may run into its own output: after "ab", length 5 at
    // distance 2 adds "ababa".
    for (uint32_t i = 0; i < length; ++i)
        expected_.push_back(distance <= expected_.size() ? expected_[expected_.size() - distance] : '?');
}

void StreamWriter::storedBlock(bool final, const std::string &data) {
    bits(final ? 1 : 0, 1);
    bits(0, 2);
    // The length of a stored block starts on a byte boundary, so the rest of the current byte is
    // filled with zeros.
    if (count_ > 0)
        bits(0, 8 - count_);
    bits(static_cast<uint32_t>(data.size()), 16);
    bits(static_cast<uint32_t>(~data.size() & 0xFFFF), 16);
    for (char c : data)
        bits(static_cast<uint8_t>(c), 8);
    expected_ += data;
}

std::vector<uint8_t> StreamWriter::finish() {
    // Pads the last byte, which bits() would otherwise hold back. Anything written after this
    // would start past the padding.
    if (count_ > 0)
        bits(0, 8 - count_);
    return out_;
}

} // namespace d64test
