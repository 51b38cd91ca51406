// A real case-insensitive volume for tests: a FAT16 image of its own, made by
// mkfs.fat and mounted read-write through fusefat. Where a part is missing
// (the tools, /dev/fuse, the right to mount), ready() is false and why() says
// which, so that the test reports itself skipped.
#pragma once

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>
#include <sys/statfs.h>
#include <sys/wait.h>
#include <unistd.h>

namespace testutil {

class FatVolume {
  public:
    FatVolume() {
        char folder[] = "/tmp/pelimoor-fat-XXXXXX";
        if (!::mkdtemp(folder)) {
            why_ = std::string("no scratch folder: ") + std::strerror(errno);
            return;
        }
        folder_ = folder;
        image_ = folder_ + "/volume.img";
        mount_ = folder_ + "/mnt";
        if (::access("/dev/fuse", R_OK | W_OK) != 0) {
            why_ = "no usable /dev/fuse";
            return;
        }
        if (!run("command -v mkfs.fat && command -v fusefat && command -v fusermount")) {
            why_ = "mkfs.fat, fusefat or fusermount is not installed (dosfstools, fusefat, fuse3)";
            return;
        }
        if (!run("mkdir '" + mount_ + "' && truncate -s 32M '" + image_ + "' && mkfs.fat -F 16 '" + image_ +
                 "'")) {
            why_ = "mkfs.fat could not make the image";
            return;
        }
        if (!run("fusefat -o rw+ '" + image_ + "' '" + mount_ + "'")) {
            why_ = "fusefat could not mount the image";
            return;
        }
        struct statfs fs {};
        mounted_ = ::statfs(mount_.c_str(), &fs) == 0 && fs.f_type == kFuseMagic;
        if (!mounted_)
            why_ = "the image did not appear as a FUSE mount";
    }
    ~FatVolume() {
        if (mounted_)
            run("fusermount -u '" + mount_ + "'");
        if (!folder_.empty())
            run("rm -rf '" + folder_ + "'");
    }
    FatVolume(const FatVolume &) = delete;
    FatVolume &operator=(const FatVolume &) = delete;

    bool ready() const { return mounted_; }
    const std::string &why() const { return why_; }
    // The root of the mounted volume.
    const std::string &path() const { return mount_; }

  private:
    static constexpr long kFuseMagic = 0x65735546;

    static bool run(const std::string &command) {
        const int status = std::system(("(" + command + ") >/dev/null 2>&1").c_str());
        return status != -1 && WIFEXITED(status) && WEXITSTATUS(status) == 0;
    }

    std::string folder_, image_, mount_, why_;
    bool mounted_ = false;
};

} // namespace testutil
