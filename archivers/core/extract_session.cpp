#include "archivers/core/extract_session.h"

#include "archivers/core/progress.h"
#include "archivers/include/archiver_api.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <random>
#include <sys/stat.h>
#include <unistd.h>
#include <unordered_map>
#include <vector>

#ifndef RENAME_NOREPLACE
#define RENAME_NOREPLACE (1 << 0)
#endif

namespace archcore {
namespace {

constexpr size_t kWriteBuffer = 1 << 20;
// Chunks at least this large go to the file without being copied first.
constexpr size_t kDirectWrite = 64 << 10;
constexpr size_t kCompareBuffer = 1 << 18;
constexpr size_t kMaxCachedFolders = 256;

std::vector<std::string_view> splitPath(std::string_view path) {
    std::vector<std::string_view> parts;
    size_t pos = 0;
    while (pos <= path.size()) {
        size_t end = path.find('/', pos);
        if (end == std::string_view::npos)
            end = path.size();
        parts.push_back(path.substr(pos, end - pos));
        pos = end + 1;
    }
    return parts;
}

std::pair<std::string, std::string> splitParent(const std::string &rel) {
    const size_t slash = rel.rfind('/');
    if (slash == std::string::npos)
        return {std::string(), rel};
    return {rel.substr(0, slash), rel.substr(slash + 1)};
}

std::string leafOf(const std::string &rel) {
    return splitParent(rel).second;
}

std::string errnoText(int error) {
    return std::strerror(error);
}

bool isDriveLetter(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

struct timespec toTimespec(const Timestamp &t) {
    struct timespec ts;
    ts.tv_sec = static_cast<time_t>(t.seconds);
    ts.tv_nsec = static_cast<long>(std::min<uint32_t>(t.nanoseconds, 999999999));
    return ts;
}

bool writeAll(int fd, const char *data, size_t size, int *error) {
    while (size > 0) {
        const ssize_t n = ::write(fd, data, size);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            *error = errno;
            return false;
        }
        data += n;
        size -= static_cast<size_t>(n);
    }
    return true;
}

bool readFull(int fd, char *data, size_t size, size_t *got) {
    *got = 0;
    while (*got < size) {
        const ssize_t n = ::read(fd, data + *got, size - *got);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        if (n == 0)
            break;
        *got += static_cast<size_t>(n);
    }
    return true;
}

bool sameFileContent(int a, int b) {
    std::vector<char> bufA(kCompareBuffer), bufB(kCompareBuffer);
    if (::lseek(a, 0, SEEK_SET) < 0 || ::lseek(b, 0, SEEK_SET) < 0)
        return false;
    for (;;) {
        size_t gotA = 0, gotB = 0;
        if (!readFull(a, bufA.data(), bufA.size(), &gotA) || !readFull(b, bufB.data(), bufB.size(), &gotB))
            return false;
        if (gotA != gotB || std::memcmp(bufA.data(), bufB.data(), gotA) != 0)
            return false;
        if (gotA < bufA.size())
            return true;
    }
}

bool readLinkAt(int dirFd, const std::string &name, std::string *text) {
    std::vector<char> buf(4096);
    for (;;) {
        const ssize_t n = ::readlinkat(dirFd, name.c_str(), buf.data(), buf.size());
        if (n < 0)
            return false;
        if (static_cast<size_t>(n) < buf.size()) {
            text->assign(buf.data(), static_cast<size_t>(n));
            return true;
        }
        buf.resize(buf.size() * 2);
    }
}

// Why the destination folder cannot be used. A file (or another non-folder)
// holding its name, or a file where one of its parents should be, is this
// archive's trouble: the caller goes on with other archives. Only a refusal
// to write stops a batch.
int32_t destinationCode(int error) {
    const int32_t code = codeForErrno(error);
    return code == ARC_ERROR_INTERNAL ? ARC_ERROR_CANNOT_WRITE : code;
}

} // namespace

int32_t codeForErrno(int error) {
    switch (error) {
    case ENOSPC:
#ifdef EDQUOT
    case EDQUOT:
#endif
        return ARC_ERROR_DISK_FULL;
    case EACCES:
    case EROFS:
    case EPERM:
        return ARC_ERROR_CANNOT_WRITE;
    case EEXIST:
    case ENOTDIR:
    case EISDIR:
    case ENOTEMPTY:
        return ARC_ERROR_FILE_EXISTS;
    default:
        return ARC_ERROR_INTERNAL;
    }
}

std::optional<std::string> safeRelativePath(std::string_view name, std::string *why) {
    auto refuse = [why](const char *text) -> std::optional<std::string> {
        if (why)
            *why = text;
        return std::nullopt;
    };
    if (name.find('\0') != std::string_view::npos)
        return refuse("the name holds a NUL byte");
    // Drive prefixes and leading separators make an absolute name; strip them
    // so that archives made with a root folder still extract inside.
    for (;;) {
        if (name.size() >= 2 && isDriveLetter(name[0]) && name[1] == ':')
            name.remove_prefix(2);
        else if (!name.empty() && (name[0] == '/' || name[0] == '\\'))
            name.remove_prefix(1);
        else
            break;
    }
    // Names arrive decoded, so a "\\" left here is a separator too.
    std::string unified(name);
    std::replace(unified.begin(), unified.end(), '\\', '/');
    std::string out;
    for (std::string_view part : splitPath(unified)) {
        if (part.empty() || part == ".")
            continue;
        if (part == "..")
            return refuse("the name climbs out of the destination (\"..\")");
        if (!out.empty())
            out.push_back('/');
        out.append(part);
    }
    if (out.empty())
        return refuse("empty name");
    return out;
}

bool symlinkStaysInside(std::string_view linkPath, std::string_view target) {
    if (target.empty() || target[0] == '/' || target[0] == '\\')
        return false;
    if (target.size() >= 2 && isDriveLetter(target[0]) && target[1] == ':')
        return false;
    if (target.find('\0') != std::string_view::npos)
        return false;
    // The folder that holds the link: its depth below the destination.
    const std::vector<std::string_view> linkParts = splitPath(linkPath);
    size_t depth = linkParts.empty() ? 0 : linkParts.size() - 1;
    bool descended = false;
    for (std::string_view part : splitPath(target)) {
        if (part.empty() || part == ".")
            continue;
        if (part == "..") {
            if (descended || depth == 0)
                return false;
            --depth;
        } else {
            descended = true;
        }
    }
    return true;
}

struct ExtractSession::Impl {
    enum class FileState { Pending, OnDisk };
    struct PendingOp {
        bool isLink = false;    // a hard link made once its target has its name
        std::string rel;        // final relative path
        std::string tempName;   // temporary leaf in the same folder (files)
        std::string linkTarget; // relative path of the target (links)
        std::string display;
    };
    struct OpenFolder {
        int fd = -1;
        int error = 0;            // errno when it could not be opened or made
        bool throughLink = false; // a component is a symbolic link
        bool notFolder = false;   // a component is a file
    };
    struct CurrentFile {
        bool active = false;
        int fd = -1;
        std::string parentRel, leaf, rel, tempName, display;
        std::optional<Timestamp> mtime;
        uint64_t position = 0; // logical size written so far
        uint64_t written = 0;  // bytes actually handed to the file
    };

    Outcome &outcome;
    ExtractOptions options;
    int rootFd = -1;
    std::unordered_map<std::string, int> folders; // relative folder -> fd
    std::unordered_map<std::string, FileState> files;
    std::vector<PendingOp> pending;
    std::vector<std::string> createdLinks; // symlinks made while commits are deferred
    std::vector<std::pair<std::string, Timestamp>> folderTimes;
    CurrentFile current;
    std::unique_ptr<char[]> buffer; // made at the first small write, never zero-filled
    size_t buffered = 0;
    std::string tempPrefix;
    uint64_t tempCounter = 0;

    Impl(Outcome &o, ExtractOptions opts) : outcome(o), options(opts) {
        std::random_device rd;
        char text[32];
        std::snprintf(text, sizeof text, ".pmx%08x", static_cast<unsigned>(rd()));
        tempPrefix = text;
    }

    ~Impl() {
        abandonCurrent();
        removePendingFiles();
        closeFolders();
        if (rootFd >= 0)
            ::close(rootFd);
    }

    void closeFolders() {
        for (auto &item : folders)
            ::close(item.second);
        folders.clear();
    }

    std::string nextTempName() {
        char text[32];
        std::snprintf(text, sizeof text, ".%llx.tmp", static_cast<unsigned long long>(++tempCounter));
        return tempPrefix + text;
    }

    // Opens the folder rel (relative to the destination), making missing
    // components when create is set. Never follows a symbolic link.
    OpenFolder openFolder(const std::string &rel, bool create) {
        OpenFolder result;
        if (rel.empty()) {
            result.fd = rootFd;
            return result;
        }
        if (auto it = folders.find(rel); it != folders.end()) {
            result.fd = it->second;
            return result;
        }
        auto [parentRel, leaf] = splitParent(rel);
        OpenFolder parent = openFolder(parentRel, create);
        if (parent.fd < 0)
            return parent;
        for (int attempt = 0; attempt < 2; ++attempt) {
            int fd = ::openat(parent.fd, leaf.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
            if (fd >= 0) {
                if (folders.size() >= kMaxCachedFolders)
                    evictFolders();
                folders.emplace(rel, fd);
                result.fd = fd;
                return result;
            }
            const int error = errno;
            if (error == ENOENT && create && attempt == 0) {
                if (::mkdirat(parent.fd, leaf.c_str(), 0777) == 0 || errno == EEXIST)
                    continue;
                result.error = errno;
                return result;
            }
            struct stat st;
            if (::fstatat(parent.fd, leaf.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0) {
                if (S_ISLNK(st.st_mode))
                    result.throughLink = true;
                else if (!S_ISDIR(st.st_mode))
                    result.notFolder = true;
                else
                    result.error = error;
            } else {
                result.error = error;
            }
            return result;
        }
        result.error = ENOENT;
        return result;
    }

    // Drops cached folder handles; called before inserting, so handles that
    // callers hold are the ones just opened (kept by the caller's lookups).
    void evictFolders() { closeFolders(); }

    // Reports a folder that could not be reached; true when it was reported.
    void reportFolder(const OpenFolder &folder, const std::string &display) {
        if (folder.throughLink)
            outcome.skipped(display, "it would be written through a symbolic link");
        else if (folder.notFolder)
            outcome.failed(ARC_ERROR_FILE_EXISTS, display, "a file of that name is in the way of its folder");
        else
            outcome.failed(codeForErrno(folder.error), display,
                           "cannot make its folder: " + errnoText(folder.error));
    }

    // Whether the temporary tempName and the existing leaf hold the same thing.
    bool sameAsExisting(int dirFd, const std::string &tempName, const std::string &leaf, int openTemp) {
        struct stat a, b;
        if (::fstatat(dirFd, tempName.c_str(), &a, AT_SYMLINK_NOFOLLOW) != 0 ||
            ::fstatat(dirFd, leaf.c_str(), &b, AT_SYMLINK_NOFOLLOW) != 0)
            return false;
        if (S_ISLNK(a.st_mode) && S_ISLNK(b.st_mode)) {
            std::string ta, tb;
            return readLinkAt(dirFd, tempName, &ta) && readLinkAt(dirFd, leaf, &tb) && ta == tb;
        }
        if (!S_ISREG(a.st_mode) || !S_ISREG(b.st_mode))
            return false;
        if (a.st_dev == b.st_dev && a.st_ino == b.st_ino)
            return true;
        if (a.st_size != b.st_size)
            return false;
        int fa = openTemp >= 0 ? ::dup(openTemp)
                               : ::openat(dirFd, tempName.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
        int fb = ::openat(dirFd, leaf.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
        const bool same = fa >= 0 && fb >= 0 && sameFileContent(fa, fb);
        if (fa >= 0)
            ::close(fa);
        if (fb >= 0)
            ::close(fb);
        return same;
    }

    // Gives the finished temporary its name. openTemp: the temporary's open
    // handle when there is one (to compare without reopening).
    void finalize(int dirFd, const std::string &tempName, const std::string &leaf, const std::string &rel,
                  const std::string &display, int openTemp = -1) {
        auto dropTemp = [&] { ::unlinkat(dirFd, tempName.c_str(), 0); };
        if (options.overwrite) {
            struct stat st;
            if (::fstatat(dirFd, leaf.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISDIR(st.st_mode)) {
                dropTemp();
                files.erase(rel);
                outcome.failed(ARC_ERROR_FILE_EXISTS, display, "a folder of that name is in the way");
                return;
            }
            if (::renameat(dirFd, tempName.c_str(), dirFd, leaf.c_str()) == 0) {
                files[rel] = FileState::OnDisk;
                outcome.extracted(display);
                return;
            }
            const int error = errno;
            dropTemp();
            files.erase(rel);
            outcome.failed(codeForErrno(error), display,
                           "cannot give the file its name: " + errnoText(error));
            return;
        }
        int rc =
            static_cast<int>(::renameat2(dirFd, tempName.c_str(), dirFd, leaf.c_str(), RENAME_NOREPLACE));
        int error = rc == 0 ? 0 : errno;
        if (rc != 0 && (error == EINVAL || error == ENOSYS || error == ENOTSUP)) {
            // No atomic no-replace rename on this file system: a hard link
            // fails the same way when the name is taken.
            rc = ::linkat(dirFd, tempName.c_str(), dirFd, leaf.c_str(), 0);
            error = rc == 0 ? 0 : errno;
            if (rc == 0)
                dropTemp();
        }
        if (rc == 0) {
            files[rel] = FileState::OnDisk;
            outcome.extracted(display);
            return;
        }
        if (error == EEXIST) {
            const bool same = sameAsExisting(dirFd, tempName, leaf, openTemp);
            dropTemp();
            if (same) {
                files[rel] = FileState::OnDisk;
                outcome.skipped(display, "already there with the same content");
            } else {
                files.erase(rel);
                outcome.failed(ARC_ERROR_FILE_EXISTS, display,
                               "a different file of that name exists and was kept");
            }
            return;
        }
        dropTemp();
        files.erase(rel);
        outcome.failed(codeForErrno(error), display, "cannot give the file its name: " + errnoText(error));
    }

    bool flush() {
        if (buffered == 0)
            return true;
        int error = 0;
        if (!writeAll(current.fd, buffer.get(), buffered, &error)) {
            buffered = 0;
            giveUpCurrent(codeForErrno(error) == ARC_ERROR_FILE_EXISTS ? ARC_ERROR_INTERNAL
                                                                       : codeForErrno(error),
                          "cannot write: " + errnoText(error));
            return false;
        }
        current.written += buffered;
        buffered = 0;
        return true;
    }

    void abandonCurrent() {
        if (!current.active)
            return;
        ::close(current.fd);
        OpenFolder folder = openFolder(current.parentRel, false);
        if (folder.fd >= 0)
            ::unlinkat(folder.fd, current.tempName.c_str(), 0);
        current = CurrentFile();
        buffered = 0;
    }

    void giveUpCurrent(int32_t code, const std::string &why) {
        const std::string display = current.display;
        abandonCurrent();
        outcome.failed(code, display, why);
    }

    void removePendingFiles() {
        for (const PendingOp &op : pending) {
            if (op.isLink)
                continue;
            auto [parentRel, leaf] = splitParent(op.rel);
            OpenFolder folder = openFolder(parentRel, false);
            if (folder.fd >= 0)
                ::unlinkat(folder.fd, op.tempName.c_str(), 0);
        }
        pending.clear();
    }

    void makeHardlink(const std::string &rel, const std::string &targetRel, const std::string &display) {
        auto [parentRel, leaf] = splitParent(rel);
        auto [targetParent, targetLeaf] = splitParent(targetRel);
        OpenFolder target = openFolder(targetParent, false);
        if (target.fd < 0) {
            outcome.skipped(display, "its target is not there");
            return;
        }
        const int targetFd = ::dup(target.fd); // the next lookup may evict the cache
        OpenFolder folder = openFolder(parentRel, true);
        if (folder.fd < 0) {
            ::close(targetFd);
            reportFolder(folder, display);
            return;
        }
        const std::string tempName = nextTempName();
        if (::linkat(targetFd, targetLeaf.c_str(), folder.fd, tempName.c_str(), 0) != 0) {
            const int error = errno;
            ::close(targetFd);
            outcome.failed(codeForErrno(error), display, "cannot make the hard link: " + errnoText(error));
            return;
        }
        ::close(targetFd);
        finalize(folder.fd, tempName, leaf, rel, display);
    }
};

ExtractSession::ExtractSession(Outcome &outcome, ExtractOptions options)
    : outcome_(outcome), options_(options), impl_(std::make_unique<Impl>(outcome, options)) {}

ExtractSession::~ExtractSession() = default;

bool ExtractSession::openDestination(const std::string &folder) {
    std::string path = folder;
    while (path.size() > 1 && path.back() == '/')
        path.pop_back();
    if (path.empty()) {
        outcome_.failed(ARC_ERROR_BAD_COMMAND, "", "the destination is empty");
        return false;
    }
    int fd = ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0 && errno == ENOENT) {
        // Make the missing folders of the destination, as "mkdir -p" would.
        for (size_t pos = 1; pos <= path.size(); ++pos) {
            if (pos != path.size() && path[pos] != '/')
                continue;
            const std::string prefix = path.substr(0, pos);
            if (::mkdir(prefix.c_str(), 0777) != 0 && errno != EEXIST) {
                const int error = errno;
                outcome_.failed(destinationCode(error), path,
                                "cannot make the destination: " + errnoText(error));
                return false;
            }
        }
        fd = ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    }
    if (fd < 0) {
        const int error = errno;
        outcome_.failed(destinationCode(error), path, "cannot open the destination: " + errnoText(error));
        return false;
    }
    impl_->rootFd = fd;
    return true;
}

ExtractSession::Begin ExtractSession::beginEntry(const Entry &entry) {
    Impl &d = *impl_;
    if (d.current.active)
        endEntry(ARC_ERROR_INTERNAL, "the entry was not finished");
    if (stopped() || d.rootFd < 0)
        return Begin::SkipData;
    const std::string display = entry.name.empty() ? entry.rawName : entry.name;
    if (reportChunk(0, display)) {
        outcome_.failed(ARC_ERROR_CANCELLED, "", describeCode(ARC_ERROR_CANCELLED));
        return Begin::SkipData;
    }

    std::string why;
    std::optional<std::string> safe = safeRelativePath(entry.name, &why);
    if (!safe) {
        if (why == "empty name" && entry.kind == EntryKind::Directory)
            return Begin::SkipData; // the destination itself ("./")
        if (why == "empty name") {
            // Not hostile, just nameless: its content cannot be written.
            outcome_.failed(ARC_ERROR_DAMAGED, display, "the entry has no usable name");
            return Begin::SkipData;
        }
        outcome_.skipped(display, why);
        return Begin::SkipData;
    }
    std::string rel = *safe;
    if (options_.junkPaths) {
        if (entry.kind == EntryKind::Directory)
            return Begin::SkipData;
        rel = leafOf(rel);
    }
    if (entry.kind == EntryKind::Other) {
        outcome_.skipped(display, "devices, FIFOs and sockets are not made");
        return Begin::SkipData;
    }

    auto [parentRel, leaf] = splitParent(rel);
    if (entry.kind == EntryKind::Hardlink) {
        std::optional<std::string> target = safeRelativePath(entry.linkTarget, &why);
        if (target && options_.junkPaths)
            target = leafOf(*target);
        auto known = target ? d.files.find(*target) : d.files.end();
        if (!target || known == d.files.end()) {
            outcome_.skipped(display, "a hard link must name an entry extracted before it");
            return Begin::SkipData;
        }
        if (*target == rel) {
            outcome_.skipped(display, "a hard link to itself");
            return Begin::SkipData;
        }
        if (known->second == Impl::FileState::Pending) {
            d.files[rel] = Impl::FileState::Pending;
            d.pending.push_back({true, rel, {}, *target, display});
        } else {
            d.makeHardlink(rel, *target, display);
        }
        return Begin::SkipData;
    }

    Impl::OpenFolder folder = d.openFolder(parentRel, true);
    if (folder.fd < 0) {
        d.reportFolder(folder, display);
        return Begin::SkipData;
    }

    switch (entry.kind) {
    case EntryKind::Directory: {
        if (::mkdirat(folder.fd, leaf.c_str(), 0777) != 0) {
            const int error = errno;
            struct stat st;
            if (error != EEXIST || ::fstatat(folder.fd, leaf.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) {
                outcome_.failed(codeForErrno(error), display, "cannot make the folder: " + errnoText(error));
                return Begin::SkipData;
            }
            if (S_ISLNK(st.st_mode)) {
                outcome_.skipped(display, "a symbolic link of that name is in the way");
                return Begin::SkipData;
            }
            if (!S_ISDIR(st.st_mode)) {
                outcome_.failed(ARC_ERROR_FILE_EXISTS, display, "a file of that name is in the way");
                return Begin::SkipData;
            }
        }
        if (entry.mtime)
            d.folderTimes.emplace_back(rel, *entry.mtime);
        outcome_.extracted(display);
        return Begin::SkipData;
    }
    case EntryKind::Symlink: {
        if (!symlinkStaysInside(rel, entry.linkTarget)) {
            outcome_.skipped(display, "the symbolic link points outside the destination");
            return Begin::SkipData;
        }
        const std::string tempName = d.nextTempName();
        if (::symlinkat(entry.linkTarget.c_str(), folder.fd, tempName.c_str()) != 0) {
            const int error = errno;
            outcome_.failed(codeForErrno(error), display,
                            "cannot make the symbolic link: " + errnoText(error));
            return Begin::SkipData;
        }
        if (entry.mtime) {
            const struct timespec ts[2] = {toTimespec(*entry.mtime), toTimespec(*entry.mtime)};
            ::utimensat(folder.fd, tempName.c_str(), ts, AT_SYMLINK_NOFOLLOW);
        }
        const uint32_t before = outcome_.extractedCount();
        d.finalize(folder.fd, tempName, leaf, rel, display);
        if (options_.deferCommit && outcome_.extractedCount() != before)
            d.createdLinks.push_back(rel);
        return Begin::SkipData;
    }
    case EntryKind::File:
    default:
        break;
    }

    if (!options_.overwrite && entry.size) {
        // A different file is already there: keep it and do not decode.
        struct stat st;
        if (::fstatat(folder.fd, leaf.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 &&
            (!S_ISREG(st.st_mode) || static_cast<uint64_t>(st.st_size) != *entry.size) &&
            !S_ISLNK(st.st_mode)) {
            outcome_.failed(ARC_ERROR_FILE_EXISTS, display,
                            S_ISDIR(st.st_mode) ? "a folder of that name is in the way"
                                                : "a different file of that name exists and was kept");
            return Begin::SkipData;
        }
    }

    mode_t mode = 0666;
    if (entry.mode && (*entry.mode & 0777) != 0)
        mode = static_cast<mode_t>(*entry.mode & 0777);
    if (entry.dosAttributes && (*entry.dosAttributes & kDosReadOnly))
        mode &= ~static_cast<mode_t>(0222);
    const std::string tempName = d.nextTempName();
    const int fd =
        ::openat(folder.fd, tempName.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
    if (fd < 0) {
        const int error = errno;
        outcome_.failed(codeForErrno(error) == ARC_ERROR_FILE_EXISTS ? ARC_ERROR_INTERNAL
                                                                     : codeForErrno(error),
                        display, "cannot create the file: " + errnoText(error));
        return Begin::SkipData;
    }
    d.current.active = true;
    d.current.fd = fd;
    d.current.parentRel = parentRel;
    d.current.leaf = leaf;
    d.current.rel = rel;
    d.current.tempName = tempName;
    d.current.display = display;
    d.current.mtime = entry.mtime;
    d.current.position = 0;
    d.current.written = 0;
    d.buffered = 0;
    return Begin::WriteData;
}

bool ExtractSession::writeData(const void *data, size_t size) {
    Impl &d = *impl_;
    if (!d.current.active)
        return false;
    if (reportChunk(size, d.current.display)) {
        d.giveUpCurrent(ARC_ERROR_CANCELLED, std::string(describeCode(ARC_ERROR_CANCELLED)));
        return false;
    }
    const char *p = static_cast<const char *>(data);
    if (d.current.position != d.current.written + d.buffered) {
        // After a hole: move to the logical position first.
        if (!d.flush())
            return false;
        if (::lseek(d.current.fd, static_cast<off_t>(d.current.position), SEEK_SET) < 0) {
            d.giveUpCurrent(ARC_ERROR_INTERNAL, "cannot seek: " + errnoText(errno));
            return false;
        }
        d.current.written = d.current.position;
    }
    d.current.position += size;
    if (d.buffered == 0 && size >= kDirectWrite) {
        int error = 0;
        if (!writeAll(d.current.fd, p, size, &error)) {
            d.giveUpCurrent(codeForErrno(error) == ARC_ERROR_FILE_EXISTS ? ARC_ERROR_INTERNAL
                                                                         : codeForErrno(error),
                            "cannot write: " + errnoText(error));
            return false;
        }
        d.current.written += size;
        return true;
    }
    if (!d.buffer)
        d.buffer.reset(new char[kWriteBuffer]);
    while (size > 0) {
        const size_t n = std::min(size, kWriteBuffer - d.buffered);
        std::memcpy(d.buffer.get() + d.buffered, p, n);
        d.buffered += n;
        p += n;
        size -= n;
        if (d.buffered == kWriteBuffer && !d.flush())
            return false;
    }
    return true;
}

bool ExtractSession::writeZeros(uint64_t count) {
    Impl &d = *impl_;
    if (!d.current.active)
        return false;
    if (!d.flush())
        return false;
    d.current.position += count;
    return true;
}

void ExtractSession::endEntry(int32_t status, std::string_view why) {
    Impl &d = *impl_;
    if (!d.current.active)
        return;
    if (status != 0) {
        d.giveUpCurrent(status, why.empty() ? std::string(describeCode(status)) : std::string(why));
        return;
    }
    if (!d.flush())
        return;
    if (d.current.position > d.current.written &&
        ::ftruncate(d.current.fd, static_cast<off_t>(d.current.position)) != 0) {
        const int error = errno;
        d.giveUpCurrent(codeForErrno(error), "cannot write: " + errnoText(error));
        return;
    }
    if (d.current.mtime) {
        const struct timespec ts[2] = {toTimespec(*d.current.mtime), toTimespec(*d.current.mtime)};
        ::futimens(d.current.fd, ts);
    }
    Impl::CurrentFile file = d.current;
    d.current = Impl::CurrentFile();
    // Close before the file gets its name: a late ENOSPC or EIO shows here.
    if (::close(file.fd) != 0 && errno != EINTR) {
        const int error = errno;
        Impl::OpenFolder folder = d.openFolder(file.parentRel, false);
        if (folder.fd >= 0)
            ::unlinkat(folder.fd, file.tempName.c_str(), 0);
        outcome_.failed(codeForErrno(error), file.display, "cannot write: " + errnoText(error));
        return;
    }
    if (options_.deferCommit) {
        d.files[file.rel] = Impl::FileState::Pending;
        d.pending.push_back({false, file.rel, file.tempName, {}, file.display});
        return;
    }
    Impl::OpenFolder folder = d.openFolder(file.parentRel, false);
    if (folder.fd < 0) {
        d.reportFolder(folder, file.display);
        return;
    }
    d.finalize(folder.fd, file.tempName, file.leaf, file.rel, file.display);
}

void ExtractSession::commitPending() {
    Impl &d = *impl_;
    std::vector<Impl::PendingOp> ops;
    ops.swap(d.pending);
    for (const Impl::PendingOp &op : ops) {
        // Files complete before a stop the caller asked for still get their names.
        if (stopped() && !outcome_.cancelled()) {
            d.pending.assign(ops.begin() + (&op - ops.data()), ops.end());
            d.removePendingFiles();
            break;
        }
        if (op.isLink) {
            auto known = d.files.find(op.linkTarget);
            if (known == d.files.end() || known->second != Impl::FileState::OnDisk) {
                d.files.erase(op.rel);
                outcome_.skipped(op.display, "its target was not extracted");
                continue;
            }
            d.makeHardlink(op.rel, op.linkTarget, op.display);
            continue;
        }
        auto [parentRel, leaf] = splitParent(op.rel);
        Impl::OpenFolder folder = d.openFolder(parentRel, false);
        if (folder.fd < 0) {
            d.files.erase(op.rel);
            d.reportFolder(folder, op.display);
            continue;
        }
        d.finalize(folder.fd, op.tempName, leaf, op.rel, op.display);
    }
    d.createdLinks.clear();
}

void ExtractSession::discardPending(int32_t code, std::string_view why) {
    Impl &d = *impl_;
    const bool any = !d.pending.empty() || !d.createdLinks.empty();
    // Finished entries that do not stay: files waiting for their names, and
    // links made already (counted as extracted, so no longer counted).
    size_t removed = d.pending.size();
    for (const Impl::PendingOp &op : d.pending)
        d.files.erase(op.rel);
    d.removePendingFiles();
    for (const std::string &rel : d.createdLinks) {
        auto [parentRel, leaf] = splitParent(rel);
        Impl::OpenFolder folder = d.openFolder(parentRel, false);
        if (folder.fd >= 0 && ::unlinkat(folder.fd, leaf.c_str(), 0) == 0) {
            outcome_.withdrawn();
            ++removed;
        }
    }
    d.createdLinks.clear();
    if (!any && code == 0)
        return;
    std::string text(why);
    if (removed > 0)
        text += " (" + std::to_string(removed) + (removed == 1 ? " finished entry" : " finished entries") +
                " not kept)";
    outcome_.failed(code > 0x8000 ? code : ARC_ERROR_DAMAGED, "", text);
}

void ExtractSession::finish() {
    Impl &d = *impl_;
    if (d.current.active)
        endEntry(ARC_ERROR_INTERNAL, "the entry was not finished");
    if (!d.pending.empty())
        discardPending(ARC_ERROR_INTERNAL, "finished files were never committed");
    for (auto it = d.folderTimes.rbegin(); it != d.folderTimes.rend(); ++it) {
        auto [parentRel, leaf] = splitParent(it->first);
        Impl::OpenFolder folder = d.openFolder(parentRel, false);
        if (folder.fd < 0)
            continue;
        const struct timespec ts[2] = {toTimespec(it->second), toTimespec(it->second)};
        ::utimensat(folder.fd, leaf.c_str(), ts, AT_SYMLINK_NOFOLLOW);
    }
    d.folderTimes.clear();
    d.closeFolders();
}

} // namespace archcore
