// Repair of lost lines with the two check lines of a block, and where it ends.
#include "ish_encoder.h"
#include "ish_test_data.h"

#include <gtest/gtest.h>

#include <random>
#include <set>

using namespace ishtest;

namespace {

// Body line k (0-based, in the order written) of block `block` with line number `number`.
struct Lost {
    int block;
    // Check lines are named by letter because their real numbers depend on the variant.
    int number; // 1..E, or 'V' / 'G' for the vertical and diagonal check lines
};

// Encodes the data and leaves out the listed lines. The plain text is returned without title or
// separators, so the decoder sees three header copies and then the body.
std::string withLost(const std::vector<uint8_t> &data, ish::Variant variant, const std::vector<Lost> &lost) {
    EncodeOptions o;
    o.variant = variant;
    const auto lines = encodeFileLines(data, o);
    const auto raws = encodeBodyLines(data, variant);
    const ish::VariantInfo &info = ish::variantInfo(variant);
    std::string text;
    for (int i = 0; i < 3; ++i)
        text += lines[static_cast<size_t>(i)] + "\n";
    int block = 1;
    for (size_t i = 0; i < raws.size(); ++i) {
        int number = raws[i][0];
        // Turns the variant's own check line numbers into the letters used by Lost. In ASCII 'G'
        // is 71 and 'V' is 86, above the 60 data line numbers of jis7.
        const int tag = number == info.verticalLine() ? 'V' : number == info.diagonalLine() ? 'G' : number;
        bool drop = false;
        for (const Lost &l : lost)
            drop = drop || (l.block == block && l.number == tag);
        // encodeFileLines puts three header copies before the body, so raws[i] and lines[i + 3]
        // are the same line, once as bytes and once as text.
        if (!drop)
            text += lines[i + 3] + "\n";
        // The diagonal line closes a block. The count goes up even when that line is dropped, or
        // later losses would hit the wrong block.
        if (number == info.diagonalLine())
            ++block;
    }
    return text;
}

TEST(IshRepair, WhatTwoCheckLinesCanRestore) {
    struct Case {
        const char *what;
        size_t size;
        std::vector<Lost> lost;
        bool ok;
    };
    // jis7: 60 payload bytes a line, 60 data lines a block.
    const std::vector<Case> cases = {
        {"nothing lost", 5000, {}, true},
        {"one data line: column parity", 5000, {{1, 17}}, true},
        {"first and last data line of a full block", 5000, {{1, 1}, {1, 60}}, true},
        {"a data line and the vertical line", 5000, {{1, 30}, {1, 'V'}}, true},
        {"both check lines", 5000, {{1, 'V'}, {1, 'G'}}, true},
        {"only the diagonal line", 5000, {{2, 'G'}}, true},
        {"two lines in each of two blocks", 5000, {{1, 5}, {1, 40}, {2, 1}, {2, 3}}, true},
        {"two data lines of a short last block", 5000, {{2, 2}, {2, 20}}, true},
        {"two data lines and the diagonal line", 5000, {{1, 5}, {1, 6}, {1, 'G'}}, false},
        {"two data lines and the vertical line", 5000, {{1, 5}, {1, 6}, {1, 'V'}}, false},
        {"three data lines", 5000, {{2, 1}, {2, 2}, {2, 3}}, false},
        {"the last data line and the vertical line of the last block", 5000, {{2, 24}, {2, 'V'}}, true},
        // 118 bytes + CRC fill exactly two lines: no phantom third line to repair.
        {"both lines of an exactly filled two-line file", 118, {{1, 1}, {1, 2}}, true},
        {"an exactly filled last line, its data lost", 3598, {{1, 59}, {1, 60}}, true},
        {"the only line of an empty file", 0, {{1, 1}}, true},
        {"the only line and the vertical of an empty file", 0, {{1, 1}, {1, 'V'}}, true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        // The seed changes with the size and the number of losses, so the cases do not all run on
        // the same bytes.
        const auto data = sample(c.size, static_cast<unsigned>(c.size + c.lost.size()));
        const Decoded d = decodeText(withLost(data, ish::Variant::Jis7, c.lost));
        if (c.ok) {
            ASSERT_EQ(d.files.size(), 1u);
            EXPECT_EQ(d.files.begin()->second, data);
        } else {
            EXPECT_TRUE(d.files.empty());
        }
    }
}

// Tries random pairs of one data line with a second data line or the vertical line. The diagonal
// line is always present, so each pair needs it for the repair.
TEST(IshRepair, EveryPairOfLostLinesInEveryVariant) {
    const ish::Variant variants[] = {ish::Variant::Jis7, ish::Variant::Jis8, ish::Variant::ShiftJis,
                                     ish::Variant::NonKana};
    for (ish::Variant v : variants) {
        const int d = ish::variantInfo(v).payload();
        const auto data = sample(static_cast<size_t>(d * d - 2), 99); // exactly one full block
        // The fixed seed gives the same pairs on every run, so a failure can be repeated.
        std::mt19937 rng(7);
        for (int trial = 0; trial < 40; ++trial) {
            const int a = 1 + static_cast<int>(rng() % static_cast<unsigned>(d));
            // b runs from 0 to d while a runs from 1 to d; the extra 0 stands for the vertical
            // line.
            int b = static_cast<int>(rng() % static_cast<unsigned>(d + 1));
            // Equal numbers would mean only one lost line, so the trial is skipped and fewer than
            // 40 may run.
            if (b == a)
                continue;
            const Lost second = b == 0 ? Lost{1, 'V'} : Lost{1, b};
            SCOPED_TRACE(std::to_string(static_cast<int>(v)) + ": " + std::to_string(a) + "," +
                         std::to_string(b));
            const Decoded decoded = decodeText(withLost(data, v, {{1, a}, second}));
            ASSERT_EQ(decoded.files.size(), 1u);
            EXPECT_EQ(decoded.files.begin()->second, data);
        }
    }
}

// Every line ends with its own CRC, so a changed character makes the line unusable and the check
// lines have to restore it. 2002 bytes make 34 data lines, all in one block, so both damaged lines
// draw on the same two check lines.
TEST(IshRepair, DamagedCharactersAreLostLines) {
    const auto data = sample(2000, 12);
    std::string text = encodeFile(data, EncodeOptions{});
    // Change one character in the 5th and the 9th text line (data lines 1 and 5).
    size_t line = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\n') {
            ++line;
            // The newline at i ends text line number `line`, so the changed character is the tenth
            // of the line after it. Writing B over an A, and A over anything else, makes sure the
            // character really changes.
            if (line == 5 || line == 9)
                text[i + 10] = text[i + 10] == 'A' ? 'B' : 'A';
        }
    }
    const Decoded d = decodeText(text);
    ASSERT_EQ(d.files.size(), 1u);
    EXPECT_EQ(d.files.begin()->second, data);
}

// 1000 bytes and the CRC make 17 data lines in one block. All of them arrive, so the file is
// complete although the header of the second file comes before any check line.
TEST(IshRepair, NextHeaderCuttingIntoTheLastBlockKeepsACompleteFile) {
    const auto first = sample(1000, 21), second = sample(1500, 22);
    EncodeOptions a, b;
    a.base = "FIRST";
    b.base = "SECOND";
    auto lines = encodeFileLines(first, a);
    lines.pop_back(); // the diagonal and the vertical line of the only block
    lines.pop_back();
    std::string text;
    for (const auto &l : lines)
        text += l + "\n";
    text += encodeFile(second, b);
    const Decoded d = decodeText(text);
    ASSERT_EQ(d.files.size(), 2u);
    EXPECT_EQ(d.files.at("FIRST.BIN"), first);
    EXPECT_EQ(d.files.at("SECOND.BIN"), second);
}

TEST(IshRepair, ALostDiagonalLineBetweenBlocksIsNoticedByTheLineNumbers) {
    const auto data = sample(20000, 31);
    const Decoded d = decodeText(withLost(data, ish::Variant::Jis7, {{1, 'G'}, {2, 'G'}, {3, 'G'}, {4, 7}}));
    ASSERT_EQ(d.files.size(), 1u);
    EXPECT_EQ(d.files.begin()->second, data);
}

} // namespace
