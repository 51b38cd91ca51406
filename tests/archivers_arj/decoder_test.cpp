// Edge cases of the bit input, the Huffman tables and both LZ77 decoders,
// on streams written bit by bit here.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "archivers/arj/bit_reader.h"
#include "archivers/arj/crc32.h"
#include "archivers/arj/fast_method_decoder.h"
#include "archivers/arj/huffman_table.h"
#include "archivers/arj/static_huffman_decoder.h"

namespace {

// MSB-first bit writer, the order the decoders read.
class BitWriter {
  public:
    void put(uint32_t value, unsigned n) {
        for (unsigned i = n; i-- > 0;) {
            if (used_ % 8 == 0)
                bytes_.push_back(0);
            if ((value >> i) & 1)
                bytes_.back() |= static_cast<uint8_t>(0x80 >> (used_ % 8));
            ++used_;
        }
    }
    const std::vector<uint8_t> &bytes() const { return bytes_; }

  private:
    std::vector<uint8_t> bytes_;
    size_t used_ = 0;
};

struct Result {
    arj::DecodeStatus status;
    std::string data;
};

Result runStaticHuffman(const std::vector<uint8_t> &stream, uint64_t originalSize) {
    arj::MemorySource source(stream.data(), stream.size());
    Result r;
    r.status = arj::decodeStaticHuffman(arj::kArjParams, source, 0, stream.size(), originalSize,
                                        [&](const uint8_t *p, size_t n) {
                                            r.data.append(reinterpret_cast<const char *>(p), n);
                                            return true;
                                        });
    return r;
}

Result runFast(const std::vector<uint8_t> &stream, uint64_t originalSize) {
    arj::MemorySource source(stream.data(), stream.size());
    Result r;
    r.status = arj::decodeFastMethod(source, 0, stream.size(), originalSize, [&](const uint8_t *p, size_t n) {
        r.data.append(reinterpret_cast<const char *>(p), n);
        return true;
    });
    return r;
}

// A block whose three tables are single-symbol codes: every symbol of the
// block is `mainSymbol`, matches use position slot `slot`, no bits per symbol.
void singleSymbolBlock(BitWriter &w, uint16_t count, uint16_t mainSymbol, uint8_t slot) {
    w.put(count, 16);
    w.put(0, 5); // T: count 0 ...
    w.put(0, 5); // ... and its only symbol
    w.put(0, 9); // C: count 0 ...
    w.put(mainSymbol, 9);
    w.put(0, 5); // P: count 0 ...
    w.put(slot, 5);
}

TEST(ArjCrc32, MatchesTheBitwiseDefinitionInEveryBuild) {
    std::vector<uint8_t> data(1000);
    std::mt19937 rng(9);
    for (auto &b : data)
        b = static_cast<uint8_t>(rng());
    auto bitwise = [](const uint8_t *p, size_t n) {
        uint32_t c = 0xFFFFFFFFu;
        for (size_t i = 0; i < n; ++i) {
            c ^= p[i];
            for (int k = 0; k < 8; ++k)
                c = (c >> 1) ^ ((c & 1) ? 0xEDB88320u : 0u);
        }
        return ~c;
    };
    const uint8_t check[] = {'1', '2', '3', '4', '5', '6', '7', '8', '9'};
    EXPECT_EQ(arj::crc32Update(0, check, 9), 0xCBF43926u);
    EXPECT_EQ(arj::crc32UpdatePortable(0, check, 9), 0xCBF43926u);
    for (size_t n : {0, 1, 7, 8, 9, 15, 16, 17, 999, 1000}) {
        EXPECT_EQ(arj::crc32Update(0, data.data(), n), bitwise(data.data(), n)) << n;
        EXPECT_EQ(arj::crc32UpdatePortable(0, data.data(), n), bitwise(data.data(), n)) << n;
        // Continued over two pieces.
        const size_t half = n / 3;
        EXPECT_EQ(arj::crc32UpdatePortable(arj::crc32UpdatePortable(0, data.data(), half), data.data() + half,
                                           n - half),
                  bitwise(data.data(), n))
            << n;
    }
}

TEST(ArjBitReader, ReadsAcrossBufferRefillsAndPadsWithCountedZeros) {
    // Larger than the reader's buffer, read in awkward widths.
    std::vector<uint8_t> data(arj::BitReader::kBufferSize * 2 + 13);
    std::mt19937 rng(5);
    for (auto &b : data)
        b = static_cast<uint8_t>(rng());
    arj::MemorySource source(data.data(), data.size());
    arj::BitReader reader(source, 0, data.size());
    const unsigned widths[] = {1, 7, 16, 3, 32, 25, 9, 13};
    uint64_t bit = 0;
    size_t step = 0;
    while (bit + 32 <= data.size() * 8) {
        const unsigned n = widths[step++ % 8];
        uint32_t expected = 0;
        for (unsigned i = 0; i < n; ++i, ++bit)
            expected = (expected << 1) | ((data[bit / 8] >> (7 - bit % 8)) & 1);
        ASSERT_EQ(reader.get(n), expected) << "at bit " << bit;
    }
    EXPECT_FALSE(reader.overrun());
    while (bit < data.size() * 8) {
        reader.get(1);
        ++bit;
    }
    EXPECT_FALSE(reader.overrun()); // every real bit consumed, none more
    EXPECT_EQ(reader.get(16), 0u);  // past the end: zeros ...
    EXPECT_TRUE(reader.overrun());  // ... and the overrun is seen
}

TEST(ArjBitReader, ReadsOnlyItsOwnRangeOfTheSource) {
    const std::vector<uint8_t> data = {0xFF, 0xA5, 0x5A, 0xFF};
    arj::MemorySource source(data.data(), data.size());
    arj::BitReader reader(source, 1, 2);
    EXPECT_EQ(reader.get(16), 0xA55Au);
    EXPECT_EQ(reader.get(8), 0u); // the 0xFF after the range is not the entry's
}

TEST(ArjHuffmanTable, AcceptsOnlyCompleteCodes) {
    struct Case {
        std::vector<uint8_t> lengths;
        bool complete;
    };
    const Case cases[] = {
        {{1, 1}, true},
        {{1, 2, 2}, true},
        {{1, 2}, false},    // incomplete
        {{1, 1, 1}, false}, // over-full
        {{0, 0, 0}, false}, // no code at all
        {{2, 2, 2, 2, 0}, true},
        {{1, 17, 17}, false}, // longer than 16 bits
        {{16, 16, 15, 14, 13, 12, 11, 10, 9, 8, 7, 6, 5, 4, 3, 2, 1}, true},
    };
    for (const Case &c : cases) {
        arj::HuffmanTable table(32, 8);
        EXPECT_EQ(table.build(c.lengths.data(), static_cast<unsigned>(c.lengths.size())), c.complete);
    }
}

TEST(ArjHuffmanTable, DecodesCodesShorterAndLongerThanTheRootTable) {
    // Lengths 16,16,15..1: symbol 16 has code 0, symbol 1 the all-ones 16-bit
    // code; root tables of 4 and 12 bits both need second-level lookups.
    const std::vector<uint8_t> lengths = {16, 16, 15, 14, 13, 12, 11, 10, 9, 8, 7, 6, 5, 4, 3, 2, 1};
    for (unsigned root : {4u, 8u, 12u}) {
        arj::HuffmanTable table(32, root);
        ASSERT_TRUE(table.build(lengths.data(), static_cast<unsigned>(lengths.size())));
        // Canonical codes: length 1 -> 0, length 2 -> 10, ..., length 16 -> 1..10 and 1..11.
        BitWriter w;
        std::vector<uint16_t> order;
        for (unsigned len = 1; len <= 15; ++len) {
            w.put(((1u << len) - 1) - 1, len); // len-1 ones then a zero
            order.push_back(static_cast<uint16_t>(17 - len));
        }
        w.put(0xFFFE, 16);
        order.push_back(0);
        w.put(0xFFFF, 16);
        order.push_back(1);
        arj::MemorySource source(w.bytes().data(), w.bytes().size());
        arj::BitReader reader(source, 0, w.bytes().size());
        for (uint16_t expected : order) {
            reader.refill();
            EXPECT_EQ(table.decode(reader.state()), expected) << "root " << root;
        }
        EXPECT_FALSE(reader.overrun());
    }
}

TEST(ArjStaticHuffman, SingleSymbolTablesConsumeNoBits) {
    BitWriter w;
    singleSymbolBlock(w, 5, 'A', 0);
    singleSymbolBlock(w, 1, 256 + 4 - 3, 0); // a match of 4 at distance 1
    const Result r = runStaticHuffman(w.bytes(), 9);
    EXPECT_EQ(r.status, arj::DecodeStatus::Ok);
    EXPECT_EQ(r.data, "AAAAAAAAA");
}

TEST(ArjStaticHuffman, RejectsImpossibleStreams) {
    struct Case {
        const char *what;
        std::vector<uint8_t> stream;
        uint64_t originalSize;
        arj::DecodeStatus status;
    };
    std::vector<Case> cases;
    {
        BitWriter w;
        singleSymbolBlock(w, 0, 'A', 0);
        w.put(0, 32);
        cases.push_back({"block of zero symbols", w.bytes(), 4, arj::DecodeStatus::BadTable});
    }
    {
        BitWriter w;
        w.put(1, 16);
        w.put(20, 5); // T count above 19
        w.put(0, 32);
        cases.push_back({"T count above the alphabet", w.bytes(), 4, arj::DecodeStatus::BadTable});
    }
    {
        BitWriter w;
        w.put(1, 16);
        w.put(0, 5);
        w.put(19, 5); // single T symbol outside the alphabet
        w.put(0, 32);
        cases.push_back({"T constant outside the alphabet", w.bytes(), 4, arj::DecodeStatus::BadTable});
    }
    {
        BitWriter w;
        w.put(1, 16);
        w.put(1, 5);
        w.put(0x7F, 7); // 7 + four more ones ...
        w.put(0x3F, 6); // ... climbing past 16
        w.put(0, 32);
        cases.push_back({"code length above 16", w.bytes(), 4, arj::DecodeStatus::BadTable});
    }
    {
        BitWriter w;
        w.put(1, 16);
        w.put(3, 5); // T: three lengths 1, 1, 0 and no zero run: complete
        w.put(1, 3);
        w.put(1, 3);
        w.put(0, 3);
        w.put(0, 2);
        w.put(511, 9); // C count above 510
        w.put(0, 32);
        cases.push_back({"C count above the alphabet", w.bytes(), 4, arj::DecodeStatus::BadTable});
    }
    {
        BitWriter w;
        w.put(1, 16);
        w.put(3, 5); // T: symbols 0 and 2 with 1-bit codes ("0" and "1")
        w.put(1, 3);
        w.put(0, 3);
        w.put(1, 3);
        w.put(0, 2);
        w.put(510, 9);
        w.put(1, 1);   // T symbol 2: a run of 20 + 9 bits ...
        w.put(511, 9); // ... 531 zeros: past the 510 symbols
        w.put(0, 32);
        cases.push_back({"zero run past the alphabet", w.bytes(), 4, arj::DecodeStatus::BadTable});
    }
    {
        BitWriter w;
        w.put(1, 16);
        w.put(3, 5); // T: one length of 1 only: incomplete
        w.put(1, 3);
        w.put(0, 3);
        w.put(0, 3);
        w.put(0, 2);
        w.put(0, 32);
        cases.push_back({"incomplete T code", w.bytes(), 4, arj::DecodeStatus::BadTable});
    }
    {
        BitWriter w;
        singleSymbolBlock(w, 1, 256, 0); // a match first: nothing to refer to
        cases.push_back({"back-reference before the start", w.bytes(), 3, arj::DecodeStatus::BadDistance});
    }
    {
        BitWriter w;
        singleSymbolBlock(w, 2, 'x', 0);
        singleSymbolBlock(w, 1, 256, 2); // slot 2: distance 3 or 4, only 2 bytes exist
        w.put(0, 1);
        cases.push_back({"back-reference one past the start", w.bytes(), 5, arj::DecodeStatus::BadDistance});
    }
    {
        BitWriter w;
        singleSymbolBlock(w, 1, 'x', 0);
        singleSymbolBlock(w, 1, 509, 0); // 256 bytes where 10 remain
        cases.push_back({"match past the original size", w.bytes(), 11, arj::DecodeStatus::Overflow});
    }
    cases.push_back({"no data at all", {}, 10, arj::DecodeStatus::Truncated});
    {
        BitWriter w;
        singleSymbolBlock(w, 3, 'x', 0);
        cases.push_back({"blocks run out before the size", w.bytes(), 4, arj::DecodeStatus::Truncated});
    }
    for (const Case &c : cases) {
        const Result r = runStaticHuffman(c.stream, c.originalSize);
        EXPECT_EQ(r.status, c.status) << c.what;
    }
}

TEST(ArjStaticHuffman, HugeSizeWithLittleDataStopsEarly) {
    // A 4 GiB entry whose data is three bytes must fail without decoding 4 GiB.
    BitWriter w;
    singleSymbolBlock(w, 1, 'x', 0);
    size_t delivered = 0;
    arj::MemorySource source(w.bytes().data(), w.bytes().size());
    const auto status = arj::decodeStaticHuffman(arj::kArjParams, source, 0, w.bytes().size(), 0xFFFFFFFFu,
                                                 [&](const uint8_t *, size_t n) {
                                                     delivered += n;
                                                     return true;
                                                 });
    EXPECT_NE(status, arj::DecodeStatus::Ok);
    EXPECT_LT(delivered, size_t{8} << 20);
}

TEST(ArjFastMethod, DecodesLiteralsAndOverlappingMatches) {
    BitWriter w;
    w.put(0, 1);
    w.put('a', 8);
    w.put(0, 1);
    w.put('b', 8);
    w.put(0x6, 3); // "110": three ones? no: two ones and a zero, then 2 bits
    w.put(0x3, 2); // value 3 + 3 = 6 -> length 8
    w.put(0, 1);   // position prefix "0", 9 bits
    w.put(1, 9);   // distance 2
    const Result r = runFast(w.bytes(), 10);
    EXPECT_EQ(r.status, arj::DecodeStatus::Ok);
    EXPECT_EQ(r.data, "ababababab");
}

TEST(ArjFastMethod, RejectsBadStreams) {
    struct Case {
        const char *what;
        std::vector<uint8_t> stream;
        uint64_t originalSize;
        arj::DecodeStatus status;
    };
    std::vector<Case> cases;
    {
        BitWriter w;
        w.put(0, 1);
        w.put('a', 8);
        w.put(0x2, 2); // "10": length 3 or 4
        w.put(0, 1);
        w.put(0, 1);
        w.put(1, 9); // distance 2, one byte exists
        cases.push_back({"back-reference before the start", w.bytes(), 5, arj::DecodeStatus::BadDistance});
    }
    {
        BitWriter w;
        w.put(0, 1);
        w.put('a', 8);
        w.put(0x7F, 7); // seven ones: length 129..256
        w.put(0x7F, 7);
        w.put(0, 1);
        w.put(0, 9);
        cases.push_back({"match past the original size", w.bytes(), 20, arj::DecodeStatus::Overflow});
    }
    {
        BitWriter w;
        w.put(0, 1);
        w.put('a', 8);
        cases.push_back({"data ends early", w.bytes(), 100, arj::DecodeStatus::Truncated});
    }
    for (const Case &c : cases)
        EXPECT_EQ(runFast(c.stream, c.originalSize).status, c.status) << c.what;
}

// The same decoder with LZH's parameters, on -lh5-, -lh6- and -lh7- files
// (level-2 headers) holding the 47,735-byte sample of the ARJ fixtures.
TEST(ArjStaticHuffman, DecodesLzhStreamsWithTheirParameters) {
    struct Case {
        const char *file;
        arj::StaticHuffmanParams params;
    };
    const Case cases[] = {
        {"lh5.lzh", {8192, 14, 4}}, {"lh6.lzh", {32768, 16, 5}}, {"lh7.lzh", {65536, 17, 5}}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.file);
        std::ifstream in(std::string(PELIMOOR_TESTDATA "/arj/lzh/") + c.file, std::ios::binary);
        const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)),
                                         std::istreambuf_iterator<char>());
        ASSERT_GT(bytes.size(), 44u);
        ASSERT_EQ(bytes[20], 2); // header level 2: the first u16 is the whole header's size
        const size_t header = bytes[0] | (bytes[1] << 8);
        const uint32_t packed = bytes[7] | (bytes[8] << 8) | (bytes[9] << 16) | (uint32_t{bytes[10]} << 24);
        const uint32_t original =
            bytes[11] | (bytes[12] << 8) | (bytes[13] << 16) | (uint32_t{bytes[14]} << 24);
        arj::MemorySource source(bytes.data(), bytes.size());
        uint32_t crc = 0;
        uint64_t produced = 0;
        const auto status = arj::decodeStaticHuffman(c.params, source, header, packed, original,
                                                     [&](const uint8_t *p, size_t n) {
                                                         crc = arj::crc32Update(crc, p, n);
                                                         produced += n;
                                                         return true;
                                                     });
        EXPECT_EQ(status, arj::DecodeStatus::Ok);
        EXPECT_EQ(produced, 47735u);
        EXPECT_EQ(crc, 0xBC73C095u); // the sample's CRC-32 in the ARJ fixtures
    }
}

} // namespace
