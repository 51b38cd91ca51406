// Folders for the full-disk and unwritable-destination cases: a small tmpfs
// (only root can mount one), and a destination nothing can be written to.
#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <sys/mount.h>
#include <unistd.h>

namespace testutil {

// A tmpfs of the given options over where while it lives (root only).
class SmallTmpfs {
  public:
    SmallTmpfs(const std::filesystem::path &where, const std::string &options) {
        std::filesystem::create_directories(where);
        if (geteuid() != 0)
            return;
        if (::mount("tmpfs", where.c_str(), "tmpfs", 0, options.c_str()) == 0) {
            mounted_ = true;
            path_ = where;
        }
    }
    ~SmallTmpfs() {
        if (mounted_)
            ::umount2(path_.c_str(), MNT_DETACH);
    }
    SmallTmpfs(const SmallTmpfs &) = delete;
    SmallTmpfs &operator=(const SmallTmpfs &) = delete;
    bool mounted() const { return mounted_; }
    bool remountReadOnly() {
        return ::mount("tmpfs", path_.c_str(), "tmpfs", MS_REMOUNT | MS_RDONLY, nullptr) == 0;
    }

  private:
    bool mounted_ = false;
    std::filesystem::path path_;
};

// A destination nothing can be written to: a read-only tmpfs as root (root
// writes into any folder), a folder without write permission otherwise.
// mountFailed(): root could not mount the tmpfs; ready(): the folder is in
// place and read-only.
class UnwritableFolder {
  public:
    explicit UnwritableFolder(const std::filesystem::path &where) {
        namespace fs = std::filesystem;
        if (geteuid() == 0) {
            mount_ = std::make_unique<SmallTmpfs>(where, "size=256k");
            ready_ = mount_->mounted() && mount_->remountReadOnly();
        } else {
            fs::create_directory(where);
            fs::permissions(where, fs::perms::owner_read | fs::perms::owner_exec);
            ready_ = true;
        }
    }
    bool mountFailed() const { return mount_ && !mount_->mounted(); }
    bool ready() const { return ready_; }

  private:
    std::unique_ptr<SmallTmpfs> mount_;
    bool ready_ = false;
};

} // namespace testutil
