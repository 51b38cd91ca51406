// A gzip file cut by another process while it is being read: a damaged
// stream, never a crash (the input is read, not mapped).
#include "archivers/include/archiver_api.h"
#include "archivers/tar32/gzip_stream.h"
#include "tests/archivers_core/scratch_dir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <random>
#include <thread>
#include <unistd.h>
#include <zlib.h>

namespace {

std::string gzipOf(const std::string &data) {
    z_stream zs{};
    deflateInit2(&zs, 6, Z_DEFLATED, 16 + MAX_WBITS, 8, Z_DEFAULT_STRATEGY);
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

TEST(GzipStream, AFileCutAfterOpeningIsDamaged) {
    testutil::ScratchDir scratch;
    std::mt19937 random(7);
    std::string data(8 << 20, '\0');
    for (char &c : data)
        c = static_cast<char>('a' + random() % 16);
    const std::filesystem::path path = scratch.path() / "big.gz";
    testutil::writeFile(path, gzipOf(data));
    for (uint64_t keep : {uint64_t(0), uint64_t(4096), uint64_t(100000)}) {
        SCOPED_TRACE(keep);
        testutil::writeFile(path, gzipOf(data));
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
        EXPECT_LT(total, data.size());
    }
}

// The same cut made while the data is being decompressed.
TEST(GzipStream, AFileCutWhileItIsReadIsDamagedOrWhole) {
    testutil::ScratchDir scratch;
    std::mt19937 random(11);
    std::string data(8 << 20, '\0');
    for (char &c : data)
        c = static_cast<char>('a' + random() % 16);
    const std::string packed = gzipOf(data);
    const std::filesystem::path path = scratch.path() / "big.gz";
    for (int round = 0; round < 12; ++round) {
        testutil::writeFile(path, packed);
        archcore::InputFile file;
        ASSERT_EQ(file.open(path.string()), 0);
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
        cutter.join();
        if (stream.status() == 0)
            EXPECT_EQ(total, data.size());
        else
            EXPECT_EQ(stream.status(), ARC_ERROR_DAMAGED) << stream.why();
    }
}

} // namespace
