#include "tests/archivers_deflate64/stream_writer.h"

namespace d64test {
namespace {

const uint32_t kLengthBase[28] = {3,  4,  5,  6,  7,  8,  9,  10, 11, 13,  15,  17,  19,  23,
                                  27, 31, 35, 43, 51, 59, 67, 83, 99, 115, 131, 163, 195, 227};
const unsigned kLengthExtra[28] = {0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2,
                                   2, 2, 3, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5};
const uint32_t kDistanceBase[32] = {1,    2,    3,    4,    5,    7,     9,     13,    17,    25,   33,
                                    49,   65,   97,   129,  193,  257,   385,   513,   769,   1025, 1537,
                                    2049, 3073, 4097, 6145, 8193, 12289, 16385, 24577, 32769, 49153};

} // namespace

void StreamWriter::bits(uint32_t value, unsigned count) {
    acc_ |= uint64_t{value} << count_;
    count_ += count;
    while (count_ >= 8) {
        out_.push_back(static_cast<uint8_t>(acc_));
        acc_ >>= 8;
        count_ -= 8;
    }
}

void StreamWriter::code(uint32_t code, unsigned length) {
    uint32_t reversed = 0;
    for (unsigned i = 0; i < length; ++i)
        reversed |= ((code >> i) & 1) << (length - 1 - i);
    bits(reversed, length);
}

void StreamWriter::fixedBlock(bool final) {
    bits(final ? 1 : 0, 1);
    bits(1, 2);
}

void StreamWriter::symbol(unsigned s) {
    if (s < 144)
        code(0x30 + s, 8);
    else if (s < 256)
        code(0x190 + s - 144, 9);
    else if (s < 280)
        code(s - 256, 7);
    else
        code(0xC0 + s - 280, 8);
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
        unsigned s = 27;
        while (kLengthBase[s] > length)
            --s;
        symbol(257 + s);
        bits(length - kLengthBase[s], kLengthExtra[s]);
    }
    unsigned d = 31;
    while (kDistanceBase[d] > distance)
        --d;
    code(d, 5);
    bits(distance - kDistanceBase[d], d < 4 ? 0 : d / 2 - 1);
    for (uint32_t i = 0; i < length; ++i)
        expected_.push_back(distance <= expected_.size() ? expected_[expected_.size() - distance] : '?');
}

void StreamWriter::storedBlock(bool final, const std::string &data) {
    bits(final ? 1 : 0, 1);
    bits(0, 2);
    if (count_ > 0)
        bits(0, 8 - count_);
    bits(static_cast<uint32_t>(data.size()), 16);
    bits(static_cast<uint32_t>(~data.size() & 0xFFFF), 16);
    for (char c : data)
        bits(static_cast<uint8_t>(c), 8);
    expected_ += data;
}

std::vector<uint8_t> StreamWriter::finish() {
    if (count_ > 0)
        bits(0, 8 - count_);
    return out_;
}

} // namespace d64test
