// Members of a gzip file that each span several reads of the input and
// several blocks of output: every member is read from its own start,
// wherever the reads end, and the blocks come out whole and in order.
#include "archivers/include/archiver_api.h"
#include "archivers/tar32/gzip_stream.h"
#include "tests/archivers_core/scratch_dir.h"
#include "tests/archivers_tar/gzip_of.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

TEST(GzipStream, MembersSpanningManyReadsComeOutWholeAndInOrder) {
    testutil::ScratchDir scratch;
    // Members of about 1.5, 0.1 and 3 MiB compressed, then zero padding.
    const std::string parts[] = {archtest::randomText(2500000, 1, 26), archtest::randomText(170000, 2, 26),
                                 archtest::randomText(5000000, 3, 26)};
    std::string file, expected;
    for (const std::string &part : parts) {
        file += archtest::gzipOf(part, 1);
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

} // namespace
