#include "archivers/include/file_commit.h"

#if !defined(_WIN32)

#include <atomic>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/vfs.h>
#include <unistd.h>

#ifndef RENAME_NOREPLACE
#define RENAME_NOREPLACE (1 << 0)
#endif

namespace archcore {
namespace {

// Whether an open file can be given a name through /proc/self/fd (any user).
bool procFdAvailable() {
    static const bool available = ::access("/proc/self/fd", X_OK) == 0;
    return available;
}

// Local file systems that have had unnamed files and hard links as long as
// O_TMPFILE exists, and keep letter case apart: ext2/3/4, XFS, Btrfs, tmpfs,
// F2FS. On them no probe file is made (a batch of small archives makes a
// folder per archive).
bool knownLocal(int dirFd) {
    struct statfs fs;
    if (::fstatfs(dirFd, &fs) != 0)
        return false;
    switch (static_cast<unsigned long>(fs.f_type)) {
    case 0xEF53:     // ext2, ext3, ext4
    case 0x58465342: // XFS
    case 0x9123683E: // Btrfs
    case 0x01021994: // tmpfs
    case 0xF2F52010: // F2FS
        return true;
    default:
        return false;
    }
}

// Whether the volume finds the probe file name under its upper-case spelling
// too (no other file has that spelling: the name is this call's own; inode
// numbers are not compared, fusefat gives a new one at every lookup).
bool foldsCaseOf(int dirFd, const std::string &name) {
    std::string upper = name;
    for (char &c : upper)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    struct stat st;
    return upper != name && ::fstatat(dirFd, upper.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0;
}

} // namespace

bool callNotSupported(int error) {
    return error == EPERM || error == EINVAL || error == ENOSYS || error == EOPNOTSUPP || error == ENOTSUP ||
           error == EXDEV || error == EMLINK;
}

int linkOpenFile(int fd, int dirFd, const char *name) {
    // AT_EMPTY_PATH needs a privilege most users lack: after its first
    // refusal only the /proc path is tried.
    static std::atomic<bool> emptyPathWorks{true};
    if (emptyPathWorks.load(std::memory_order_relaxed)) {
        if (::linkat(fd, "", dirFd, name, AT_EMPTY_PATH) == 0)
            return 0;
        if (errno != ENOENT && errno != EPERM && errno != EINVAL)
            return -1;
        emptyPathWorks.store(false, std::memory_order_relaxed);
    }
    if (!procFdAvailable()) {
        errno = ENOTSUP;
        return -1;
    }
    char path[64];
    std::snprintf(path, sizeof path, "/proc/self/fd/%d", fd);
    return ::linkat(AT_FDCWD, path, dirFd, name, AT_SYMLINK_FOLLOW);
}

FolderCommit probeFolderCommit(int dirFd, const std::string &probe, const std::string &probe2, int *error) {
    FolderCommit result;
    *error = 0;
    if ((procFdAvailable() || ::geteuid() == 0) && knownLocal(dirFd)) {
        result.method = CommitMethod::UnnamedLink;
        return result;
    }
    int fd = ::openat(dirFd, ".", O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
    if (fd >= 0) {
        const bool linked = linkOpenFile(fd, dirFd, probe.c_str()) == 0;
        ::close(fd);
        if (linked) {
            result.method = CommitMethod::UnnamedLink;
            result.foldsCase = foldsCaseOf(dirFd, probe);
            ::unlinkat(dirFd, probe.c_str(), 0);
            return result;
        }
    }
    fd = ::openat(dirFd, probe.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) {
        *error = errno;
        return result;
    }
    ::close(fd);
    result.foldsCase = foldsCaseOf(dirFd, probe);
    if (::renameat2(dirFd, probe.c_str(), dirFd, probe2.c_str(), RENAME_NOREPLACE) == 0) {
        result.method = CommitMethod::RenameNoReplace;
        ::unlinkat(dirFd, probe2.c_str(), 0);
    } else if (::linkat(dirFd, probe.c_str(), dirFd, probe2.c_str(), 0) == 0) {
        result.method = CommitMethod::LinkUnlink;
        ::unlinkat(dirFd, probe2.c_str(), 0);
        ::unlinkat(dirFd, probe.c_str(), 0);
    } else {
        result.method = CommitMethod::CheckRename;
        ::unlinkat(dirFd, probe.c_str(), 0);
    }
    return result;
}

bool copyFileData(int from, int to, uint64_t size, int *error) {
    *error = 0;
    uint64_t done = 0;
    while (done < size) {
        const ssize_t n = ::copy_file_range(from, nullptr, to, nullptr, static_cast<size_t>(size - done), 0);
        if (n > 0) {
            done += static_cast<uint64_t>(n);
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        if (n == 0)
            return false; // the source became shorter
        if (errno != EXDEV && errno != EINVAL && errno != ENOSYS && errno != EOPNOTSUPP) {
            *error = errno;
            return false;
        }
        // No in-kernel copy between these files: read and write.
        char buffer[1 << 16];
        while (done < size) {
            const ssize_t got = ::read(from, buffer, sizeof buffer);
            if (got < 0 && errno == EINTR)
                continue;
            if (got <= 0) {
                *error = got < 0 ? errno : 0;
                return false;
            }
            for (ssize_t put = 0; put < got;) {
                const ssize_t w = ::write(to, buffer + put, static_cast<size_t>(got - put));
                if (w < 0 && errno == EINTR)
                    continue;
                if (w <= 0) {
                    *error = w < 0 ? errno : ENOSPC;
                    return false;
                }
                put += w;
            }
            done += static_cast<uint64_t>(got);
        }
    }
    return true;
}

int commitNoReplace(CommitMethod method, int dirFd, const char *tempName, const char *leaf) {
    int error = 0;
    if (method <= CommitMethod::RenameNoReplace) {
        if (::renameat2(dirFd, tempName, dirFd, leaf, RENAME_NOREPLACE) == 0)
            return 0;
        error = errno;
        if (error != EINVAL && error != ENOSYS && error != EOPNOTSUPP)
            return error;
    }
    if (method <= CommitMethod::LinkUnlink) {
        if (::linkat(dirFd, tempName, dirFd, leaf, 0) == 0) {
            ::unlinkat(dirFd, tempName, 0);
            return 0;
        }
        error = errno;
        if (!callNotSupported(error))
            return error;
    }
    struct stat st;
    if (::fstatat(dirFd, leaf, &st, AT_SYMLINK_NOFOLLOW) == 0)
        return EEXIST;
    if (errno != ENOENT)
        return errno;
    return ::renameat(dirFd, tempName, dirFd, leaf) == 0 ? 0 : errno;
}

} // namespace archcore

#endif
