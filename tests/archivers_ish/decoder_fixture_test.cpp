// Every fixture decodes to its expected files or is refused, and the test
// encoder reproduces the fixtures' ish lines byte for byte.
#include "ish_encoder.h"
#include "ish_test_data.h"

#include "archivers/ish/ish_header.h"

#include <gtest/gtest.h>

using namespace ishtest;

namespace {

// Inputs are joined in manifest order with nothing added between them, so each must bring its own
// last line end. A row with several inputs is decoded as one text.
std::string joinedInputs(const ManifestRow &row) {
    std::string text;
    for (const auto &input : row.inputs)
        text += readText(dataDir() + "/" + input);
    return text;
}

// The ok column splits the rows: an accepted row must give its listed files and no failure, a
// refused one may give files but has to report a loss. ASSERT leaves the whole test, so a wrong
// file count in an accepted row also ends the run for the rows after it.
TEST(IshFixtures, EveryManifestRowDecodesAsExpected) {
    const auto rows = readManifest();
    ASSERT_FALSE(rows.empty());
    for (const auto &row : rows) {
        SCOPED_TRACE(row.inputs.front());
        const Decoded d = decodeText(joinedInputs(row));
        if (!row.ok) {
            // A refused row: only the files it lists come out, and the loss is reported.
            EXPECT_EQ(d.files.size(), row.outputs.size());
            // The size check above does not stop the test, so a name may be absent here; count()
            // keeps at() from throwing.
            for (const auto &name : row.outputs)
                if (d.files.count(name))
                    EXPECT_EQ(d.files.at(name), readFile(dataDir() + "/expected/" + name)) << name;
            // The loss may show up in any of three places, depending on how the input is damaged.
            // One non-empty list is enough.
            EXPECT_FALSE(d.failures.empty() && d.result.incomplete.empty() && d.result.orphans.empty());
            continue;
        }
        ASSERT_EQ(d.files.size(), row.outputs.size());
        EXPECT_TRUE(d.failures.empty());
        for (const auto &name : row.outputs) {
            ASSERT_TRUE(d.files.count(name)) << name;
            EXPECT_EQ(d.files.at(name), readFile(dataDir() + "/expected/" + name)) << name;
        }
    }
}

// Covers the two ways one file is refused, then a volume on its own. A lone volume is not a
// failure but an incomplete set, so it is checked through result.incomplete.
TEST(IshFixtures, RefusedRowsReportTheirCause) {
    struct Case {
        std::string input;
        ish::FileStatus status;
    };
    const Case cases[] = {
        {"damaged_broken_jis7.ish", ish::FileStatus::Unrecoverable},
        {"crc_mismatch_jis7.ish", ish::FileStatus::CrcMismatch},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.input);
        const Decoded d = decodeText(readText(dataDir() + "/" + c.input));
        EXPECT_TRUE(d.files.empty());
        ASSERT_EQ(d.failures.size(), 1u);
        EXPECT_EQ(d.failures[0], c.status);
    }
    // Volume 2 alone must still reveal that volumes 1 and 3 are absent. The encoder's headerRaw
    // puts the size of the whole file and the volume size in every volume header, which is enough
    // to work out the count.
    const Decoded lone = decodeText(readText(dataDir() + "/MULTI.i02"));
    EXPECT_TRUE(lone.files.empty());
    ASSERT_EQ(lone.result.incomplete.size(), 1u);
    EXPECT_EQ(lone.result.incomplete[0].name, "MULTI.BIN");
    EXPECT_EQ(lone.result.incomplete[0].missing, (std::vector<uint32_t>{1, 3}));
}

// Reads the entry handed to the sink rather than the raw header, so the field layout and its
// delivery are checked together.
TEST(IshFixtures, HeaderFieldsAreRead) {
    MemorySink sink;
    const std::string text = readText(dataDir() + "/one_sjis.ish");
    ish::MemorySource source(reinterpret_cast<const uint8_t *>(text.data()), text.size());
    ish::extractText(source, sink);
    ASSERT_EQ(sink.entries.size(), 1u);
    const ish::Entry &e = sink.entries[0];
    EXPECT_EQ(e.name, "ONE.BIN");
    EXPECT_EQ(e.size, 1u);
    EXPECT_EQ(e.variant, ish::Variant::ShiftJis);
    // A negative zone checks the sign of a three-byte field: the test encoder would store -32400
    // as 0xFF8170, which must be widened back to a negative number.
    EXPECT_EQ(e.zoneWest, -32400);
    // 1999-12-31 23:59:58
    EXPECT_EQ(e.dosTime >> 25, 19u);
    // In C++ >> binds tighter than &, so this is (dosTime >> 21) & 15. The year above counts from
    // 1980: 1980 + 19 = 1999.
    EXPECT_EQ(e.dosTime >> 21 & 15, 12u);
    EXPECT_EQ(e.dosTime >> 16 & 31, 31u);
    EXPECT_EQ(e.dosTime >> 11 & 31, 23u);
    EXPECT_EQ(e.dosTime >> 5 & 63, 59u);
    // DOS time keeps seconds in steps of two: the low five bits hold 29, and 29 * 2 = 58.
    EXPECT_EQ((e.dosTime & 31) * 2, 58u);
}

// Lines of a fixture that are ish lines: everything but title, part and separator lines.
std::vector<std::string> ishLines(const std::string &text) {
    std::vector<std::string> lines;
    size_t pos = 0;
    while (pos < text.size()) {
        size_t end = text.find('\n', pos);
        if (end == std::string::npos)
            end = text.size();
        std::string line = text.substr(pos, end - pos);
        // Fixtures may end lines with CR LF while the encoder's lines carry no line end, so the CR
        // has to go before the comparison.
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        // rfind with position 0 matches only at the start of the line, so these characters further
        // inside an ish line do not drop it.
        if (!line.empty() && line.rfind("<<<", 0) != 0 && line.rfind("---", 0) != 0)
            lines.push_back(line);
        pos = end + 1;
    }
    return lines;
}

// Takes each fixture apart and builds it again: header fields become encoder options, decoded
// bytes become the data. It shows that the encoder the other tests rely on writes the format of
// the fixtures. Only single files fit here, since encodeFileLines writes no volume headers.
TEST(IshFixtures, TestEncoderReproducesTheFixtures) {
    const char *inputs[] = {"empty_jis7.ish",  "empty_jis8.ish",  "empty_sjis.ish",  "empty_nonkana.ish",
                            "split_jis7.ish",  "split_jis8.ish",  "split_sjis.ish",  "split_nonkana.ish",
                            "random_jis7.ish", "random_jis8.ish", "random_sjis.ish", "random_nonkana.ish",
                            "readme_jis8.ish"};
    for (const char *input : inputs) {
        SCOPED_TRACE(input);
        const std::string text = readText(dataDir() + "/" + input);
        const auto lines = ishLines(text);
        ASSERT_GT(lines.size(), 3u);
        const auto header =
            ish::parseHeaderLine(reinterpret_cast<const uint8_t *>(lines[0].data()), lines[0].size());
        ASSERT_TRUE(header);
        MemorySink sink;
        ish::MemorySource source(reinterpret_cast<const uint8_t *>(text.data()), text.size());
        ish::extractText(source, sink);
        ASSERT_EQ(sink.decoded.files.size(), 1u);
        EncodeOptions o;
        o.variant = header->variant;
        // Without a dot find() gives npos, and substr(0, npos) is then the whole name; the
        // extension is set to empty to match.
        const size_t dot = header->name.find('.');
        o.base = header->name.substr(0, dot);
        o.extension = dot == std::string::npos ? "" : header->name.substr(dot + 1);
        o.os = header->os;
        o.dosTime = header->dosTime;
        o.zoneWest = header->zoneWest;
        o.flags = header->flags;
        // Compares the three header copies, the data lines and both check lines of each block in
        // order, so one differing character fails the fixture.
        EXPECT_EQ(encodeFileLines(sink.decoded.files.begin()->second, o), lines);
    }
}

} // namespace
