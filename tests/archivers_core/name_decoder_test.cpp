#include "archivers/core/name_decoder.h"

#include <gtest/gtest.h>

using namespace archcore;

namespace {

struct NameCase {
    const char *what;
    std::string raw;      // bytes as stored
    std::string expected; // UTF-8 path
};

// CP932 bytes, among them characters whose second byte is 0x5C.
const NameCase kCp932Names[] = {
    {"hyou (95 5C)", "\x95\x5c.txt", "\xe8\xa1\xa8.txt"},
    {"so (83 5C)", "\x83\x5c\x83\x74\x83\x67.txt", "\xe3\x82\xbd\xe3\x83\x95\xe3\x83\x88.txt"},
    {"nou (94 5C)", "\x94\x5c\x97\xcd", "\xe8\x83\xbd\xe5\x8a\x9b"},
    {"circled one", "\x87\x40.txt", "\xe2\x91\xa0.txt"},
    {"taka (FB FC)", "\xfb\xfc\x8b\xb4", "\xe9\xab\x99\xe6\xa9\x8b"},
    {"wave dash",
     "a\x81\x60"
     "b",
     "a\xef\xbd\x9e"
     "b"},
    {"half-width kana", "\xb1\xb2\xb3.txt", "\xef\xbd\xb1\xef\xbd\xb2\xef\xbd\xb3.txt"},
    {"folder separator after decoding", "\x93\xfa\x96\x7b\\\x95\x5c.txt",
     "\xe6\x97\xa5\xe6\x9c\xac/\xe8\xa1\xa8.txt"},
};

TEST(NameDecoder, Cp932NamesDecodeWithBackslashBytesKept) {
    for (const NameCase &c : kCp932Names) {
        SCOPED_TRACE(c.what);
        NameDecoder decoder;
        decoder.decideFrom({c.raw, "plain.txt"});
        EXPECT_EQ(decoder.charset(), NameCharset::Cp932);
        EXPECT_EQ(decoder.decode(c.raw), c.expected);
    }
}

TEST(NameDecoder, CharsetIsDecidedOncePerArchive) {
    const std::string utf8Name = "\xe8\xa1\xa8.txt"; // 表.txt in UTF-8
    const std::string cp932Name = "\x95\x5c.txt";    // 表.txt in CP932
    const std::string ambiguous = "\xc3\xa9";        // ﾃｩ in CP932, é in UTF-8
    struct Case {
        std::vector<std::string> names;
        NameCharset expected;
    } cases[] = {
        {{"a.txt", "dir/b.txt"}, NameCharset::Utf8},
        {{utf8Name, "a.txt"}, NameCharset::Utf8},
        {{cp932Name, "a.txt"}, NameCharset::Cp932},
        {{ambiguous, cp932Name}, NameCharset::Cp932}, // one invalid name decides for all
        {{ambiguous}, NameCharset::Utf8},
    };
    for (const Case &c : cases) {
        NameDecoder decoder;
        decoder.decideFrom(c.names);
        EXPECT_EQ(decoder.charset(), c.expected);
    }
    NameDecoder mixed;
    mixed.decideFrom({ambiguous, cp932Name});
    EXPECT_EQ(mixed.decode(ambiguous), "\xef\xbe\x83\xef\xbd\xa9"); // ﾃｩ
}

TEST(NameDecoder, Utf8FlagWinsAndStreamingDecidesOnFirstName) {
    NameDecoder decoder(NameCharset::Cp932);
    EXPECT_EQ(decoder.decodeUtf8Flagged("\xe8\xa1\xa8\\x.txt"), "\xe8\xa1\xa8/x.txt");

    NameDecoder streaming;
    streaming.observe("ascii.txt");
    streaming.observe("\x95\x5c.txt");
    streaming.observe("\xe8\xa1\xa8.txt");
    EXPECT_EQ(streaming.charset(), NameCharset::Cp932);
    // A later name that is not CP932-decodable as a whole still gives a name.
    EXPECT_FALSE(streaming.decode("\xff\xfe").empty());
}

TEST(NameDecoder, Utf8Validation) {
    EXPECT_TRUE(isValidUtf8("abc"));
    EXPECT_TRUE(isValidUtf8("\xe2\x91\xa0"));
    EXPECT_TRUE(isValidUtf8("\xf0\x9f\x98\x80"));
    EXPECT_FALSE(isValidUtf8("\x95\x5c"));
    EXPECT_FALSE(isValidUtf8("\xc0\xaf"));     // overlong "/"
    EXPECT_FALSE(isValidUtf8("\xed\xa0\x80")); // surrogate
    EXPECT_FALSE(isValidUtf8("\xe8\xa1"));     // cut short
}

} // namespace
