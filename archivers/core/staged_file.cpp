#include "archivers/core/staged_file.h"

#include "archivers/core/file_io.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <random>
#include <unistd.h>

namespace archcore {
namespace {

// Unnamed files held open for deferred commits; beyond that the session
// spills their data into one unnamed file. A quarter of the process's file
// handles, between 64 and 1024.
size_t maxPendingUnnamed() {
    static const size_t limit = shareOfHandles(4, 64, 1024);
    return limit;
}

} // namespace

Staging::Staging(const ExtractOptions &options) : options_(options) {
    // One draw from the system per thread: making a std::random_device costs
    // more than extracting a small archive on some machines (it probes the
    // processor each time), and a batch makes a session per archive.
    thread_local std::mt19937 tags{std::random_device{}()};
    char text[32];
    std::snprintf(text, sizeof text, ".pmx%08x", static_cast<unsigned>(tags()));
    prefix_ = text;
}

const VolumeTraits &Staging::volume(int dirFd) {
    if (!probed_) {
        probed_ = true;
        int error = 0;
        const std::string probe = nextTempName(), probe2 = nextTempName();
        volume_ = probeVolume(dirFd, probe, probe2, &error);
        unnamedFiles_ = volume_.commit.method == CommitMethod::UnnamedLink;
    }
    return volume_;
}

CommitMethod Staging::namedMethod() const {
    // Where unnamed files can be linked, hard links work: the rename flag
    // is tried first and link() is the fall-back.
    return volume_.commit.method == CommitMethod::UnnamedLink ? CommitMethod::RenameNoReplace
                                                              : volume_.commit.method;
}

std::string Staging::tempName(uint64_t temp) const {
    char text[32];
    std::snprintf(text, sizeof text, ".%llx.tmp", static_cast<unsigned long long>(temp));
    return prefix_ + text;
}

StagedFile Staging::create(int dirFd, mode_t mode, int *error) {
    StagedFile staged;
    if (unnamedFiles_) {
        staged.fd = ::openat(dirFd, ".", O_TMPFILE | O_RDWR | O_CLOEXEC, mode);
        if (staged.fd >= 0) {
            if (options_.deferCommit) {
                staged.held = true;
                ++heldOpen_;
            }
            return staged;
        }
        if (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL && errno != ENOENT) {
            *error = errno;
            return staged;
        }
        unnamedFiles_ = false; // not on this file system: named temporaries from now on
    }
    staged.temp = nextTemp();
    staged.tempName = tempName(staged.temp);
    staged.fd =
        ::openat(dirFd, staged.tempName.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
    if (staged.fd < 0)
        *error = errno;
    return staged;
}

bool Staging::holdsTooMany() const {
    return heldOpen_ >= maxPendingUnnamed();
}

void Staging::release(StagedFile &staged) {
    if (staged.fd >= 0)
        ::close(staged.fd);
    if (staged.held && heldOpen_ > 0)
        --heldOpen_;
    staged.held = false;
    staged.fd = -1;
}

} // namespace archcore
