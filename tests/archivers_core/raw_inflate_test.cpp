// The core's streaming inflate (ISA-L or zlib, whichever the build has) on
// streams made with zlib: fed and drained in pieces of every size, it gives
// the data, its CRC32 and where the stream ends; damaged and cut-short
// streams never end well; a stream made against a preset dictionary decodes
// with that dictionary only.
#include "archivers/core/raw_inflate.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <string>
#include <vector>

namespace {

using archcore::RawInflate;

std::vector<uint8_t> sampleText(size_t size) {
    std::vector<uint8_t> text;
    uint32_t x = 12345;
    while (text.size() < size) {
        x = x * 1103515245 + 12345;
        const std::string word = "word" + std::to_string((x >> 16) % 500) + ((x & 7) == 0 ? "\n" : " ");
        text.insert(text.end(), word.begin(), word.end());
    }
    text.resize(size);
    return text;
}

std::vector<uint8_t> rawDeflate(const std::vector<uint8_t> &data,
                                const std::vector<uint8_t> &dictionary = {}) {
    z_stream zs{};
    deflateInit2(&zs, 6, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY);
    if (!dictionary.empty())
        deflateSetDictionary(&zs, dictionary.data(), static_cast<uInt>(dictionary.size()));
    std::vector<uint8_t> out(deflateBound(&zs, data.size()));
    zs.next_in = const_cast<uint8_t *>(data.data());
    zs.avail_in = static_cast<uInt>(data.size());
    zs.next_out = out.data();
    zs.avail_out = static_cast<uInt>(out.size());
    deflate(&zs, Z_FINISH);
    out.resize(zs.total_out);
    deflateEnd(&zs);
    return out;
}

struct Inflated {
    RawInflate::Status status = RawInflate::Status::Progress;
    std::vector<uint8_t> out;
};

// Feeds the stream inPiece bytes at a time into outPiece bytes of room.
Inflated inflateAll(RawInflate &inflater, const std::vector<uint8_t> &stream, size_t inPiece,
                    size_t outPiece) {
    Inflated r;
    std::vector<uint8_t> room(outPiece);
    size_t fed = 0;
    for (int idle = 0; idle < 2;) {
        const size_t n = std::min(inPiece, stream.size() - fed);
        const uint8_t *in = stream.data() + fed;
        size_t left = n, produced = 0;
        r.status = inflater.run(in, left, room.data(), room.size(), produced);
        fed += n - left;
        r.out.insert(r.out.end(), room.begin(), room.begin() + produced);
        if (r.status != RawInflate::Status::Progress)
            break;
        idle = fed == stream.size() && produced == 0 ? idle + 1 : 0;
    }
    return r;
}

TEST(RawInflate, GivesTheDataItsCrcAndTheStreamLengthInPiecesOfAnySize) {
    const std::vector<uint8_t> data = sampleText(3 << 20);
    const std::vector<uint8_t> stream = rawDeflate(data);
    std::vector<uint8_t> followed = stream;
    followed.insert(followed.end(), {0x50, 0x4B, 0x07, 0x08, 1, 2, 3, 4, 5, 6, 7, 8}); // what comes after
    const uint32_t crc = static_cast<uint32_t>(crc32(0, data.data(), static_cast<uInt>(data.size())));
    const struct {
        size_t in, out;
    } pieces[] = {{1 << 20, 1 << 20}, {1, 1 << 16}, {7, 3}, {1 << 24, 1 << 24}, {4096, 1}};
    RawInflate inflater; // one inflater, reset between streams
    for (const auto &p : pieces) {
        SCOPED_TRACE(std::to_string(p.in) + " in, " + std::to_string(p.out) + " out");
        inflater.reset();
        const Inflated r = inflateAll(inflater, followed, p.in, p.out);
        ASSERT_EQ(r.status, RawInflate::Status::End);
        EXPECT_TRUE(r.out == data);
        EXPECT_EQ(inflater.crc(), crc);
        EXPECT_EQ(inflater.totalOut(), data.size());
        EXPECT_EQ(inflater.totalIn(), stream.size());
    }
}

TEST(RawInflate, DamagedOrCutShortStreamsNeverEnd) {
    const std::vector<uint8_t> stream = rawDeflate(sampleText(200000));
    std::vector<uint8_t> reservedBlock = stream;
    reservedBlock[0] = 0x07; // final block of the reserved type 3
    std::vector<uint8_t> cut(stream.begin(), stream.begin() + stream.size() / 2);
    std::vector<uint8_t> lastByteGone(stream.begin(), stream.end() - 1);
    const struct {
        const char *what;
        std::vector<uint8_t> bytes;
        bool damaged; // Damaged rather than waiting for more input
    } cases[] = {{"reserved block type", reservedBlock, true},
                 {"cut in half", cut, false},
                 {"last byte missing", lastByteGone, false},
                 {"empty", {}, false}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        RawInflate inflater;
        const Inflated r = inflateAll(inflater, c.bytes, 65536, 65536);
        EXPECT_NE(r.status, RawInflate::Status::End);
        if (c.damaged) {
            EXPECT_EQ(r.status, RawInflate::Status::Damaged);
            EXPECT_STRNE(inflater.error(), "");
        }
    }
}

// Blocks of 32 KiB, each deflated against the one before it as cabinets'
// MSZIP blocks are: one inflater goes from block to block, reset with the
// previous block's output each time, without keeping a CRC.
TEST(RawInflate, DecodesStreamsThatReferBackIntoAPresetDictionary) {
    const std::vector<uint8_t> text = sampleText(4 * 32768 + 1000);
    std::vector<std::vector<uint8_t>> blocks;
    for (size_t at = 0; at < text.size(); at += 32768)
        blocks.emplace_back(text.begin() + at, text.begin() + std::min(text.size(), at + 32768));
    RawInflate inflater(false);
    std::vector<uint8_t> previous;
    for (size_t k = 0; k < blocks.size(); ++k) {
        SCOPED_TRACE("block " + std::to_string(k));
        const std::vector<uint8_t> stream = rawDeflate(blocks[k], previous);
        ASSERT_TRUE(inflater.reset(previous.data(), previous.size()));
        const Inflated r = inflateAll(inflater, stream, stream.size(), 32768);
        ASSERT_EQ(r.status, RawInflate::Status::End);
        EXPECT_TRUE(r.out == blocks[k]);
        EXPECT_EQ(inflater.totalIn(), stream.size());
        EXPECT_EQ(inflater.crc(), 0u);
        if (k > 0) {
            // The same stream without its dictionary refers back too far.
            RawInflate alone;
            EXPECT_EQ(inflateAll(alone, stream, stream.size(), 32768).status, RawInflate::Status::Damaged);
        }
        previous = blocks[k];
    }
}

} // namespace
