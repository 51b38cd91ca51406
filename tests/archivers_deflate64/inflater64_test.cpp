/*
 * Checks a Deflate64 decoder on whole streams, then the Huffman tables it looks codes up in on
 * their own. A StreamWriter writes a stream and keeps the output it stands for, decode() runs the
 * stream through an Inflater64 in pieces of chosen sizes, and the tests compare status, output,
 * error text and bytes used. Damaged streams are written bit by bit or made by cutting a good one.
 * The table tests work out canonical codes themselves and look each one up in a DecodeTable.
 */
#include "archivers/deflate64/decode_table.h"
#include "archivers/deflate64/inflater64.h"
#include "tests/archivers_deflate64/stream_writer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <random>
#include <string>
#include <vector>

using d64test::StreamWriter;
using deflate64::Inflater64;
using deflate64::Status;

namespace {

struct Decoded {
    Status status = Status::NeedInput;
    std::string output;
    std::string error;
    uint64_t streamBytes = 0;
};

// Feeds the stream in pieces of the given sizes (cycled; 0 = all at once),
// then finishes.
Decoded decode(const std::vector<uint8_t> &stream, std::vector<size_t> pieces = {0}) {
    Inflater64 inflater;
    Decoded d;
    // Returning true lets the decoder go on; SinkStopsTheDecoder covers a sink that returns false.
    const Inflater64::Sink sink = [&](const uint8_t *p, size_t n) {
        d.output.append(reinterpret_cast<const char *>(p), n);
        return true;
    };
    size_t at = 0;
    // The first status other than NeedInput ends the feeding, so later pieces are not handed over.
    // With pieces {2, 3}, a stream of 9 bytes goes in as 2, 3, 2, 2. The list of pieces must not
    // be empty, because k is taken modulo its size.
    for (size_t k = 0; at < stream.size() && d.status == Status::NeedInput; ++k) {
        const size_t piece = pieces[k % pieces.size()];
        const size_t n = piece == 0 ? stream.size() - at : std::min(piece, stream.size() - at);
        d.status = inflater.feed(stream.data() + at, n, sink);
        at += n;
    }
    // Only finish() tells the decoder that no more input will come, which is what turns a
    // cut-short stream from NeedInput into Damaged. An empty stream skips the loop and comes
    // straight here.
    if (d.status == Status::NeedInput)
        d.status = inflater.finish(sink);
    d.error = inflater.error();
    d.streamBytes = inflater.streamBytes();
    // Every test that decodes through this helper also checks the decoder's own count against what
    // the sink received.
    EXPECT_EQ(inflater.totalOut(), d.output.size());
    return d;
}

// Where two outputs first differ ("same" when they do not), for messages
// that stay short.
std::string firstDifference(const std::string &got, const std::string &want) {
    if (got == want)
        return "same";
    // When one output is the beginning of the other, i stops at the shorter length, so a missing
    // tail is reported at the place where it starts.
    size_t i = 0;
    while (i < got.size() && i < want.size() && got[i] == want[i])
        ++i;
    return "differ at " + std::to_string(i) + " of " + std::to_string(got.size()) + " (want " +
           std::to_string(want.size()) + ")";
}

// Text that does not repeat within 64 KiB, so that matches copy known bytes.
std::string distinctText(size_t size) {
    std::string text;
    // The product wraps modulo 2^32, and since the multiplier is odd, different values of i give
    // different numbers. The text starts "0,2654435761,1013904226,". A match copied from a wrong
    // distance therefore shows up as different bytes.
    for (unsigned i = 0; text.size() < size; ++i)
        text += std::to_string(i * 2654435761u) + ",";
    text.resize(size);
    return text;
}

// A valid stream: 64 KiB of history in a stored block, then fixed-code
// blocks that use what Deflate64 adds to Deflate.
StreamWriter windowStream() {
    StreamWriter w;
    // 65535 is the most a stored block's 16-bit length can hold, so one literal has to follow
    // before distance 65536 is valid.
    w.storedBlock(false, distinctText(65535));
    w.fixedBlock(false);
    w.literal('#');      // 65536 bytes now
    w.match(40, 65536);  // distance symbol 31, all 14 extra bits set
    w.match(12, 32769);  // distance symbol 30, no extra bits
    w.match(7, 49152);   // the last distance of symbol 30
    // The match is longer than both its distance and the 64 KiB window, so the copy has to repeat
    // bytes it has just written.
    w.match(65538, 3);   // length symbol 285, all 16 extra bits set
    w.match(259, 65536); // 285 for the first length Deflate cannot code
    w.endOfBlock();
    w.fixedBlock(true);
    w.literals("end");
    w.endOfBlock();
    return w;
}

// In Deflate64, symbol 285 means 3 plus a 16-bit number, where Deflate gives it the fixed length
// 258. It can thus also code short lengths that have symbols of their own. The test writes the
// symbol by hand because StreamWriter::match() uses 285 only for lengths above 258.
TEST(Inflater64, LengthSymbol285CarriesSixteenExtraBits) {
    struct Case {
        uint32_t length;
        uint32_t extraBits; // as stored after symbol 285
    } cases[] = {{3, 0}, {258, 255}, {259, 256}, {4096, 4093}, {65538, 65535}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.length);
        StreamWriter w;
        w.fixedBlock(true);
        // Distance 2 repeats "ab" for the whole match, so even positions hold 'a' and odd ones 'b'
        // whatever the length.
        w.literals("ab");
        w.symbol(285);
        w.bits(c.extraBits, 16);
        w.bits(0b10000, 5); // distance symbol 1 (distance 2), code 00001 read first bit first
        w.endOfBlock();
        const Decoded d = decode(w.finish());
        ASSERT_EQ(d.status, Status::End) << d.error;
        ASSERT_EQ(d.output.size(), 2 + c.length);
        for (size_t i = 0; i < d.output.size(); ++i)
            ASSERT_EQ(d.output[i], i % 2 ? 'b' : 'a') << i;
    }
}

TEST(Inflater64, DistanceSymbols30And31AndTheWholeWindow) {
    StreamWriter w = windowStream();
    const Decoded d = decode(w.finish());
    ASSERT_EQ(d.status, Status::End) << d.error;
    EXPECT_EQ(firstDifference(d.output, w.expected()), "same");
    // The terms follow windowStream(): the stored block and the literal, the five matches in
    // order, then "end".
    EXPECT_EQ(d.output.size(), 65536u + 40 + 12 + 7 + 65538 + 259 + 3);
    EXPECT_EQ(d.output.substr(65536, 40), d.output.substr(0, 40)); // from the very start of the window
}

// A distance is valid up to the number of bytes already produced, with 65536 as the largest. The
// pairs sit on both sides of that limit, and 200000 shows that older history beyond the window
// does no harm.
TEST(Inflater64, DistancesBeforeTheStartAreDamaged) {
    struct Case {
        size_t history;
        uint32_t distance;
        bool valid;
    } cases[] = {{100, 100, true},      {100, 101, false},     {32768, 32769, false}, {40000, 40000, true},
                 {40000, 49153, false}, {65535, 65536, false}, {65536, 65536, true},  {200000, 65536, true}};
    for (const Case &c : cases) {
        SCOPED_TRACE(std::to_string(c.history) + " back " + std::to_string(c.distance));
        StreamWriter w;
        const std::string text = distinctText(c.history);
        // A stored block holds at most 65535 bytes, so longer history is split: 200000 bytes take
        // four blocks, the last of 3395.
        for (size_t at = 0; at < text.size(); at += 65535)
            w.storedBlock(false, text.substr(at, 65535));
        w.fixedBlock(true);
        // For the invalid distances the writer still produces the match and puts '?' in its
        // expected output, which is compared only in the valid cases.
        w.match(10, c.distance);
        w.endOfBlock();
        const Decoded d = decode(w.finish());
        if (c.valid) {
            ASSERT_EQ(d.status, Status::End) << d.error;
            EXPECT_EQ(firstDifference(d.output, w.expected()), "same");
        } else {
            EXPECT_EQ(d.status, Status::Damaged);
            EXPECT_NE(d.error.find("reaches back"), std::string::npos) << d.error;
        }
    }
}

// A dynamic block whose codes run from 1 to 15 bits: the long ones are
// decoded through the second-level tables, in the symbol loop.
TEST(Inflater64, DynamicBlockWithCodesUpToFifteenBits) {
    std::vector<uint8_t> litLen(286, 0), distance(32, 0);
    const unsigned litSymbols[16] = {'e', ' ', 't', 'a', 'o', 'i', 'n', 's',
                                     'h', 'r', 256, 285, 257, 'x', 'y', 'z'};
    const unsigned distSymbols[16] = {0, 4, 8, 12, 16, 20, 24, 28, 1, 2, 3, 5, 6, 7, 31, 30};
    // The lengths 1 to 15 and a second 15 make a complete code: 1/2 + 1/4 + ... + 1/32768 +
    // 1/32768 = 1. Symbols early in the lists get the short codes, so 'e' takes one bit and 'z'
    // fifteen.
    for (unsigned k = 0; k < 16; ++k) {
        litLen[litSymbols[k]] = static_cast<uint8_t>(k < 15 ? k + 1 : 15);
        distance[distSymbols[k]] = static_cast<uint8_t>(k < 15 ? k + 1 : 15);
    }
    StreamWriter w;
    w.storedBlock(false, distinctText(65535));
    w.dynamicBlock(false, litLen, distance);
    // The text may use only characters listed in litSymbols; the writer throws for a symbol that
    // has no code in the block.
    w.literals("zyx the hearts sit in a rain zzz yyy xxx");
    w.match(3, 1);        // length symbol 257, distance symbol 0 (one bit)
    w.match(1000, 65536); // 285 (12 bits), distance symbol 31 (15 bits)
    w.match(300, 40000);  // ... and 30 (15 bits)
    w.match(259, 3);      // distance symbol 2 (10 bits)
    w.literals("xyz");
    w.endOfBlock();
    w.dynamicBlock(true, litLen, distance);
    w.literals("the rest");
    w.endOfBlock();
    const std::vector<uint8_t> stream = w.finish();
    // Pieces of one byte split the long codes and their extra bits between calls to feed(), so a
    // half-read symbol has to survive until the next piece.
    for (const std::vector<size_t> &pieces :
         {std::vector<size_t>{0}, std::vector<size_t>{1}, std::vector<size_t>{5, 999}}) {
        SCOPED_TRACE(pieces.front());
        const Decoded d = decode(stream, pieces);
        ASSERT_EQ(d.status, Status::End) << d.error;
        EXPECT_EQ(firstDifference(d.output, w.expected()), "same");
    }
}

TEST(Inflater64, AnyPieceSizesGiveTheSameOutput) {
    StreamWriter w = windowStream();
    const std::vector<uint8_t> stream = w.finish();
    const std::vector<std::vector<size_t>> pieceSizes = {{1}, {2, 3}, {7}, {17, 1, 4096}, {65536}, {100000}};
    for (const auto &pieces : pieceSizes) {
        SCOPED_TRACE(pieces.front());
        const Decoded d = decode(stream, pieces);
        ASSERT_EQ(d.status, Status::End) << d.error;
        EXPECT_EQ(firstDifference(d.output, w.expected()), "same");
        // Nothing follows the final block here, so the decoder must count the whole stream as
        // used, however it was cut up.
        EXPECT_EQ(d.streamBytes, stream.size());
    }
}

TEST(Inflater64, EveryCutShortStreamIsDamaged) {
    StreamWriter w;
    w.storedBlock(false, "stored text");
    w.fixedBlock(false);
    w.literals("fixed");
    w.match(300, 5);
    w.endOfBlock();
    // The empty final block ends the stream with its length and complement, four bytes that are
    // all needed. Cutting off even the last byte therefore leaves the stream unfinished.
    w.storedBlock(true, "");
    const std::vector<uint8_t> stream = w.finish();
    // The whole stream must decode first, so that a failure below comes from the cut alone.
    ASSERT_EQ(decode(stream).status, Status::End);
    for (size_t cut = 0; cut < stream.size(); ++cut) {
        SCOPED_TRACE(cut);
        const Decoded d = decode(std::vector<uint8_t>(stream.begin(), stream.begin() + cut), {1});
        EXPECT_EQ(d.status, Status::Damaged);
        EXPECT_NE(d.error.find("ends before"), std::string::npos) << d.error;
    }
}

// Each case writes a stream that breaks one rule of the format, and its error is a piece of text
// the decoder's message must contain. This tells the intended failure from some other one.
TEST(Inflater64, InvalidStreams) {
    struct Case {
        const char *what;
        std::function<void(StreamWriter &)> write;
        const char *error;
    } cases[] = {
        {"block type 3", [](StreamWriter &w) { w.bits(0b111, 3); }, "block type"},
        {"literal/length symbol 286",
         [](StreamWriter &w) {
             w.fixedBlock(true);
             // The fixed code gives 288 symbols a code, so 286 can be written although no length
             // belongs to it.
             w.symbol(286);
         },
         "literal/length"},
        {"literal/length symbol 287",
         [](StreamWriter &w) {
             w.fixedBlock(true);
             w.literal('x');
             w.symbol(287);
         },
         "literal/length"},
        {"stored length and complement disagree",
         [](StreamWriter &w) {
             // Final bit 1 and type 0, then five bits of padding up to the byte boundary. The
             // complement of length 5 would be 0xFFFA, not 5.
             w.bits(1, 3);
             w.bits(0, 5);
             w.bits(5, 16);
             w.bits(5, 16);
         },
         "complement"},
        {"dynamic block with 287 literal/length codes",
         [](StreamWriter &w) {
             w.bits(0b101, 3);
             // The field counts from 257, so 30 announces 257 + 30 = 287 codes, one more than the
             // format allows.
             w.bits(30, 5);
             w.bits(0, 5);
             w.bits(0, 4);
         },
         "too many"},
        {"dynamic block whose code length code is incomplete",
         [](StreamWriter &w) {
             w.bits(0b101, 3);
             w.bits(0, 5);
             w.bits(0, 5);
             // A count field of 0 means four code lengths are sent, for symbols 16, 17, 18 and 0.
             // The first gets one bit and the nine zero bits leave the other three without a code,
             // so half of the code space is unused.
             w.bits(0, 4);
             w.bits(1, 3); // only symbol 16 has a code
             w.bits(0, 9);
         },
         "code length"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        StreamWriter w;
        c.write(w);
        std::vector<uint8_t> stream = w.finish();
        stream.resize(stream.size() + 64, 0); // never short of bits
        const Decoded d = decode(stream);
        EXPECT_EQ(d.status, Status::Damaged);
        EXPECT_NE(d.error.find(c.error), std::string::npos) << d.error;
    }
}

TEST(Inflater64, EmptyStreamAndBytesAfterTheEnd) {
    // Read from the lowest bit, 0x03 0x00 is the final bit 1, type 1 (fixed codes) and the seven
    // zero bits of end-of-block: a complete stream without data.
    const Decoded empty = decode({0x03, 0x00});
    EXPECT_EQ(empty.status, Status::End) << empty.error;
    EXPECT_EQ(empty.output, "");

    StreamWriter w;
    w.fixedBlock(true);
    w.literals("data");
    w.endOfBlock();
    std::vector<uint8_t> stream = w.finish();
    const size_t length = stream.size();
    stream.insert(stream.end(), {0xFF, 0xFF, 0xFF});
    const Decoded d = decode(stream, {1});
    EXPECT_EQ(d.status, Status::End);
    EXPECT_EQ(d.output, "data");
    // The extra bytes must not count, since a caller finds what follows the compressed data by
    // this number.
    EXPECT_EQ(d.streamBytes, length);
}

TEST(Inflater64, SinkStopsTheDecoder) {
    StreamWriter w = windowStream();
    const std::vector<uint8_t> stream = w.finish();
    Inflater64 inflater;
    size_t calls = 0;
    const Inflater64::Sink refuse = [&](const uint8_t *, size_t) {
        ++calls;
        return false;
    };
    Status status = inflater.feed(stream.data(), stream.size(), refuse);
    // Output may be held back until finish(), so the refusal can come from either call. The single
    // call counted below shows that nothing more is offered once the sink has refused.
    if (status == Status::NeedInput)
        status = inflater.finish(refuse);
    EXPECT_EQ(status, Status::Stopped);
    EXPECT_EQ(calls, 1u);
}

TEST(Inflater64, RandomBytesNeverOverrunTheOutput) {
    // Whatever the input, the decoder ends, fails or asks for more, within
    // the output its matches can make.
    std::mt19937 rng(7);
    for (int round = 0; round < 300; ++round) {
        std::vector<uint8_t> stream(1 + rng() % 2000);
        for (uint8_t &b : stream)
            b = static_cast<uint8_t>(rng());
        const Decoded d = decode(stream, {1 + rng() % 64});
        EXPECT_NE(d.status, Status::NeedInput);
        // A match takes at least one bit and gives at most 65538 bytes, so eight matches per input
        // byte is a bound no stream can pass.
        EXPECT_LE(d.output.size(), stream.size() * 8 * 65538);
    }
}

} // namespace

namespace {

// Second-level tables: complete codes with lengths 1 to 15 (and two of 15),
// their symbols spread over the alphabet, looked up the way the decoder does
// for every code, with random bits after it.
TEST(DecodeTable, CodesLongerThanTheRootTable) {
    using namespace deflate64;
    struct Case {
        Alphabet alphabet;
        unsigned symbols, rootBits;
    } cases[] = {{Alphabet::LitLen, kLitLenSymbols, 11}, {Alphabet::Distance, kDistanceSymbols, 8}};
    std::mt19937 rng(3);
    for (const Case &c : cases) {
        for (int round = 0; round < 20; ++round) {
            SCOPED_TRACE(std::to_string(c.symbols) + " symbols, round " + std::to_string(round));
            std::vector<unsigned> order(c.symbols);
            for (unsigned i = 0; i < c.symbols; ++i)
                order[i] = i;
            std::shuffle(order.begin(), order.end(), rng);
            std::vector<uint8_t> lengths(c.symbols, 0);
            for (unsigned k = 0; k < 16; ++k)
                lengths[order[k]] = static_cast<uint8_t>(k < 15 ? k + 1 : 15);
            DecodeTable table(c.alphabet, c.rootBits);
            ASSERT_TRUE(table.build(lengths.data(), c.symbols));
            // Canonical codes: by length, then by symbol.
            uint32_t code = 0;
            // Codes count up within a length and shift left by one when the length grows, which
            // gives 0, 10, 110 and so on, up to two codes of 15 bits.
            for (unsigned len = 1; len <= kMaxCodeLength; ++len, code <<= 1) {
                for (unsigned s = 0; s < c.symbols; ++s) {
                    if (lengths[s] != len)
                        continue;
                    uint64_t bits = 0;
                    // The decoder reads the lowest bit first while a code is sent from its highest
                    // bit, so the code is turned round: 110 becomes 011.
                    for (unsigned i = 0; i < len; ++i)
                        bits |= uint64_t{(code >> (len - 1 - i)) & 1} << i;
                    // The bits above the code stand for whatever follows in the stream and must
                    // not change the entry found.
                    bits |= (uint64_t{rng()} << 32 | rng()) << len;
                    ++code;
                    // The low rootBits bits index the root table. A longer code meets a link
                    // there: its value is where the second table starts, and its extraBits is how
                    // many of the following bits index that table.
                    uint32_t e = table.entries()[bits & ((1u << c.rootBits) - 1)];
                    if (e & entry::kSubtable)
                        e = table.entries()[entry::value(e) +
                                            ((bits >> c.rootBits) & ((1u << entry::extraBits(e)) - 1))];
                    // 286 and 287 take part in the code but are invalid.
                    EXPECT_EQ((e & entry::kInvalid) != 0, c.alphabet == Alphabet::LitLen && s >= 286)
                        << "symbol " << s;
                    // Entries in a second table must also give the full length of the code, not
                    // just the part beyond the root bits.
                    EXPECT_EQ(entry::codeLength(e), len) << "symbol " << s;
                    if (c.alphabet == Alphabet::LitLen && s < 256)
                        EXPECT_EQ(entry::value(e), s);
                    if (c.alphabet == Alphabet::LitLen && s == 256)
                        EXPECT_TRUE(e & entry::kEndOfBlock);
                    if (c.alphabet == Alphabet::Distance && s == 31)
                        EXPECT_EQ(entry::value(e), 49153u);
                }
            }
        }
    }
}

TEST(DecodeTable, OverSubscribedAndIncompleteCodes) {
    using namespace deflate64;
    DecodeTable litLen(Alphabet::LitLen, 11), distance(Alphabet::Distance, 8);
    // Three codes of one bit need 3/2 of the code space.
    const uint8_t three[3] = {1, 1, 1}; // over-subscribed
    EXPECT_FALSE(litLen.build(three, 3));
    // 1/2 + 1/4 fills only three quarters of the code space, so some bit patterns would have no
    // meaning.
    const uint8_t gap[3] = {1, 2, 0}; // incomplete
    EXPECT_FALSE(litLen.build(gap, 3));
    const uint8_t lone[2] = {0, 1}; // one code of one bit: allowed
    EXPECT_TRUE(distance.build(lone, 2));
    const uint8_t none[4] = {0, 0, 0, 0}; // no distance codes: a block of literals
    EXPECT_TRUE(distance.build(none, 4));
    // The same lengths fail for literals and lengths, because a block needs at least a code for
    // its end.
    EXPECT_FALSE(litLen.build(none, 4));
}

} // namespace
