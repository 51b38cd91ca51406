// A gzip file cut by another process while it is being read: a damaged
// stream, never a crash (the input is read, not mapped).
#include "archivers/include/archiver_api.h"
#include "archivers/tar32/gzip_stream.h"
#include "tests/archivers_core/scratch_dir.h"
#include "tests/archivers_tar/gzip_of.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <thread>
#include <unistd.h>

namespace {

TEST(GzipStream, AFileCutAfterOpeningIsDamaged) {
    testutil::ScratchDir scratch;
    // Sixteen equally likely letters carry four bits each, so 8 MiB of text packs to roughly 4 MiB
    // and each cut below falls well inside the stream.
    const std::string data = archtest::randomText(8 << 20, 7, 16);
    const std::filesystem::path path = scratch.path() / "big.gz";
    testutil::writeFile(path, archtest::gzipOf(data, 6));
    for (uint64_t keep : {uint64_t(0), uint64_t(4096), uint64_t(100000)}) {
        SCOPED_TRACE(keep);
        // The round before left the file cut, so each round starts from a full one.
        testutil::writeFile(path, archtest::gzipOf(data, 6));
        archcore::InputFile file;
        ASSERT_EQ(file.open(path.string()), 0);
        ASSERT_EQ(::truncate(path.c_str(), static_cast<off_t>(keep)), 0); // after the size was taken
        tar32::GzipStream stream(file);
        const char *block;
        size_t n;
        uint64_t total = 0;
        while (stream.next(&block, &n))
            total += n;
        EXPECT_EQ(stream.status(), ARC_ERROR_DAMAGED) << stream.why();
        // Blocks decoded before the cut may still be handed out, but never the full text.
        EXPECT_LT(total, data.size());
    }
}

// The same cut made while the data is being decompressed.
TEST(GzipStream, AFileCutWhileItIsReadIsDamagedOrWhole) {
    testutil::ScratchDir scratch;
    const std::string data = archtest::randomText(8 << 20, 11, 16);
    const std::string packed = archtest::gzipOf(data, 6);
    const std::filesystem::path path = scratch.path() / "big.gz";
    for (int round = 0; round < 12; ++round) {
        testutil::writeFile(path, packed);
        archcore::InputFile file;
        ASSERT_EQ(file.open(path.string()), 0);
        // The delay grows by 0.5 ms a round, from 0 to 5.5 ms, to move the cut to different points
        // of the reading.
        std::thread cutter([&path, round] {
            std::this_thread::sleep_for(std::chrono::microseconds(500 * round));
            ::truncate(path.c_str(), 4096);
        });
        tar32::GzipStream stream(file);
        const char *block;
        size_t n;
        uint64_t total = 0;
        while (stream.next(&block, &n))
            total += n;
        // Joining here keeps a late cut from hitting the file the next round writes, and
        // destroying a thread that is still joinable would end the program.
        cutter.join();
        // Timing decides which outcome a round gets, so both pass, but success with bytes missing
        // does not.
        if (stream.status() == 0)
            EXPECT_EQ(total, data.size());
        else
            EXPECT_EQ(stream.status(), ARC_ERROR_DAMAGED) << stream.why();
    }
}

} // namespace
