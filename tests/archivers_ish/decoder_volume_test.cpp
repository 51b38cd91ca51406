// Multi-volume sets: volumes in one text in any order, beside each other in
// files, exact multiples of the volume size, and missing volumes.
#include "ish_encoder.h"
#include "ish_test_data.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <random>

using namespace ishtest;
namespace fs = std::filesystem;

namespace {

// next_permutation goes through all 3! = 6 orders only because the list starts sorted; it returns
// false once it is back at that order.
TEST(IshVolumes, FixtureVolumesInEveryOrder) {
    std::vector<std::string> parts = {"MULTI.i01", "MULTI.i02", "MULTI.i03"};
    const auto expected = readFile(dataDir() + "/expected/MULTI.BIN");
    do {
        std::string text = "header of the log\n";
        for (const auto &p : parts)
            text += readText(dataDir() + "/" + p) + "--- between volumes ---\n";
        const Decoded d = decodeText(text);
        ASSERT_EQ(d.files.size(), 1u);
        EXPECT_EQ(d.files.at("MULTI.BIN"), expected);
    } while (std::next_permutation(parts.begin(), parts.end()));
}

// A volume of one block holds d * d - 2 bytes, the 2 being its CRC: 3598 for jis7. The sizes 7195
// and 7196 need two volumes, 7197 needs a third for a single byte, and 10794 fills three exactly.
TEST(IshVolumes, SizesAroundExactMultiplesOfTheVolumeSize) {
    const ish::Variant variants[] = {ish::Variant::Jis7, ish::Variant::ShiftJis};
    for (ish::Variant v : variants) {
        const int d = ish::variantInfo(v).payload();
        const size_t z = static_cast<size_t>(d * d - 2);
        for (size_t size : {2 * z - 1, 2 * z, 2 * z + 1, 3 * z}) {
            SCOPED_TRACE(size);
            EncodeOptions o;
            o.variant = v;
            const auto data = sample(size, static_cast<unsigned>(size));
            const auto volumes = encodeVolumes(data, o, 1);
            EXPECT_EQ(volumes.size(), (size + z - 1) / z);
            std::string text;
            // The volumes go in last first, so the decoder meets the possibly short last volume
            // before it has seen a full one.
            for (auto it = volumes.rbegin(); it != volumes.rend(); ++it)
                text += *it;
            const Decoded d2 = decodeText(text);
            ASSERT_EQ(d2.files.size(), 1u);
            EXPECT_EQ(d2.files.begin()->second, data);
        }
    }
}

// 10000 bytes at 3598 a volume need three volumes. The test leaves out the middle one, then
// damages it, then adds a good copy at the end.
TEST(IshVolumes, AMissingOrDamagedVolumeProducesNothing) {
    EncodeOptions o;
    const auto data = sample(10000, 8);
    const auto volumes = encodeVolumes(data, o, 1);
    ASSERT_EQ(volumes.size(), 3u);
    const Decoded missing = decodeText(volumes[0] + volumes[2]);
    EXPECT_TRUE(missing.files.empty());
    ASSERT_EQ(missing.result.incomplete.size(), 1u);
    EXPECT_EQ(missing.result.incomplete[0].missing, std::vector<uint32_t>{2});

    // Volume 2 with its first block's lines 1..3 removed is unusable; a good copy later is taken.
    // Text lines: title, part line, three header copies, then data lines 1, 2, 3.
    std::string broken;
    size_t pos = 0;
    for (int line = 0; pos < volumes[1].size(); ++line) {
        // Relies on every line ending in '\n': without one, npos + 1 would be 0 and the loop would
        // start over.
        const size_t end = volumes[1].find('\n', pos) + 1;
        // Lines count from 0 here, so 0 is the title, 1 the part line, 2 to 4 the header copies
        // and 5 to 7 the data lines to drop.
        if (line < 5 || line > 7)
            broken += volumes[1].substr(pos, end - pos);
        pos = end;
    }
    const Decoded damaged = decodeText(volumes[0] + broken + volumes[2]);
    EXPECT_TRUE(damaged.files.empty());
    // The failed copy of volume 2 must not block the good one that comes later, even after volume
    // 3.
    const Decoded recovered = decodeText(volumes[0] + broken + volumes[2] + volumes[1]);
    ASSERT_EQ(recovered.files.size(), 1u);
    EXPECT_EQ(recovered.files.begin()->second, data);
}

// Gives a test a directory of its own and removes it with its contents in the destructor, so it
// also goes away when an ASSERT leaves the test early.
class TempDir {
  public:
    TempDir() {
        path_ = fs::temp_directory_path() / ("ish-volumes-" + std::to_string(std::random_device{}()));
        fs::create_directories(path_);
    }
    ~TempDir() { fs::remove_all(path_); }
    fs::path path() const { return path_; }

  private:
    fs::path path_;
};

// Binary mode keeps line ends as they are on every platform. The stream closes on return, so the
// file is complete before anything reads it.
void writeText(const fs::path &path, const std::string &text) {
    std::ofstream out(path, std::ios::binary);
    out << text;
}

// Two volumes get other extensions or letter case and must still be found. A file with the right
// base name but no ish data, and a real volume under another base name, must not be.
TEST(IshVolumes, SiblingFilesShareTheBaseNameInAnyCase) {
    TempDir dir;
    for (const char *name : {"MULTI.i01", "MULTI.i02", "MULTI.i03"})
        fs::copy_file(dataDir() + "/" + name, dir.path() / name);
    fs::rename(dir.path() / "MULTI.i02", dir.path() / "multi.LOG");
    fs::rename(dir.path() / "MULTI.i03", dir.path() / "Multi.I03");
    writeText(dir.path() / "MULTI.txt", "not a volume file\n");
    writeText(dir.path() / "OTHER.i02", readText(dataDir() + "/MULTI.i02"));

    const std::string archive = (dir.path() / "MULTI.i01").string();
    auto siblings = ish::findVolumeSiblings(archive);
    std::vector<std::string> names;
    for (const auto &s : siblings)
        names.push_back(fs::path(s).filename().string());
    // Directory order is not defined, so the names are sorted. Upper case comes first in ASCII,
    // which puts "Multi.I03" before "multi.LOG".
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"Multi.I03", "multi.LOG"}));

    ish::FileSource source(archive);
    MemorySink sink;
    // The first volume is the source and the others come through the callback, so the complete
    // file shows that the listed siblings were really read.
    const auto result = ish::extractText(source, sink, [&] { return siblings; });
    EXPECT_TRUE(result.incomplete.empty());
    ASSERT_EQ(sink.decoded.files.size(), 1u);
    EXPECT_EQ(sink.decoded.files.at("MULTI.BIN"), readFile(dataDir() + "/expected/MULTI.BIN"));
}

} // namespace
