// Finding ish data in ordinary text: line ends, noise, several files, bad input.
#include "ish_encoder.h"
#include "ish_test_data.h"

#include <gtest/gtest.h>

using namespace ishtest;

namespace {

// The search goes on after the inserted text, which keeps it from looping when `to` contains
// `from`, as in "\n" to "\r\n". `from` must not be empty.
std::string replaceAll(std::string text, const std::string &from, const std::string &to) {
    for (size_t pos = 0; (pos = text.find(from, pos)) != std::string::npos; pos += to.size())
        text.replace(pos, from.size(), to);
    return text;
}

TEST(IshText, LineEndsAndControlBytesDoNotMatter) {
    const auto data = sample(5000, 1);
    EncodeOptions o;
    const std::string lf = encodeFile(data, o);
    struct Case {
        const char *what;
        std::string text;
    };
    // All cases are made from one encoded text, so each must give back the same bytes.
    const Case cases[] = {
        {"LF", lf},
        {"CR LF", replaceAll(lf, "\n", "\r\n")},
        {"CR", replaceAll(lf, "\n", "\r")},
        {"CR CR LF", replaceAll(lf, "\n", "\r\r\n")},
        {"tabs and escapes inside lines", replaceAll(lf, "!", "!\t\x1b")},
        {"trailing blanks and a DOS end byte", replaceAll(lf, "\n", "   \n") + "\x1a"},
        {"no line end after the last line", lf.substr(0, lf.size() - 1)},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        const Decoded d = decodeText(c.text);
        ASSERT_EQ(d.files.size(), 1u);
        EXPECT_EQ(d.files.begin()->second, data);
    }
}

// Joins one file of each variant into a single log with chatter before, between and inside them.
// The sizes are 700, 2700, 4700 and 6700 bytes, so both one-block and longer files occur.
TEST(IshText, FilesAmongOtherTextAndOfEveryVariant) {
    std::string log = "BBS> read 12\r\nFrom: someone\r\n#####################################\r\n";
    std::map<std::string, std::vector<uint8_t>> expected;
    const ish::Variant variants[] = {ish::Variant::Jis7, ish::Variant::Jis8, ish::Variant::ShiftJis,
                                     ish::Variant::NonKana};
    int i = 0;
    for (ish::Variant v : variants) {
        EncodeOptions o;
        o.variant = v;
        o.base = "F" + std::to_string(i);
        o.lineEnd = "\r\n";
        const auto data = sample(static_cast<size_t>(700 + 2000 * i), static_cast<unsigned>(10 + i));
        expected[o.base + ".BIN"] = data;
        std::string text = encodeFile(data, o);
        // A prompt in the middle of the body.
        const size_t middle = text.find("\r\n", text.size() / 2);
        // Adding 2 steps over the CR LF, so the prompt lands between two lines and cuts none. Its
        // 90 exclamation marks make it longer than a jis7 line of 78 characters.
        text.insert(middle + 2, "!!! more? [Y/n] " + std::string(90, '!') + "\r\n");
        log += text + "\r\nthanks for the file\r\n";
        ++i;
    }
    const Decoded d = decodeText(log);
    // Comparing the whole maps also catches a file that should not be there.
    EXPECT_EQ(d.files, expected);
    EXPECT_TRUE(d.failures.empty());
}

// Nothing here may be taken for a header, not even a title line that announces a file. Checking
// result.files as well as the sink shows that no file was started, not merely that none was
// finished.
TEST(IshText, EmptyAndOddLengthInputsHoldNothing) {
    const std::string random = [] {
        const auto b = sample(100001, 3);
        return std::string(b.begin(), b.end());
    }();
    const std::string cases[] = {
        "",
        "\n",
        "a",
        std::string(1 << 20, '!'),
        std::string(3, '\n') + std::string(200000, '#') + "\n",
        random,
        "<<< X.BIN for MS-DOS ( use jis7 ish ) [ 8 lines ] >>>\n",
    };
    for (const auto &text : cases) {
        const Decoded d = decodeText(text);
        EXPECT_TRUE(d.files.empty());
        EXPECT_EQ(d.result.files, 0u);
    }
}

// Losing only the closing separator or the last check lines would still leave a complete file. The
// size and the step of 997 therefore have to keep the last cut well before the end; check that
// when changing either.
TEST(IshText, TruncatedTextFailsWhereverItIsCut) {
    const auto data = sample(9000, 4);
    const std::string text = encodeFile(data, EncodeOptions{});
    for (size_t cut = 0; cut < text.size(); cut += 997) {
        const Decoded d = decodeText(text.substr(0, cut));
        EXPECT_TRUE(d.files.empty()) << cut;
    }
}

// The header is valid and sealed with its CRC, but claims almost 4 GiB over a body of 100 bytes.
// The decoder has to report a failure from what actually arrives.
TEST(IshText, AHeaderClaimingAHugeSizeFails) {
    EncodeOptions o;
    const auto data = sample(100, 5);
    auto lines = encodeFileLines(data, o);
    const std::string huge = encodeLine(ish::Variant::Jis7, headerRaw(o, 0xFFFFFFF0u));
    std::string text = huge + "\n" + huge + "\n";
    // Starts at 3 to leave out the true header copies; only the body lines follow the two false
    // ones.
    for (size_t i = 3; i < lines.size(); ++i)
        text += lines[i] + "\n";
    const Decoded d = decodeText(text);
    EXPECT_TRUE(d.files.empty());
    // Two copies of the same header must count as one file, so there is one failure. Which status
    // it has is left open, as long as it is not Ok.
    ASSERT_EQ(d.failures.size(), 1u);
    EXPECT_NE(d.failures[0], ish::FileStatus::Ok);
}

TEST(IshText, TheSameFileTwiceAndAFailedCopyBeforeAGoodOne) {
    const auto data = sample(300, 6);
    const std::string good = encodeFile(data, EncodeOptions{});
    auto lines = encodeFileLines(data, EncodeOptions{});
    std::string broken; // three data lines of its only block lost
    for (size_t i = 0; i < lines.size(); ++i)
        if (i < 3 || i > 5)
            broken += lines[i] + "\n";
    const Decoded d = decodeText(broken + "some text\n" + good + good);
    ASSERT_EQ(d.files.size(), 1u);
    EXPECT_EQ(d.files.begin()->second, data);
    // Both good copies are counted as delivered, but they share a name and leave one entry in the
    // map. The counters therefore tell more than files.size().
    EXPECT_EQ(d.result.delivered, 2u);
    EXPECT_EQ(d.result.failed, 1u);
}

} // namespace
