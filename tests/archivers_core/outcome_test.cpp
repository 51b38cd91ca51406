#include "archivers/core/outcome.h"
#include "archivers/core/switches.h"
#include "archivers/include/archiver_api.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <vector>

using namespace archcore;

namespace {

struct Event {
    int32_t code; // 0: a skipped entry
};

struct PriorityCase {
    std::vector<Event> events;
    int32_t expected;
};

// Without a failure the code is the number of skipped entries, so three skips give 3; one failure
// replaces that count. The disk-full rows come in both orders to show that rank decides there, not
// which event came first.
TEST(Outcome, CodePriority) {
    const PriorityCase cases[] = {
        {{}, 0},
        {{{0}, {0}, {0}}, 3},
        {{{0}, {ARC_ERROR_DAMAGED}}, ARC_ERROR_DAMAGED},
        {{{ARC_ERROR_ENCRYPTED}, {ARC_ERROR_DAMAGED}}, ARC_ERROR_ENCRYPTED},
        {{{ARC_ERROR_FILE_EXISTS}, {ARC_ERROR_CANNOT_WRITE}}, ARC_ERROR_CANNOT_WRITE},
        {{{ARC_ERROR_CANNOT_WRITE}, {ARC_ERROR_DISK_FULL}, {ARC_ERROR_DAMAGED}}, ARC_ERROR_DISK_FULL},
        {{{ARC_ERROR_DISK_FULL}, {ARC_ERROR_CANNOT_WRITE}}, ARC_ERROR_DISK_FULL},
        // A stop the caller asked for: after the disk, before any entry's failure.
        {{{ARC_ERROR_DAMAGED}, {ARC_ERROR_CANCELLED}}, ARC_ERROR_CANCELLED},
        {{{0}, {ARC_ERROR_CANCELLED}}, ARC_ERROR_CANCELLED},
        {{{ARC_ERROR_CANCELLED}, {ARC_ERROR_DISK_FULL}}, ARC_ERROR_DISK_FULL},
    };
    for (const PriorityCase &c : cases) {
        Outcome outcome;
        for (const Event &e : c.events) {
            if (e.code == 0)
                outcome.skipped("x", "hostile");
            else
                outcome.failed(e.code, "x", "why");
        }
        EXPECT_EQ(outcome.code(), c.expected);
        // Every one of these stops the readers.
        EXPECT_EQ(outcome.fatal(), c.expected == ARC_ERROR_DISK_FULL ||
                                       c.expected == ARC_ERROR_CANNOT_WRITE ||
                                       c.expected == ARC_ERROR_CANCELLED);
    }
}

TEST(Outcome, SkippedCountIsCapped) {
    Outcome outcome;
    for (int i = 0; i < 40000; ++i)
        outcome.skipped("x", "same");
    // 32767 is the last value below 0x8000. Without the cap, a large count of skips could equal a
    // failure code such as 32787.
    EXPECT_EQ(outcome.code(), 32767);
}

TEST(Outcome, OutputAreaIsCutAndTerminated) {
    char area[8];
    // The area starts with no zero byte in it, so a terminator found later was written by the
    // call.
    std::memset(area, 'X', sizeof area);
    writeOutputArea(area, sizeof area, "0123456789");
    EXPECT_STREQ(area, "0123456");

    // Never cut inside a UTF-8 character: 表 is three bytes.
    char small[6];
    // Six bytes leave five for text, exactly "ab" and the whole 表.
    writeOutputArea(small, sizeof small,
                    "ab\xe8\xa1\xa8"
                    "cd");
    EXPECT_STREQ(small, "ab\xe8\xa1\xa8");
    char tiny[5];
    // Five bytes leave four for text, which would hold only two of the three bytes of 表, so the
    // character is dropped whole.
    writeOutputArea(tiny, sizeof tiny,
                    "ab\xe8\xa1\xa8"
                    "cd");
    EXPECT_STREQ(tiny, "ab");

    char one[1] = {'X'};
    // An area of one byte has room for the terminator alone.
    writeOutputArea(one, 1, "abc");
    EXPECT_EQ(one[0], '\0');
    writeOutputArea(nullptr, 10, "abc"); // must not crash
}

TEST(Outcome, ReportNamesTheFailure) {
    Outcome outcome;
    outcome.extracted("a");
    outcome.failed(ARC_ERROR_DAMAGED, "readme.txt", "CRC error");
    const std::string report = outcome.report();
    // 32787 is ARC_ERROR_DAMAGED in decimal, the form the report uses.
    EXPECT_NE(report.find("32787"), std::string::npos);
    EXPECT_NE(report.find("readme.txt: CRC error"), std::string::npos);
}

// What is not on disk is named first: the lines of entries placed under
// another path come after the skipped and failed ones, whatever their order.
TEST(Outcome, ReportNamesWhatIsNotOnDiskFirst) {
    Outcome outcome;
    for (int i = 0; i < 20; ++i)
        outcome.placed("../p" + std::to_string(i), "p" + std::to_string(i));
    outcome.skipped("dev", "devices, FIFOs and sockets are not made");
    outcome.alreadyThere("same.txt");
    const std::string report = outcome.report();
    EXPECT_EQ(report.rfind("done: 0 extracted, 1 skipped, 1 already there\n"
                           "skipped dev: devices, FIFOs and sockets are not made\n"
                           "placed ../p0 as p0\n",
                           0),
              0u)
        << report;
    EXPECT_EQ(std::count(report.begin(), report.end(), '\n'), 13) << "the summary and twelve lines";
    Outcome merged;
    merged.merge(outcome.takeNotes());
    const std::string parts = merged.report();
    EXPECT_LT(parts.find("skipped dev"), parts.find("placed ../p0")) << parts;
}

// A NUL in a name would end the output area's text there: it is shown
// escaped, and the lines after it stay.
TEST(Outcome, ReportEscapesANulInAName) {
    Outcome outcome;
    // The length is passed because a view made from the bare literal would end at the NUL. The
    // percent sign comes out as %25 since the name also gets an escape.
    outcome.failed(ARC_ERROR_DAMAGED, std::string_view("a\0b%.txt", 8), "the name holds a NUL byte");
    outcome.skipped(std::string_view("c\0", 2), "hostile");
    outcome.failed(ARC_ERROR_DAMAGED, "next.txt", "CRC error");
    char area[256];
    // Going through the output area matters: a raw NUL would end the C string compared below and
    // hide the later lines.
    writeOutputArea(area, sizeof area, outcome.report());
    EXPECT_STREQ(area, "failed (32787, damaged data): 0 extracted, 1 skipped\n"
                       "error a%00b%25.txt: the name holds a NUL byte\n"
                       "skipped c%00: hostile\n"
                       "error next.txt: CRC error\n");
}

// A control character in a name (or in a reason that quotes one) cannot
// end a line of the report or reach a terminal: it is shown as \xHH.
TEST(Outcome, ReportEscapesControlCharacters) {
    const struct {
        const char *name, *shown;
    } cases[] = {
        {"lf\nforged", "lf\\x0aforged"},
        {"cr\rforged", "cr\\x0dforged"},
        {"\x1b]0;title\x07", "\\x1b]0;title\\x07"},
        {"del\x7f", "del\\x7f"},
        {"c1\xc2\x9b"
         "2J",
         "c1\\x9b"
         "2J"},
        {"no-break\xc2\xa0space", "no-break\xc2\xa0space"},
        {"50%.txt", "50%.txt"},
    };
    for (const auto &c : cases) {
        Outcome outcome;
        outcome.skipped(c.name, std::string("hostile: ") + c.name);
        EXPECT_EQ(outcome.report(), std::string("done: 0 extracted, 1 skipped\nskipped ") + c.shown +
                                        ": hostile: " + c.shown + "\n")
            << c.name;
    }
}

TEST(Switches, FamiliesParseTheirTexts) {
    // This grammar has letters and no words, and takes the letters with or without a leading dash,
    // as "-xfo" and "xf" show.
    const SwitchGrammar tar{"xfoGU", {}, true};
    auto s = parseSwitches({"-xfo"}, tar);
    ASSERT_TRUE(s);
    EXPECT_TRUE(s->has('x') && s->has('f') && s->has('o') && !s->has('G'));
    s = parseSwitches({"-Gxf"}, tar);
    ASSERT_TRUE(s && s->has('G'));
    s = parseSwitches({"xf"}, tar);
    ASSERT_TRUE(s && s->has('x'));

    // Here "x" is a whole word without a dash, asked for with hasWord, while "+" is a dashed
    // letter. "d" is in neither list and is refused below.
    const SwitchGrammar lzh{"+n", {"x", "e"}, false};
    s = parseSwitches({"x", "-+"}, lzh);
    ASSERT_TRUE(s);
    EXPECT_TRUE(s->hasWord("x") && s->has('+'));

    std::string error;
    EXPECT_FALSE(parseSwitches({"-xq"}, tar, &error));
    // The error quotes the whole text as given, although only its q is unknown.
    EXPECT_NE(error.find("-xq"), std::string::npos);
    EXPECT_FALSE(parseSwitches({"-"}, tar, &error));
    EXPECT_FALSE(parseSwitches({"d"}, lzh, &error));
    EXPECT_FALSE(parseSwitches({"-g"}, tar, &error)); // letters are case-sensitive
}

} // namespace
