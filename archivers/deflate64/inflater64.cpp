/*
 * Decodes a Deflate64 stream through fixed input and output buffers. feed() puts new bytes behind
 * the unread ones and calls run(), a state machine that takes turns between a block's header and
 * its body until input runs short, the sink refuses output or the final block ends. finish() makes
 * the same run without waiting for more input. Progress is kept in members, so a block left
 * between two symbols or stored bytes is resumed by the next call. Output gathers until its buffer
 * fills or the stream ends; the newest 64 KiB stay as match history.
 */
#include "archivers/deflate64/inflater64.h"

#include "archivers/deflate64/decode_table.h"

#include <algorithm>
#include <cstring>

namespace deflate64 {
namespace {

constexpr size_t kWindow = 64 * 1024;
constexpr size_t kOutChunk = 256 * 1024; // output handed out at a time
constexpr size_t kMaxMatch = 65538;
constexpr size_t kCopySlack = 32; // match copies may write this far past their end
constexpr size_t kInCapacity = 128 * 1024;
// Past the input: zeros, so that the bit buffer may always load eight bytes
// and a dynamic block header can be read to its end before it is checked.
constexpr size_t kPad = 1024;
// A dynamic block header takes at most 3 + 14 + 19 * 3 + 320 * 14 bits.
constexpr size_t kHeaderMargin = 640;
// One length/distance pair takes at most 60 bits, read by two refills.
constexpr size_t kSymbolMargin = 16;
constexpr unsigned kLitLenRootBits = 11;
constexpr unsigned kDistanceRootBits = 8;
// Code length codes have 3-bit lengths, so none exceeds 7 bits and the root table resolves them
// without a second level.
constexpr unsigned kCodeLengthRootBits = 7;

const char *const kTruncated = "the data ends before the stream does";

// Reads eight bytes so that the first lands in the lowest bits, as LSB-first input needs; memcpy
// allows any alignment.
inline uint64_t load64(const uint8_t *p) {
    uint64_t v;
    std::memcpy(&v, p, 8);
#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_BIG_ENDIAN__
    v = __builtin_bswap64(v);
#endif
    return v;
}

// The tables for block type 1. The literal/length code is complete only with symbols 286 and 287
// counted in: 152 codes of 8 bits, 112 of 9 and 24 of 7 give 152/256 + 112/512 + 24/128 = 1.
struct FixedTables {
    DecodeTable litLen{Alphabet::LitLen, kLitLenRootBits};
    DecodeTable distance{Alphabet::Distance, kDistanceRootBits};
    FixedTables() {
        uint8_t lengths[kLitLenSymbols];
        std::fill(lengths, lengths + 144, 8);
        std::fill(lengths + 144, lengths + 256, 9);
        std::fill(lengths + 256, lengths + 280, 7);
        std::fill(lengths + 280, lengths + 288, 8);
        litLen.build(lengths, kLitLenSymbols);
        // All 32 distance codes of five bits; Deflate64 uses 30 and 31.
        std::fill(lengths, lengths + kDistanceSymbols, 5);
        distance.build(lengths, kDistanceSymbols);
    }
};

// Built on the first call and shared by all decoders; the static never moves, so entry pointers
// into it stay valid between calls.
const FixedTables &fixedTables() {
    static const FixedTables tables;
    return tables;
}

// Copies a match of length bytes from distance back; may write up to 15
// bytes past the end. distance >= 1.
inline uint8_t *copyMatch(uint8_t *out, uint32_t distance, uint32_t length) {
    uint8_t *const end = out + length;
    const uint8_t *src = out - distance;
    // From 16 up, source and target of one 16-byte copy cannot overlap. The loop copies before it
    // tests, so length must not be 0.
    if (distance >= 16) {
        do {
            std::memcpy(out, src, 16);
            out += 16;
            src += 16;
        } while (out < end);
    } else if (distance == 1) {
        std::memset(out, *src, length);
    } else {
        // A multiple of the distance of at least eight repeats the pattern
        // too: write that much byte by byte, then eight bytes at a time.
        const uint32_t period = distance >= 8 ? distance : distance * ((8 + distance - 1) / distance);
        // For distance 3 the period is 3 * ((8 + 2) / 3) = 9: nine single bytes lay down three
        // repeats, after which 8-byte copies from nine back no longer overlap. A match shorter
        // than the period ends in the byte loop.
        uint8_t *const bytewise = out + std::min(period, length);
        while (out < bytewise)
            *out++ = *src++;
        src = out - period;
        while (out < end) {
            std::memcpy(out, src, 8);
            out += 8;
            src += 8;
        }
    }
    return end;
}

} // namespace

// The position pointers are set from in_ and out_, which works because the class declares each
// buffer before its pointers. The output buffer may start uninitialized: decodeCodes refuses
// distances that reach before the first byte written.
Inflater64::Inflater64()
    : in_(new uint8_t[kInCapacity + kPad]()), next_(in_.get()),
      out_(new uint8_t[kWindow + kOutChunk + kMaxMatch + kCopySlack]), outPos_(out_.get()),
      flushed_(out_.get()), litLen_(std::make_unique<DecodeTable>(Alphabet::LitLen, kLitLenRootBits)),
      distance_(std::make_unique<DecodeTable>(Alphabet::Distance, kDistanceRootBits)),
      codeLength_(std::make_unique<DecodeTable>(Alphabet::CodeLength, kCodeLengthRootBits)) {}

// Defined here, where DecodeTable is a complete type, as the unique_ptr members need to delete it.
Inflater64::~Inflater64() = default;

// Moves the data through the input buffer piece by piece, decoding after each. The loop tests size
// at its end, so a call with size 0 still makes one run.
Status Inflater64::feed(const uint8_t *data, size_t size, const Sink &sink) {
    do {
        if (phase_ == Phase::Done)
            return Status::End;
        if (phase_ == Phase::Failed)
            return Status::Damaged;
        // Drop what has been read, keeping eight bytes before the next one:
        // a stored block gives back the whole bytes of the bit buffer.
        const size_t read = static_cast<size_t>(next_ - in_.get());
        const size_t drop = read > 8 ? read - 8 : 0;
        if (drop > 0) {
            std::memmove(in_.get(), in_.get() + drop, inEnd_ - drop);
            inEnd_ -= drop;
            next_ -= drop;
            inBase_ += drop;
        }
        // There is room on every turn: run() asks for input only with fewer than kHeaderMargin
        // bytes unread, and the rest has just been dropped.
        const size_t n = std::min(size, kInCapacity - inEnd_);
        if (n > 0)
            std::memcpy(in_.get() + inEnd_, data, n);
        inEnd_ += n;
        // The padding moves with the end of the input; without this, bytes left from earlier
        // pieces would be read as stream data past inEnd_.
        std::memset(in_.get() + inEnd_, 0, kPad);
        data += n;
        size -= n;
        const Status status = run(false, sink);
        if (status != Status::NeedInput)
            return status;
    } while (size > 0);
    return Status::NeedInput;
}

Status Inflater64::finish(const Sink &sink) {
    if (phase_ == Phase::Done)
        return Status::End;
    if (phase_ == Phase::Failed)
        return Status::Damaged;
    return run(true, sink);
}

// Makes the failure permanent, as feed() and finish() test the phase first. Only the pointer is
// kept, so why must be a string that outlives the decoder.
Status Inflater64::fail(const char *why) {
    phase_ = Phase::Failed;
    error_ = why;
    return Status::Damaged;
}

// Tops the buffer up to 56 to 63 bits without a loop. With 13 bits held, next_ moves (63 - 13) >>
// 3 = 6 bytes and the count becomes 13 | 56 = 61. Bits loaded above the count are ORed in again by
// the next refill with the same values, which holds only while next_ is not moved otherwise.
void Inflater64::refill() {
    bitBuffer_ |= load64(next_) << bitCount_;
    next_ += (63 - bitCount_) >> 3;
    bitCount_ |= 56;
}

// Takes the next n bits. One refill guarantees 56, so n must not exceed that.
uint32_t Inflater64::bits(unsigned n) {
    if (bitCount_ < n)
        refill();
    const uint32_t v = static_cast<uint32_t>(bitBuffer_ & ((uint64_t{1} << n) - 1));
    bitBuffer_ >>= n;
    bitCount_ -= n;
    return v;
}

// Bits loaded but not yet used do not count: with next_ 7 bytes in and 53 bits held, 56 - 53 = 3
// bits are consumed.
uint64_t Inflater64::consumedBits() const {
    return (inBase_ + static_cast<uint64_t>(next_ - in_.get())) * 8 - bitCount_;
}

bool Inflater64::overrun() const {
    return consumedBits() > (inBase_ + inEnd_) * 8;
}

size_t Inflater64::availableBytes() const {
    const size_t read = static_cast<size_t>(next_ - in_.get());
    return read < inEnd_ ? inEnd_ - read : 0;
}

// Hands over everything since flushed_. If the sink refuses, flushed_ and totalOut_ stay as they
// were.
bool Inflater64::flush(const Sink &sink, bool all) {
    uint8_t *const limit = out_.get() + kWindow + kOutChunk;
    const size_t n = static_cast<size_t>(outPos_ - flushed_);
    if (n > 0) {
        if (!sink(flushed_, n))
            return false;
        totalOut_ += n;
    }
    flushed_ = outPos_;
    // Sliding is needed only when the buffer is full and more will follow. Afterwards 64 KiB of
    // history lie before outPos_, enough for the longest distance, 65536.
    if (!all && outPos_ >= limit) {
        // Keep the last 64 KiB as the window for the matches to come.
        std::memmove(out_.get(), outPos_ - kWindow, kWindow);
        outPos_ = flushed_ = out_.get() + kWindow;
    }
    return true;
}

// Runs phases until one cannot go on. last means that no more input will come: nothing waits for a
// margin then, and reading into the padding is reported as truncation.
Status Inflater64::run(bool last, const Sink &sink) {
    for (;;) {
        switch (phase_) {
        case Phase::BlockHeader:
            // finalBlock_ was set by the header of the block that has just ended, so this must
            // come before another header is read.
            if (finalBlock_) {
                phase_ = Phase::Done;
                streamBytes_ = (consumedBits() + 7) / 8;
                return flush(sink, true) ? Status::End : Status::Stopped;
            }
            // Headers are read in one go and cannot be resumed, so the largest one must be
            // buffered first. A 100-byte stream therefore decodes nothing in feed() and is left to
            // finish().
            if (!last && availableBytes() < kHeaderMargin)
                return Status::NeedInput;
            if (!readBlockHeader(last))
                return Status::Damaged;
            break;
        case Phase::Stored: {
            const Status status = copyStored(last, sink);
            // End here means only that the stored block is complete; the stream goes on with the
            // next header.
            if (status != Status::End)
                return status;
            phase_ = Phase::BlockHeader;
            break;
        }
        case Phase::Codes:
            switch (decodeCodes(last)) {
            case Step::BlockEnd:
                if (last && overrun())
                    return fail(kTruncated);
                phase_ = Phase::BlockHeader;
                break;
            case Step::NeedInput:
                return Status::NeedInput;
            case Step::OutputFull:
                if (!flush(sink, false))
                    return Status::Stopped;
                break;
            case Step::Damaged:
                // Padding zeros can decode to an invalid code, so an overrun takes precedence as
                // the reason.
                return fail(last && overrun() ? kTruncated : error_);
            }
            break;
        case Phase::Done:
            return Status::End;
        case Phase::Failed:
            return Status::Damaged;
        }
    }
}

// Reads the final-block flag and the type, then prepares that type's body. On false, fail() has
// already been called.
bool Inflater64::readBlockHeader(bool last) {
    finalBlock_ = bits(1) != 0;
    switch (bits(2)) {
    case 0:
        if (!startStored(last))
            return false;
        break;
    case 1:
        litLenEntries_ = fixedTables().litLen.entries();
        distanceEntries_ = fixedTables().distance.entries();
        litLenBits_ = kLitLenRootBits;
        distanceBits_ = kDistanceRootBits;
        phase_ = Phase::Codes;
        break;
    case 2:
        if (!readDynamicTables()) {
            if (last && overrun())
                error_ = kTruncated;
            fail(error_);
            return false;
        }
        phase_ = Phase::Codes;
        break;
    default:
        fail("invalid block type");
        return false;
    }
    if (last && overrun()) {
        fail(kTruncated);
        return false;
    }
    return true;
}

// Reads the code length code, then with it the lengths of both main codes as one run, and builds
// their tables. Sets error_ on false but leaves the phase to the caller.
bool Inflater64::readDynamicTables() {
    static constexpr uint8_t kOrder[kCodeLengthSymbols] = {16, 17, 18, 0, 8,  7, 9,  6, 10, 5,
                                                           11, 4,  12, 3, 13, 2, 14, 1, 15};
    const unsigned litLenCount = bits(5) + 257;
    const unsigned distanceCount = bits(5) + 1;
    const unsigned codeLengthCount = bits(4) + 4;
    // Five bits allow up to 31 + 257 = 288, but 287 and 288 would give lengths to the invalid
    // symbols. The distance count needs no such test, as all 32 are valid.
    if (litLenCount > 286) {
        error_ = "too many literal/length codes";
        return false;
    }
    uint8_t lengths[kLitLenSymbols + kDistanceSymbols] = {};
    for (unsigned i = 0; i < codeLengthCount; ++i)
        lengths[kOrder[i]] = static_cast<uint8_t>(bits(3));
    if (!codeLength_->build(lengths, kCodeLengthSymbols)) {
        error_ = "invalid code length code";
        return false;
    }
    const uint32_t *table = codeLength_->entries();
    const unsigned total = litLenCount + distanceCount;
    std::memset(lengths, 0, sizeof lengths);
    for (unsigned i = 0; i < total;) {
        // Sixteen bits cover a code of up to 7 bits and its up to 7 extra bits.
        if (bitCount_ < 16)
            refill();
        const uint32_t e = table[bitBuffer_ & ((1u << kCodeLengthRootBits) - 1)];
        if (e & entry::kInvalid) {
            error_ = "invalid code length code";
            return false;
        }
        bitBuffer_ >>= entry::codeLength(e);
        bitCount_ -= entry::codeLength(e);
        const unsigned symbol = entry::value(e);
        if (symbol < 16) {
            lengths[i++] = static_cast<uint8_t>(symbol);
            continue;
        }
        uint8_t repeated = 0;
        unsigned count;
        if (symbol == 16) {
            if (i == 0) {
                error_ = "a repeated code length with none before it";
                return false;
            }
            repeated = lengths[i - 1];
            count = 3 + bits(2);
        } else if (symbol == 17) {
            count = 3 + bits(3);
        } else {
            count = 11 + bits(7);
        }
        // A repeat may cross from the literal/length lengths into the distance lengths; only the
        // total bounds it. With 257 + 1 = 258 lengths and i at 250, a count of 8 fits and 9 is
        // refused.
        if (i + count > total) {
            error_ = "code lengths repeated past their end";
            return false;
        }
        std::memset(lengths + i, repeated, count);
        i += count;
    }
    if (lengths[256] == 0) {
        error_ = "no end-of-block code";
        return false;
    }
    if (!litLen_->build(lengths, litLenCount)) {
        error_ = "invalid literal/length code";
        return false;
    }
    if (!distance_->build(lengths + litLenCount, distanceCount)) {
        error_ = "invalid distance code";
        return false;
    }
    // Taken after both builds, since the pointers lead into storage that a build may replace.
    litLenEntries_ = litLen_->entries();
    distanceEntries_ = distance_->entries();
    litLenBits_ = kLitLenRootBits;
    distanceBits_ = kDistanceRootBits;
    return true;
}

bool Inflater64::startStored(bool last) {
    // To the next byte boundary, then give the whole bytes of the bit
    // buffer back to the input.
    bitBuffer_ >>= bitCount_ & 7;
    bitCount_ &= ~7u;
    // With 61 bits held, 5 are dropped and next_ goes back 56 / 8 = 7 bytes. The buffer is then
    // zeroed, because a later refill would OR new bytes over the old bits.
    next_ -= bitCount_ / 8;
    bitBuffer_ = 0;
    bitCount_ = 0;
    if (availableBytes() < 4) {
        fail(last ? kTruncated : "internal: stored block header not buffered");
        return false;
    }
    const uint32_t length = next_[0] | (next_[1] << 8);
    const uint32_t complement = next_[2] | (next_[3] << 8);
    next_ += 4;
    // Length 5 comes with complement 0xFFFA; inverting that in 32 bits also sets the upper half,
    // hence the mask. Length 0 is valid and copies nothing.
    if (length != (~complement & 0xFFFF)) {
        fail("stored block length does not match its complement");
        return false;
    }
    storedLeft_ = length;
    phase_ = Phase::Stored;
    return true;
}

Status Inflater64::copyStored(bool last, const Sink &sink) {
    uint8_t *const limit = out_.get() + kWindow + kOutChunk;
    while (storedLeft_ > 0) {
        // A match may have left outPos_ beyond limit, so this must precede the subtraction below,
        // which would wrap. It also means that n can be 0 only for lack of input.
        if (outPos_ >= limit && !flush(sink, false))
            return Status::Stopped;
        const size_t n =
            std::min({size_t{storedLeft_}, availableBytes(), static_cast<size_t>(limit - outPos_)});
        if (n == 0)
            return last ? fail(kTruncated) : Status::NeedInput;
        std::memcpy(outPos_, next_, n);
        outPos_ += n;
        next_ += n;
        storedLeft_ -= static_cast<uint32_t>(n);
    }
    return Status::End;
}

// Decodes symbols with the bit buffer and positions in locals, and writes them back at the single
// exit below the loop, so that every outcome leaves a state to resume from. Limits are tested only
// between symbols; a length and its distance are never split.
Inflater64::Step Inflater64::decodeCodes(bool last) {
    using namespace entry;
    uint64_t bitbuf = bitBuffer_;
    unsigned count = bitCount_;
    const uint8_t *in = next_;
    uint8_t *out = outPos_;
    const uint8_t *const inStart = in_.get();
    // Without the last input, stop while a whole pair is surely buffered;
    // with it, read on into the padding and check for an overrun instead.
    if (!last && inEnd_ < kSymbolMargin)
        return Step::NeedInput;
    const uint8_t *const inLimit =
        last ? inStart + inEnd_ + kPad - kSymbolMargin : inStart + inEnd_ - kSymbolMargin;
    const uint64_t validBits = uint64_t{inEnd_} * 8;
    uint8_t *const outLimit = out_.get() + kWindow + kOutChunk;
    const uint8_t *const outStart = out_.get();
    const uint32_t *const litTable = litLenEntries_;
    const uint32_t *const distTable = distanceEntries_;
    const unsigned litBits = litLenBits_, distBits = distanceBits_;
    const uint64_t litMask = (uint64_t{1} << litBits) - 1, distMask = (uint64_t{1} << distBits) - 1;
    Step step;

#define D64_REFILL()                                                                                         \
    do {                                                                                                     \
        bitbuf |= load64(in) << count;                                                                       \
        in += (63 - count) >> 3;                                                                             \
        count |= 56;                                                                                         \
    } while (0)

    for (;;) {
        if (in > inLimit) {
            step = Step::NeedInput;
            break;
        }
        // Tested before each symbol, so a match starts below the limit and overshoots it by less
        // than kMaxMatch, which the buffer has room for.
        if (out >= outLimit) {
            step = Step::OutputFull;
            break;
        }
        if (last && static_cast<uint64_t>(in - inStart) * 8 - count > validBits) {
            error_ = kTruncated;
            step = Step::Damaged;
            break;
        }
        D64_REFILL();
        uint32_t e = litTable[bitbuf & litMask];
        // A code longer than the root leads to a second table, indexed by the bits after the
        // root's: for an index width of 2, (bitbuf >> 11) & 3.
        if (e & kSubtable)
            e = litTable[value(e) + ((bitbuf >> litBits) & ((1u << extraBits(e)) - 1))];
        bitbuf >>= codeLength(e);
        count -= codeLength(e);
        if (e & kLiteral) {
            *out++ = static_cast<uint8_t>(value(e));
            continue;
        }
        if (e & (kEndOfBlock | kInvalid)) {
            if (e & kInvalid) {
                error_ = "invalid literal/length code";
                step = Step::Damaged;
            } else {
                step = Step::BlockEnd;
            }
            break;
        }
        unsigned extra = extraBits(e);
        const uint32_t length = value(e) + static_cast<uint32_t>(bitbuf & ((uint64_t{1} << extra) - 1));
        bitbuf >>= extra;
        count -= extra;

        // A length takes up to 15 + 16 = 31 bits, leaving perhaps 25 of 56, while a distance can
        // need 15 + 14 = 29.
        D64_REFILL();
        uint32_t d = distTable[bitbuf & distMask];
        if (d & kSubtable)
            d = distTable[value(d) + ((bitbuf >> distBits) & ((1u << extraBits(d)) - 1))];
        if (d & kInvalid) {
            error_ = "invalid distance code";
            step = Step::Damaged;
            break;
        }
        bitbuf >>= codeLength(d);
        count -= codeLength(d);
        extra = extraBits(d);
        const uint32_t distance = value(d) + static_cast<uint32_t>(bitbuf & ((uint64_t{1} << extra) - 1));
        bitbuf >>= extra;
        count -= extra;
        // Matters until the buffer first slides; from then on at least 64 KiB always precede out.
        if (distance > static_cast<size_t>(out - outStart)) {
            error_ = "a distance reaches back before the start of the data";
            step = Step::Damaged;
            break;
        }
        out = copyMatch(out, distance, length);
    }
#undef D64_REFILL

    bitBuffer_ = bitbuf;
    bitCount_ = count;
    next_ = in;
    outPos_ = out;
    return step;
}

} // namespace deflate64
