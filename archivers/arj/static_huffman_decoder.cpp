/*
 * Decodes LZ77 data stored in blocks, each with a symbol count and three Huffman tables of its
 * own. The header reader fills the tables, then the main loop turns symbols into bytes or matches
 * in a sliding window until the entry's original size is reached. Blocks and window chunks end
 * independently, so the symbols left in a block carry over from one round to the next. The entry
 * function must check the parameters before it constructs the decoder, whose tables have fixed
 * capacities.
 */
#include "archivers/arj/static_huffman_decoder.h"

#include <algorithm>
#include <cstring>

#include "archivers/arj/bit_reader.h"
#include "archivers/arj/huffman_table.h"

namespace arj {
namespace {

constexpr unsigned kMinMatch = 3;
constexpr unsigned kMaxMatch = 256;
constexpr unsigned kLiteralCodes = 256;
// One symbol for each match length 3..256 follows the 256 literals.
constexpr unsigned kMainCodes = kLiteralCodes + kMaxMatch - kMinMatch + 1; // 510
constexpr unsigned kMainCountBits = 9;
constexpr unsigned kLengthCodes = 19;
constexpr unsigned kLengthCountBits = 5;
constexpr unsigned kMaxPositionCodes = 24;
constexpr unsigned kMainRootBits = 12;
constexpr unsigned kSmallRootBits = 8;

#define ARJ_UNLIKELY(x) __builtin_expect(!!(x), 0)

// State for one entry. It starts with no symbols left in a block, so the first round of run reads
// a header before any table is used.
class Decoder {
  public:
    Decoder(const StaticHuffmanParams &params, ByteSource &source, uint64_t offset, uint64_t compressedSize,
            uint64_t originalSize)
        : params_(params), bits_(source, offset, compressedSize),
          window_(params.dictionarySize, originalSize), main_(kMainCodes, kMainRootBits),
          lengths_(kLengthCodes, kSmallRootBits), positions_(kMaxPositionCodes, kSmallRootBits) {}

    DecodeStatus run(uint64_t originalSize, const ChunkSink &sink);

  private:
    DecodeStatus readBlockHeader();
    bool readSmallTable(HuffmanTable &table, unsigned symbols, unsigned countBits, unsigned zeroRunAfter);
    bool readMainTable();

    const StaticHuffmanParams params_;
    BitReader bits_;
    LzWindow window_;
    HuffmanTable main_;
    HuffmanTable lengths_;
    HuffmanTable positions_;
    uint32_t blockLeft_ = 0;
    // Scratch space shared by the three tables. This works because each build finishes with the
    // lengths before the next table is read.
    uint8_t codeLengths_[kMainCodes];
};

// The code-length table (T) and the position table (P): a count, then one
// length per symbol, 0..6 in three bits and 7 or more as 111 followed by ones
// and a zero. After the third T length a two-bit count of zeros follows.
bool Decoder::readSmallTable(HuffmanTable &table, unsigned symbols, unsigned countBits,
                             unsigned zeroRunAfter) {
    const unsigned n = bits_.get(countBits);
    // A count of 0 means a one-symbol alphabet: the symbol's number follows and using it later
    // costs no bits.
    if (n == 0) {
        const unsigned only = bits_.get(countBits);
        if (only >= symbols)
            return false;
        table.setSingle(static_cast<uint16_t>(only));
        return true;
    }
    if (n > symbols)
        return false;
    // Symbols from n on have no stored length and must count as unused, not keep lengths left by
    // an earlier table.
    std::memset(codeLengths_, 0, symbols);
    unsigned i = 0;
    while (i < n) {
        unsigned len = bits_.get(3);
        if (len == 7) {
            // 1110 means 7, 11110 means 8. Refusing lengths above 16 also ends the loop on an
            // endless row of ones.
            while (bits_.get(1) == 1) {
                if (++len > HuffmanTable::kMaxCodeLength)
                    return false;
            }
        }
        codeLengths_[i++] = static_cast<uint8_t>(len);
        // Tested after i has advanced, so passing 0 turns the zero run off, as the position table
        // does.
        if (i == zeroRunAfter) {
            unsigned zeros = bits_.get(2);
            // The run may pass n but not the alphabet's end.
            while (zeros-- > 0 && i < symbols)
                codeLengths_[i++] = 0;
        }
    }
    return table.build(codeLengths_, symbols);
}

// The main table (C): its lengths are coded with T; T symbols 0, 1 and 2 are
// runs of zeros (1, 3..18, 20..531), the others lengths 1..16.
bool Decoder::readMainTable() {
    const unsigned n = bits_.get(kMainCountBits);
    if (n == 0) {
        const unsigned only = bits_.get(kMainCountBits);
        if (only >= kMainCodes)
            return false;
        main_.setSingle(static_cast<uint16_t>(only));
        return true;
    }
    if (n > kMainCodes)
        return false;
    std::memset(codeLengths_, 0, kMainCodes);
    unsigned i = 0;
    while (i < n) {
        // decode does not fetch bits itself and needs 16 of them at hand.
        bits_.refill();
        const unsigned t = lengths_.decode(bits_.state());
        unsigned run;
        if (t == 0)
            run = 1;
        else if (t == 1)
            run = bits_.get(4) + 3;
        else if (t == 2)
            run = bits_.get(9) + 20;
        else {
            // Symbols 0..2 are taken by the zero runs, so symbol 3 means length 1 and symbol 18
            // means length 16.
            codeLengths_[i++] = static_cast<uint8_t>(t - 2);
            continue;
        }
        // A run may pass the announced count n, but not the end of the array.
        if (i + run > kMainCodes)
            return false;
        // Skipping is enough, since the array was cleared above.
        i += run;
    }
    return main_.build(codeLengths_, kMainCodes);
}

DecodeStatus Decoder::readBlockHeader() {
    blockLeft_ = bits_.get(16);
    // A block without symbols is refused, so every accepted header lets the main loop advance.
    if (blockLeft_ == 0)
        return bits_.overrun() ? DecodeStatus::Truncated : DecodeStatus::BadTable;
    // The order is that of the stream, and the first table must be ready before the main one
    // because it decodes the main table's lengths.
    if (!readSmallTable(lengths_, kLengthCodes, kLengthCountBits, 3) || !readMainTable() ||
        !readSmallTable(positions_, params_.positionCodes, params_.positionBits, 0))
        return bits_.overrun() ? DecodeStatus::Truncated : DecodeStatus::BadTable;
    return DecodeStatus::Ok;
}

DecodeStatus Decoder::run(uint64_t originalSize, const ChunkSink &sink) {
    uint64_t produced = 0;
    const size_t dictionary = params_.dictionarySize;
    while (produced < originalSize) {
        if (blockLeft_ == 0) {
            const DecodeStatus status = readBlockHeader();
            if (status != DecodeStatus::Ok)
                return status;
        }
        uint8_t *const start = window_.cursor();
        uint8_t *const lowest = window_.begin();
        const uint64_t remaining = originalSize - produced;
        uint8_t *const limit = start + std::min<uint64_t>(remaining, window_.chunkEnd() - start);
        uint8_t *out = start;
        // The count and bit state live in locals during the inner loop and are written back after
        // it, on the error paths too.
        uint32_t left = blockLeft_;
        BitReader::State s = bits_.state();
        const HuffmanTable::View mainCode = main_.view();
        const HuffmanTable::View positionCode = positions_.view();
        DecodeStatus status = DecodeStatus::Ok;
        while (out < limit && left > 0) {
            // One round takes at most 16 bits of main code, 16 of position code and 22 extra bits,
            // 54 in all, so a single refill at the top serves the whole round.
            if (ARJ_UNLIKELY(!BitReader::refillFast(s))) {
                bits_.state() = s;
                bits_.refillSlow();
                s = bits_.state();
            }
            --left;
            const uint32_t sym = mainCode.decode(s);
            if (sym < kLiteralCodes) {
                *out++ = static_cast<uint8_t>(sym);
                continue;
            }
            // Symbol 256 is a match of 3 bytes and symbol 509 one of 256.
            const size_t length = sym - (kLiteralCodes - kMinMatch);
            const unsigned slot = positionCode.decode(s);
            size_t distance = slot + 1;
            // Slots 0 and 1 are distances 1 and 2. From slot 2 on each range doubles: slot 2 has
            // one extra bit for 3..4, slot 3 two for 5..8, slot 16 fifteen for 32769..65536.
            if (slot >= 2) {
                const unsigned extra = slot - 1;
                distance = (size_t{1} << extra) + BitReader::take(s, extra) + 1;
            }
            // Both tests are needed: slots can express more than the dictionary size, and the
            // window can hold more than the dictionary as well as, early on, less.
            if (ARJ_UNLIKELY(distance > dictionary || distance > static_cast<size_t>(out - lowest))) {
                status = DecodeStatus::BadDistance;
                break;
            }
            // Compared with what the entry still lacks, not with the chunk, since a match may
            // spill over the chunk's end into the slack.
            if (ARJ_UNLIKELY(length > remaining - static_cast<uint64_t>(out - start))) {
                status = DecodeStatus::Overflow;
                break;
            }
            out = LzWindow::copyMatch(out, distance, length);
        }
        bits_.state() = s;
        blockLeft_ = left;
        produced += static_cast<uint64_t>(out - start);
        window_.setCursor(out);
        // An overrun takes precedence, because bits past the end can decode into a match that
        // merely looks wrong.
        if (status != DecodeStatus::Ok)
            return bits_.overrun() ? DecodeStatus::Truncated : status;
        // A block may end with the chunk half full; its output then stays in the window and the
        // next block appends to it, which keeps the sink's pieces large.
        if (out >= window_.chunkEnd() || produced == originalSize) {
            if (!window_.flush(sink))
                return DecodeStatus::Stopped;
        }
        if (bits_.paddingExhausted())
            return DecodeStatus::Truncated;
    }
    // Reaching the full size is not proof of success: the last symbols may have been decoded from
    // bits past the end or after a failed read.
    if (bits_.overrun() || bits_.readFailed())
        return DecodeStatus::Truncated;
    return DecodeStatus::Ok;
}

} // namespace

DecodeStatus decodeStaticHuffman(const StaticHuffmanParams &params, ByteSource &source, uint64_t offset,
                                 uint64_t compressedSize, uint64_t originalSize, const ChunkSink &sink) {
    // positionCodes must fit the table built for 24 symbols, and it also bounds the extra bits a
    // distance can take. A dictionary of 0 would leave no distance valid.
    if (params.positionCodes < 2 || params.positionCodes > kMaxPositionCodes || params.positionBits == 0 ||
        params.positionBits > 8 || params.dictionarySize == 0 ||
        params.dictionarySize > (size_t{1} << (params.positionCodes - 1)) * 2)
        return DecodeStatus::BadTable;
    Decoder decoder(params, source, offset, compressedSize, originalSize);
    return decoder.run(originalSize, sink);
}

} // namespace arj
