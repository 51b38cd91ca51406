// A full disk and an unwritable destination stop the extraction with their
// codes and leave no partial file. The full disk is a small tmpfs, mounted
// when the tests run as root; an unwritable folder is a read-only mount as
// root and a folder without write permission otherwise.
#include <gtest/gtest.h>

#include <filesystem>
#include <random>
#include <unistd.h>

#include "tests/archivers_core/small_tmpfs.h"
#include "tests/archivers_lzh/archiver_under_test.h"
#include "tests/archivers_lzh/fixture_manifest.h"
#include "tests/archivers_lzh/stored_lzh_writer.h"

namespace archtest {
namespace {
namespace fs = std::filesystem;

using testutil::SmallTmpfs;
using testutil::UnwritableFolder;

std::string archiveOfSize(size_t bytes) {
    std::mt19937 rng(5);
    std::string data(bytes, '\0');
    for (char &c : data)
        c = static_cast<char>(rng() & 0xFF);
    return storedLzhArchive({{"small.txt", "fits\n"}, {"big.bin", data}});
}

TEST(LzhDisk, AFullDiskStopsWithItsCodeAndLeavesNoPartialFile) {
    if (geteuid() != 0)
        GTEST_SKIP() << "mounting a small tmpfs needs root";
    ArchiverUnderTest lib(kUnlha32);
    ASSERT_TRUE(lib.loaded()) << lib.loadError();
    ScratchDir scratch;
    const fs::path archive = scratch.path() / "big.lzh";
    writeFile(archive, archiveOfSize(1 << 20));
    const fs::path disk = scratch.path() / "disk";
    SmallTmpfs tmpfs(disk, "size=256k");
    if (!tmpfs.mounted())
        GTEST_SKIP() << "tmpfs cannot be mounted here";
    const CallResult r = lib.extract("x -+", archive.string(), (disk / "out").string() + "/");
    EXPECT_EQ(r.code, ARC_ERROR_DISK_FULL) << r.output;
    EXPECT_EQ(readFile(disk / "out/small.txt"), "fits\n");
    EXPECT_FALSE(fs::exists(disk / "out/big.bin"));
    for (const auto &[path, entry] : readTree(disk / "out"))
        EXPECT_TRUE(path == "small.txt") << "left behind: " << path;
}

TEST(LzhDisk, AnUnwritableDestinationStopsWithItsCode) {
    ArchiverUnderTest lib(kUnlha32);
    ASSERT_TRUE(lib.loaded()) << lib.loadError();
    ScratchDir scratch;
    const fs::path dest = scratch.path() / "locked";
    const UnwritableFolder unwritable(dest);
    if (unwritable.mountFailed())
        GTEST_SKIP() << "tmpfs cannot be mounted here";
    ASSERT_TRUE(unwritable.ready()) << "the tmpfs cannot be made read-only";
    const fs::path archive = fs::path(PELIMOOR_TESTDATA) / "lzh/h1_tree.lzh";
    const CallResult r = lib.extract("x -+", archive.string(), dest.string() + "/");
    EXPECT_EQ(r.code, ARC_ERROR_CANNOT_WRITE) << r.output;
    EXPECT_TRUE(fs::is_empty(dest));
}

} // namespace
} // namespace archtest
