// A full disk and an unwritable destination stop the extraction with their
// codes and leave no partial file. The full disk is a small tmpfs, mounted
// when the tests run as root; an unwritable folder is a read-only mount as
// root and a folder without write permission otherwise.
#include <gtest/gtest.h>

#include <filesystem>
#include <random>
#include <sys/mount.h>
#include <unistd.h>

#include "tests/archivers_lzh/archiver_under_test.h"
#include "tests/archivers_lzh/fixture_manifest.h"
#include "tests/archivers_lzh/stored_lzh_writer.h"

namespace archtest {
namespace {
namespace fs = std::filesystem;

// A tmpfs of the given options over folder while it lives (root only).
class SmallTmpfs {
  public:
    SmallTmpfs(const fs::path &folder, const char *options) : folder_(folder) {
        fs::create_directories(folder);
        mounted_ = ::mount("tmpfs", folder.c_str(), "tmpfs", 0, options) == 0;
    }
    ~SmallTmpfs() {
        if (mounted_)
            ::umount2(folder_.c_str(), MNT_DETACH);
    }
    bool mounted() const { return mounted_; }

  private:
    fs::path folder_;
    bool mounted_ = false;
};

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
    writeFileBytes(archive, archiveOfSize(1 << 20));
    const fs::path disk = scratch.path() / "disk";
    SmallTmpfs tmpfs(disk, "size=256k");
    if (!tmpfs.mounted())
        GTEST_SKIP() << "tmpfs cannot be mounted here";
    const CallResult r = lib.extract("x -+", archive.string(), (disk / "out").string() + "/");
    EXPECT_EQ(r.code, ARC_ERROR_DISK_FULL) << r.output;
    EXPECT_EQ(readFileBytes(disk / "out/small.txt"), "fits\n");
    EXPECT_FALSE(fs::exists(disk / "out/big.bin"));
    for (const auto &[path, entry] : readTree(disk / "out"))
        EXPECT_TRUE(path == "small.txt") << "left behind: " << path;
}

TEST(LzhDisk, AnUnwritableDestinationStopsWithItsCode) {
    ArchiverUnderTest lib(kUnlha32);
    ASSERT_TRUE(lib.loaded()) << lib.loadError();
    ScratchDir scratch;
    const fs::path dest = scratch.path() / "locked";
    std::unique_ptr<SmallTmpfs> readOnly;
    if (geteuid() == 0) {
        readOnly = std::make_unique<SmallTmpfs>(dest, "size=64k");
        if (!readOnly->mounted())
            GTEST_SKIP() << "tmpfs cannot be mounted here";
        ASSERT_EQ(::mount(nullptr, dest.c_str(), nullptr, MS_REMOUNT | MS_RDONLY, nullptr), 0);
    } else {
        fs::create_directory(dest);
        fs::permissions(dest, fs::perms::owner_read | fs::perms::owner_exec);
    }
    const fs::path archive = fs::path(PELIMOOR_TESTDATA) / "lzh/h1_tree.lzh";
    const CallResult r = lib.extract("x -+", archive.string(), dest.string() + "/");
    EXPECT_EQ(r.code, ARC_ERROR_CANNOT_WRITE) << r.output;
    EXPECT_TRUE(fs::is_empty(dest));
}

} // namespace
} // namespace archtest
