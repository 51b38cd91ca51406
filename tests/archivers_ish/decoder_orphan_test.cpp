// Body lines whose every header copy is lost: their file cannot be decoded,
// and the loss is reported instead of passed over. Lines of files that were
// read, refused or ended early are never reported.
#include "ish_encoder.h"
#include "ish_test_data.h"

#include <gtest/gtest.h>

using namespace ishtest;

namespace {

// One encoded file kept in pieces, so a test can leave out its headers or some body lines and
// still know the bytes and name to expect.
struct File {
    std::vector<std::string> headers; // the header copies
    std::vector<std::string> body;
    std::vector<uint8_t> data;
    std::string name;
};

// The seed decides the contents: files that meet in one text get different seeds, so their lines
// differ and can be told apart.
File makeFile(const std::string &base, size_t size, unsigned seed,
              ish::Variant variant = ish::Variant::Jis7) {
    EncodeOptions o;
    o.base = base;
    o.variant = variant;
    File f;
    f.data = sample(size, seed);
    f.name = base + ".BIN";
    const std::vector<std::string> lines = encodeFileLines(f.data, o);
    const size_t bodyLines = encodeBodyLines(f.data, variant).size();
    // The header copies are whatever comes before the body. Counting back from the end by the
    // number of body lines avoids fixing the number of copies here.
    f.headers.assign(lines.begin(), lines.end() - static_cast<long>(bodyLines));
    f.body.assign(lines.end() - static_cast<long>(bodyLines), lines.end());
    return f;
}

std::string join(const std::vector<std::string> &lines) {
    std::string text;
    for (const std::string &line : lines)
        text += line + "\r\n";
    return text;
}

// Title and end line are plain text around the ish lines; the tests count only body lines as lost,
// never these.
std::string whole(const File &f) {
    return "<<< " + f.name + " >>>\r\n" + join(f.headers) + join(f.body) + "--- end ---\r\n";
}

// The title still names the file, but size and variant stand in the header lines, so nothing here
// allows decoding.
std::string headerless(const File &f) {
    return "<<< " + f.name + " >>>\r\n" + join(f.body) + "--- end ---\r\n";
}

// A sink that does not want the file named `refused`.
class RefusingSink : public MemorySink {
  public:
    explicit RefusingSink(std::string refused) : refused_(std::move(refused)) {}
    // The base class is called first so that the entry is still recorded; the return value alone
    // refuses the file.
    bool begin(const ish::Entry &entry) override {
        MemorySink::begin(entry);
        return entry.name != refused_;
    }

  private:
    std::string refused_;
};

// Does the work of decodeText with a refusing sink. The result is stored in the sink's Decoded so
// that tests read files and orphans from one object.
Decoded decodeRefusing(const std::string &text, const std::string &refused) {
    ish::MemorySource source(reinterpret_cast<const uint8_t *>(text.data()), text.size());
    RefusingSink sink(refused);
    sink.decoded.result = ish::extractText(source, sink);
    return sink.decoded;
}

// Builds texts from whole, headerless and damaged files and compares the decoded names and the
// length of each reported run. With 60 payload bytes a line, B has 702 bytes with its CRC, so 12
// data lines and 2 check lines: a run of 14.
TEST(IshOrphans, LinesOfALostHeaderAreReportedAndNothingElse) {
    const File a = makeFile("A", 3000, 1), b = makeFile("B", 700, 2), c = makeFile("C", 20000, 3);
    const File tiny = makeFile("T", 5, 4);
    // 5 bytes and the 2 CRC bytes fit one data line, and the two check lines make three. This is
    // the shortest run the cases expect to be reported; two lines are passed over.
    ASSERT_EQ(tiny.body.size(), 3u);
    File broken = makeFile("U", 20000, 5); // three data lines of its first block lost: unrecoverable
    broken.body.erase(broken.body.begin() + 2, broken.body.begin() + 5);
    // Two valid lines without a header, one fewer than the shortest reported run.
    std::vector<std::string> twoLines(b.body.begin(), b.body.begin() + 2);

    struct Case {
        const char *what;
        std::string text;
        std::vector<std::string> decoded;
        std::vector<uint64_t> orphanLines; // one per run reported
    };
    // Lost files that follow each other form one run even with a title or other text between them,
    // so their line counts are added: 14 for B and 53 for A give 67. Lines after an unrecoverable
    // file's header belong to that file and give no run.
    const Case cases[] = {
        {"complete files", whole(a) + "thanks\r\n" + whole(b), {"A.BIN", "B.BIN"}, {}},
        {"the same file twice", whole(a) + whole(a), {"A.BIN"}, {}},
        {"every header copy of the middle file lost",
         whole(a) + headerless(b) + whole(c),
         {"A.BIN", "C.BIN"},
         {b.body.size()}},
        {"two headerless files, one after the other",
         headerless(b) + "next\r\n" + headerless(a) + whole(c),
         {"C.BIN"},
         {b.body.size() + a.body.size()}},
        {"a headerless file of three lines", whole(a) + headerless(tiny), {"A.BIN"}, {3}},
        {"two lines left of a headerless file", whole(a) + join(twoLines) + whole(c), {"A.BIN", "C.BIN"}, {}},
        {"an unrecoverable file's remaining lines", whole(broken) + whole(a), {"A.BIN"}, {}},
        {"a headerless file before the first header", headerless(c) + whole(a), {"A.BIN"}, {c.body.size()}},
    };
    // The decoded names come out of a map in sorted order, so each case must list its names sorted
    // and not in text order.
    for (const Case &k : cases) {
        SCOPED_TRACE(k.what);
        const Decoded d = decodeText(k.text);
        std::vector<std::string> names;
        for (const auto &[name, bytes] : d.files)
            names.push_back(name);
        EXPECT_EQ(names, k.decoded);
        std::vector<uint64_t> runs;
        for (const ish::OrphanLines &o : d.result.orphans)
            runs.push_back(o.lines);
        EXPECT_EQ(runs, k.orphanLines);
    }
    // The report points at the first lost line.
    const std::string text = whole(a) + headerless(b);
    const Decoded d = decodeText(text);
    ASSERT_EQ(d.result.orphans.size(), 1u);
    // The offset counts bytes from the start of the text. It must point at the first body line of
    // B, not at the title line before it.
    EXPECT_EQ(d.result.orphans[0].offset, text.find(b.body.front()));
}

// Lines have to be recognised without a header to say which variant they use, so every variant is
// tried. A complete file of the same variant follows to show that the run ends at its header.
TEST(IshOrphans, EveryVariantsLostLinesAreFound) {
    for (const ish::Variant v :
         {ish::Variant::Jis7, ish::Variant::Jis8, ish::Variant::ShiftJis, ish::Variant::NonKana}) {
        SCOPED_TRACE(static_cast<int>(v));
        const File lost = makeFile("L", 4000, 7, v), kept = makeFile("K", 4000, 8, v);
        const Decoded d = decodeText(headerless(lost) + whole(kept));
        EXPECT_EQ(d.files.size(), 1u);
        ASSERT_EQ(d.result.orphans.size(), 1u);
        EXPECT_EQ(d.result.orphans[0].lines, lost.body.size());
    }
}

// A file the sink refuses is still followed to its end: its lines are not
// lost lines, and a lost file after it is still found.
TEST(IshOrphans, ARefusedFileIsNoLoss) {
    const File a = makeFile("A", 3000, 1), b = makeFile("B", 700, 2);
    const Decoded refused = decodeRefusing(whole(a) + whole(b), "A.BIN");
    // Refusing A must not keep the decoder from finding B after it.
    EXPECT_EQ(refused.files.count("B.BIN"), 1u);
    EXPECT_TRUE(refused.result.orphans.empty());

    // The run must hold just the lines of B. If the decoder lost track of where the refused A
    // ends, lines of A would be counted too or B's would be missed.
    const Decoded lostAfter = decodeRefusing(whole(a) + headerless(b), "A.BIN");
    ASSERT_EQ(lostAfter.result.orphans.size(), 1u);
    EXPECT_EQ(lostAfter.result.orphans[0].lines, b.body.size());
}

} // namespace
