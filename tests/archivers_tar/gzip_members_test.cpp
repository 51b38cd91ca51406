// Members of a gzip file that each span several reads of the input: the
// input, read ahead in chunks, must give the inflater the bytes of every
// member from its own start, wherever the chunks end.
#include "archivers/include/archiver_api.h"
#include "archivers/tar32/gzip_stream.h"
#include "archivers/tar32/read_ahead.h"
#include "tests/archivers_core/scratch_dir.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <random>
#include <zlib.h>

namespace {

std::string gzipOf(const std::string &data) {
    z_stream zs{};
    deflateInit2(&zs, 1, Z_DEFLATED, 16 + MAX_WBITS, 8, Z_DEFAULT_STRATEGY);
    std::string out(deflateBound(&zs, data.size()) + 64, '\0');
    zs.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(data.data()));
    zs.avail_in = static_cast<uInt>(data.size());
    zs.next_out = reinterpret_cast<Bytef *>(out.data());
    zs.avail_out = static_cast<uInt>(out.size());
    deflate(&zs, Z_FINISH);
    out.resize(zs.total_out);
    deflateEnd(&zs);
    return out;
}

std::string randomText(size_t size, unsigned seed) {
    std::mt19937 random(seed);
    std::string text(size, '\0');
    for (char &c : text)
        c = static_cast<char>('a' + random() % 26);
    return text;
}

TEST(GzipStream, MembersSpanningManyReadsComeOutWholeAndInOrder) {
    testutil::ScratchDir scratch;
    // Members of about 1.5, 0.1 and 3 MiB compressed, then zero padding.
    const std::string parts[] = {randomText(2500000, 1), randomText(170000, 2), randomText(5000000, 3)};
    std::string file, expected;
    for (const std::string &part : parts) {
        file += gzipOf(part);
        expected += part;
    }
    file += std::string(3000, '\0');
    const std::filesystem::path path = scratch.path() / "members.gz";
    testutil::writeFile(path, file);
    archcore::InputFile input;
    ASSERT_EQ(input.open(path.string()), 0);
    tar32::GzipStream stream(input);
    std::string got;
    const char *block;
    size_t n;
    while (stream.next(&block, &n))
        got.append(block, n);
    EXPECT_EQ(stream.status(), 0) << stream.why();
    EXPECT_EQ(stream.produced(), expected.size());
    EXPECT_TRUE(got == expected);
}

TEST(ReadAhead, GivesTheFileBytesAtEveryOffsetAskedFor) {
    testutil::ScratchDir scratch;
    const std::string text = randomText(1000003, 4);
    const std::filesystem::path path = scratch.path() / "text";
    testutil::writeFile(path, text);
    archcore::InputFile input;
    ASSERT_EQ(input.open(path.string()), 0);
    tar32::ReadAhead ahead(input, 65536);
    // In order, then back, then forward past what was read ahead, then the end.
    const uint64_t offsets[] = {0, 65536, 131072, 70000, 135536, 900000, 999999, 1000003, 1000010, 0};
    for (uint64_t offset : offsets) {
        SCOPED_TRACE(offset);
        const uint8_t *data = nullptr;
        const size_t got = ahead.read(offset, &data);
        const size_t want = offset >= text.size() ? 0 : std::min<size_t>(65536, text.size() - offset);
        ASSERT_EQ(got, want);
        EXPECT_EQ(std::memcmp(data, text.data() + offset, got), 0);
    }
}

} // namespace
