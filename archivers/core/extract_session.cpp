#include "archivers/core/extract_session.h"

#include "archivers/core/progress.h"
#include "archivers/include/archiver_api.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <random>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#ifndef RENAME_NOREPLACE
#define RENAME_NOREPLACE (1 << 0)
#endif

namespace archcore {
namespace {

constexpr size_t kWriteBuffer = 128 << 10;
// Chunks at least this large go to the file without being copied first.
constexpr size_t kDirectWrite = 64 << 10;
constexpr size_t kCompareBuffer = 1 << 18;
constexpr size_t kMaxCachedFolders = 256;
// Longest path the system can name, destination included.
#ifdef PATH_MAX
constexpr size_t kMaxPath = PATH_MAX;
#else
constexpr size_t kMaxPath = 4096;
#endif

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
namespace {

// Opens path as a folder, making missing folders as "mkdir -p" would. A
// symbolic link on the way is followed only when it belongs to this user or
// to the owner of the folder that holds it (the rule the kernel applies in
// shared sticky folders), so that a link planted in a shared folder such as
// /tmp cannot redirect an extraction. -1 with error set, or refusedLink.
int openFolderPath(const std::string &path, int *error, bool *refusedLink, bool *made) {
    constexpr int kMaxLinks = 40;
    *error = 0;
    *refusedLink = false;
    *made = false;
    std::vector<std::string> todo; // components still to walk, the next one last
    auto pushComponents = [&todo](std::string_view text) {
        std::vector<std::string_view> parts = splitPath(text);
        for (auto it = parts.rbegin(); it != parts.rend(); ++it)
            if (!it->empty() && *it != ".")
                todo.emplace_back(*it);
    };
    pushComponents(path);
    int fd = ::open(!path.empty() && path[0] == '/' ? "/" : ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) {
        *error = errno;
        return -1;
    }
    int links = 0;
    auto fail = [&](int e) {
        *error = e;
        ::close(fd);
        return -1;
    };
    while (!todo.empty()) {
        const std::string part = std::move(todo.back());
        todo.pop_back();
        int next = ::openat(fd, part.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        *made = false;
        if (next < 0 && errno == ENOENT) {
            if (::mkdirat(fd, part.c_str(), 0777) == 0)
                *made = true;
            else if (errno != EEXIST)
                return fail(errno);
            next = ::openat(fd, part.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        }
        if (next >= 0) {
            ::close(fd);
            fd = next;
            continue;
        }
        const int openError = errno;
        struct stat link, holder;
        if (::fstatat(fd, part.c_str(), &link, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISLNK(link.st_mode))
            return fail(openError);
        if (::fstat(fd, &holder) != 0)
            return fail(errno);
        if (link.st_uid != ::geteuid() && link.st_uid != holder.st_uid) {
            *refusedLink = true;
            return fail(EACCES);
        }
        std::string text;
        if (++links > kMaxLinks)
            return fail(ELOOP);
        if (!readLinkAt(fd, part, &text))
            return fail(errno);
        pushComponents(text);
        if (!text.empty() && text[0] == '/') {
            ::close(fd);
            fd = ::open("/", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
            if (fd < 0) {
                *error = errno;
                return -1;
            }
        }
    }
    return fd;
}

// Whether a file open as fd can be given a name by linkat(): through
// /proc/self/fd (any user) or AT_EMPTY_PATH (needs CAP_DAC_READ_SEARCH).
bool procFdAvailable() {
    static const bool available = ::access("/proc/self/fd", X_OK) == 0;
    return available;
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

} // namespace

struct ExtractSession::Impl {
    enum class FileState {
        Pending, // finished, waiting for commitPending()
        Written, // written by this call
        Matched, // was there before with the same content
        Link     // a symbolic link this call made (or found already made)
    };
    // A finished file on its way to its name: an unnamed file (O_TMPFILE)
    // open as fd, or a temporary name in the final folder.
    struct Staged {
        int fd = -1;
        std::string tempName;
        bool unnamed() const { return tempName.empty(); }
    };
    // What this call did with a name, by the hash of the name: 24 bytes an
    // entry however long the names are. The inode makes a record exact where
    // it decides anything on disk (a hash collision then only looks like a
    // name this call never wrote).
    struct FileRecord {
        FileState state = FileState::Pending;
        uint64_t inode = 0; // of the file or link written or found (0 while pending)
    };
    class FileRecords {
      public:
        FileRecord *find(const std::string &rel) {
            auto it = map_.find(std::hash<std::string>()(rel));
            return it == map_.end() ? nullptr : &it->second;
        }
        void set(const std::string &rel, FileState state, uint64_t inode = 0) {
            map_[std::hash<std::string>()(rel)] = FileRecord{state, inode};
        }
        void erase(const std::string &rel) { map_.erase(std::hash<std::string>()(rel)); }

      private:
        std::unordered_map<uint64_t, FileRecord> map_;
    };
    struct PendingOp {
        bool isLink = false;    // a hard link made once its target has its name
        std::string rel;        // final relative path
        Staged staged;          // the file (files)
        std::string linkTarget; // relative path of the target (links)
        std::string display;
        bool ownBefore = false; // this call had already written the name
        uint64_t ownInode = 0;  // ... as this file
    };
    struct OpenFolder {
        int fd = -1;
        int error = 0;            // errno when it could not be opened or made
        bool throughLink = false; // a component is a symbolic link
        bool ownLink = false;     // ... one that this call made
        bool notFolder = false;   // a component is a file
    };
    struct CurrentFile {
        bool active = false;
        Staged staged;
        std::string parentRel, leaf, rel, display;
        std::optional<Timestamp> mtime;
        uint64_t position = 0; // logical size written so far
        uint64_t written = 0;  // bytes actually handed to the file
    };

    // Unnamed files held open for deferred commits; more wait under names.
    // A quarter of the process's file handles, between 64 and 1024.
    static size_t maxPendingUnnamed() {
        static const size_t limit = [] {
            struct rlimit rl;
            if (::getrlimit(RLIMIT_NOFILE, &rl) != 0 || rl.rlim_cur == RLIM_INFINITY)
                return size_t(256);
            return std::clamp<size_t>(static_cast<size_t>(rl.rlim_cur) / 4, 64, 1024);
        }();
        return limit;
    }

    Outcome &outcome;
    ExtractOptions options;
    int rootFd = -1;
    size_t rootLength = 0;    // length of the destination path as given
    bool unnamedFiles = true; // O_TMPFILE works here (cleared at the first refusal)
    size_t pendingUnnamed = 0;
    std::unordered_map<std::string, int> folders; // relative folder -> fd
    // Folders this call made ("" the destination): nothing was in them before.
    std::unordered_set<std::string> newFolders;
    // Without folders: the full name each file name was first written for.
    std::unordered_map<std::string, std::string> junkSources;
    FileRecords files;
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
        unnamedFiles = procFdAvailable() || ::geteuid() == 0;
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

    bool ownFile(const std::string &rel) {
        const FileRecord *r = files.find(rel);
        return r && r->state != FileState::Matched;
    }

    // Whether leaf in dirFd is what this call wrote under rel.
    bool ownOnDisk(int dirFd, const std::string &leaf, const std::string &rel) {
        const FileRecord *r = files.find(rel);
        struct stat st;
        return r && r->state != FileState::Matched && r->state != FileState::Pending &&
               ::fstatat(dirFd, leaf.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 &&
               static_cast<uint64_t>(st.st_ino) == r->inode;
    }

    // Opens the folder rel (relative to the destination), making missing
    // components when create is set. Never follows a symbolic link. Walks
    // down from the deepest folder already open, one component at a time.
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
        int fd = rootFd;
        size_t start = 0;
        for (size_t slash = rel.rfind('/'); slash != std::string::npos && slash > 0;
             slash = rel.rfind('/', slash - 1)) {
            if (auto it = folders.find(rel.substr(0, slash)); it != folders.end()) {
                fd = it->second;
                start = slash + 1;
                break;
            }
        }
        while (start <= rel.size()) {
            size_t end = rel.find('/', start);
            if (end == std::string::npos)
                end = rel.size();
            const std::string leaf = rel.substr(start, end - start);
            int child = -1;
            for (int attempt = 0; attempt < 2 && child < 0; ++attempt) {
                child = ::openat(fd, leaf.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
                if (child >= 0)
                    break;
                const int error = errno;
                if (error == ENOENT && create && attempt == 0) {
                    if (::mkdirat(fd, leaf.c_str(), 0777) == 0) {
                        newFolders.insert(rel.substr(0, end));
                        continue;
                    }
                    if (errno == EEXIST)
                        continue;
                    result.error = errno;
                    return result;
                }
                struct stat st;
                if (::fstatat(fd, leaf.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0) {
                    if (S_ISLNK(st.st_mode)) {
                        result.throughLink = true;
                        const FileRecord *known = files.find(rel.substr(0, end));
                        result.ownLink = known && known->state == FileState::Link &&
                                         known->inode == static_cast<uint64_t>(st.st_ino);
                    } else if (!S_ISDIR(st.st_mode)) {
                        result.notFolder = true;
                    } else {
                        result.error = error;
                    }
                } else {
                    result.error = error;
                }
                return result;
            }
            if (child < 0) {
                result.error = ENOENT;
                return result;
            }
            // The parent's handle is no longer needed here; it stays cached.
            if (folders.size() >= kMaxCachedFolders)
                evictFolders();
            folders.emplace(rel.substr(0, end), child);
            fd = child;
            start = end + 1;
        }
        result.fd = fd;
        return result;
    }

    // Drops cached folder handles; called before inserting, so handles that
    // callers hold are the ones just opened (kept by the caller's lookups).
    void evictFolders() { closeFolders(); }

    // Reports a folder that could not be reached.
    void reportFolder(const OpenFolder &folder, const std::string &display) {
        if (folder.throughLink && folder.ownLink)
            outcome.skipped(display, "it would be written through a symbolic link of the archive");
        else if (folder.throughLink)
            // A link that was in the destination before: not the archive's
            // doing, so the content is not written and the call fails.
            outcome.failed(ARC_ERROR_FILE_EXISTS, display,
                           "a symbolic link in the destination is in the way of its folder");
        else if (folder.notFolder)
            outcome.failed(ARC_ERROR_FILE_EXISTS, display, "a file of that name is in the way of its folder");
        else
            outcome.failed(codeForErrno(folder.error), display,
                           "cannot make its folder: " + errnoText(folder.error));
    }

    // Whether the staged file (or link temp) and the existing leaf hold the same thing.
    bool sameAsExisting(int dirFd, const Staged &staged, const std::string &leaf) {
        struct stat a, b;
        const int statA = staged.unnamed()
                              ? ::fstat(staged.fd, &a)
                              : ::fstatat(dirFd, staged.tempName.c_str(), &a, AT_SYMLINK_NOFOLLOW);
        if (statA != 0 || ::fstatat(dirFd, leaf.c_str(), &b, AT_SYMLINK_NOFOLLOW) != 0)
            return false;
        if (S_ISLNK(a.st_mode) && S_ISLNK(b.st_mode)) {
            std::string ta, tb;
            return readLinkAt(dirFd, staged.tempName, &ta) && readLinkAt(dirFd, leaf, &tb) && ta == tb;
        }
        if (!S_ISREG(a.st_mode) || !S_ISREG(b.st_mode))
            return false;
        if (a.st_dev == b.st_dev && a.st_ino == b.st_ino)
            return true;
        if (a.st_size != b.st_size)
            return false;
        int fa = staged.fd >= 0 ? ::dup(staged.fd)
                                : ::openat(dirFd, staged.tempName.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
        int fb = ::openat(dirFd, leaf.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
        const bool same = fa >= 0 && fb >= 0 && sameFileContent(fa, fb);
        if (fa >= 0)
            ::close(fa);
        if (fb >= 0)
            ::close(fb);
        return same;
    }

    void releaseStaged(Staged &staged) {
        if (staged.fd >= 0) {
            ::close(staged.fd);
            if (staged.unnamed() && pendingUnnamed > 0 && options.deferCommit)
                --pendingUnnamed;
        }
        staged.fd = -1;
    }

    // Gives the finished staged file its name: a no-replace link or rename,
    // or a replacing rename with overwrite and for a name this same call
    // wrote before (a later entry of one name replaces the earlier one).
    void finalize(int dirFd, Staged staged, const std::string &leaf, const std::string &rel,
                  const std::string &display, bool isSymlink = false) {
        auto dropTemp = [&] {
            if (!staged.unnamed())
                ::unlinkat(dirFd, staged.tempName.c_str(), 0);
            releaseStaged(staged);
        };
        // The inode of what now stands under leaf, for the record.
        auto inodeOf = [&](const Staged &named) -> uint64_t {
            struct stat st;
            if (named.fd >= 0 && ::fstat(named.fd, &st) == 0)
                return static_cast<uint64_t>(st.st_ino);
            return ::fstatat(dirFd, leaf.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0
                       ? static_cast<uint64_t>(st.st_ino)
                       : 0;
        };
        auto done = [&](FileState state, bool extracted, uint64_t inode) {
            if (isSymlink)
                files.set(rel, FileState::Link, inode);
            else if (!options.namesOnce || options.deferCommit)
                files.set(rel, state, inode);
            if (extracted)
                outcome.extracted(display);
            else
                outcome.skipped(display, "already there with the same content");
        };
        const bool replace = options.overwrite || ownOnDisk(dirFd, leaf, rel);
        if (replace) {
            struct stat st;
            if (::fstatat(dirFd, leaf.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISDIR(st.st_mode)) {
                dropTemp();
                files.erase(rel);
                outcome.failed(ARC_ERROR_FILE_EXISTS, display, "a folder of that name is in the way");
                return;
            }
            if (staged.unnamed()) {
                // A replacing rename needs a name to rename from.
                const std::string tempName = nextTempName();
                if (linkOpenFile(staged.fd, dirFd, tempName.c_str()) != 0) {
                    const int error = errno;
                    dropTemp();
                    files.erase(rel);
                    outcome.failed(codeForErrno(error), display,
                                   "cannot give the file its name: " + errnoText(error));
                    return;
                }
                releaseStaged(staged);
                staged.tempName = tempName;
            }
            if (::renameat(dirFd, staged.tempName.c_str(), dirFd, leaf.c_str()) == 0) {
                releaseStaged(staged);
                done(FileState::Written, true, inodeOf(Staged{}));
                return;
            }
            const int error = errno;
            dropTemp();
            files.erase(rel);
            outcome.failed(codeForErrno(error), display,
                           "cannot give the file its name: " + errnoText(error));
            return;
        }
        int rc, error;
        if (staged.unnamed()) {
            // linkat never replaces: a taken name gives EEXIST.
            rc = linkOpenFile(staged.fd, dirFd, leaf.c_str());
            error = rc == 0 ? 0 : errno;
        } else {
            rc = static_cast<int>(
                ::renameat2(dirFd, staged.tempName.c_str(), dirFd, leaf.c_str(), RENAME_NOREPLACE));
            error = rc == 0 ? 0 : errno;
            if (rc != 0 && (error == EINVAL || error == ENOSYS || error == ENOTSUP)) {
                // No atomic no-replace rename on this file system: a hard link
                // fails the same way when the name is taken.
                rc = ::linkat(dirFd, staged.tempName.c_str(), dirFd, leaf.c_str(), 0);
                error = rc == 0 ? 0 : errno;
                if (rc == 0)
                    ::unlinkat(dirFd, staged.tempName.c_str(), 0);
            }
        }
        if (rc == 0) {
            const uint64_t inode =
                (options.namesOnce && !options.deferCommit && !isSymlink) ? 0 : inodeOf(staged);
            releaseStaged(staged);
            done(FileState::Written, true, inode);
            return;
        }
        if (error == EEXIST) {
            const bool same = sameAsExisting(dirFd, staged, leaf);
            dropTemp();
            if (same) {
                done(FileState::Matched, false, inodeOf(Staged{}));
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
        if (!writeAll(current.staged.fd, buffer.get(), buffered, &error)) {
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

    // Removes a staged file that will not get its name.
    void discardStaged(const std::string &parentRel, Staged &staged) {
        if (!staged.unnamed()) {
            OpenFolder folder = openFolder(parentRel, false);
            if (folder.fd >= 0)
                ::unlinkat(folder.fd, staged.tempName.c_str(), 0);
        }
        releaseStaged(staged);
    }

    void abandonCurrent() {
        if (!current.active)
            return;
        discardStaged(current.parentRel, current.staged);
        current = CurrentFile();
        buffered = 0;
    }

    void giveUpCurrent(int32_t code, const std::string &why) {
        const std::string display = current.display;
        abandonCurrent();
        outcome.failed(code, display, why);
    }

    void removePendingFiles() {
        for (PendingOp &op : pending) {
            if (op.isLink)
                continue;
            discardStaged(splitParent(op.rel).first, op.staged);
        }
        pending.clear();
    }

    // A new file for an entry, with no name yet where the file system allows.
    Staged createStaged(int dirFd, mode_t mode, int *error) {
        Staged staged;
        const bool mayHoldOpen = !options.deferCommit || pendingUnnamed < maxPendingUnnamed();
        if (unnamedFiles && mayHoldOpen) {
            staged.fd = ::openat(dirFd, ".", O_TMPFILE | O_RDWR | O_CLOEXEC, mode);
            if (staged.fd >= 0) {
                if (options.deferCommit)
                    ++pendingUnnamed;
                return staged;
            }
            if (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL && errno != ENOENT) {
                *error = errno;
                return staged;
            }
            unnamedFiles = false; // not on this file system: named temporaries from now on
        }
        staged.tempName = nextTempName();
        staged.fd = ::openat(dirFd, staged.tempName.c_str(),
                             O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
        if (staged.fd < 0)
            *error = errno;
        return staged;
    }

    void makeHardlink(const std::string &rel, const std::string &targetRel, const std::string &display) {
        auto [parentRel, leaf] = splitParent(rel);
        auto [targetParent, targetLeaf] = splitParent(targetRel);
        OpenFolder target = openFolder(targetParent, false);
        if (target.fd < 0) {
            outcome.skipped(display, "its target is not there");
            return;
        }
        const FileRecord *written = files.find(targetRel);
        struct stat targetStat;
        if (!written || ::fstatat(target.fd, targetLeaf.c_str(), &targetStat, AT_SYMLINK_NOFOLLOW) != 0 ||
            static_cast<uint64_t>(targetStat.st_ino) != written->inode) {
            outcome.skipped(display, "its target is not the file extracted before it");
            return;
        }
        const int targetFd = ::dup(target.fd); // the next lookup may evict the cache
        OpenFolder folder = openFolder(parentRel, true);
        if (folder.fd < 0) {
            ::close(targetFd);
            reportFolder(folder, display);
            return;
        }
        Staged staged;
        staged.tempName = nextTempName();
        if (::linkat(targetFd, targetLeaf.c_str(), folder.fd, staged.tempName.c_str(), 0) != 0) {
            const int error = errno;
            ::close(targetFd);
            outcome.failed(codeForErrno(error), display, "cannot make the hard link: " + errnoText(error));
            return;
        }
        ::close(targetFd);
        finalize(folder.fd, staged, leaf, rel, display);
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
    int error = 0;
    bool refusedLink = false, made = false;
    const int fd = openFolderPath(path, &error, &refusedLink, &made);
    if (refusedLink) {
        outcome_.failed(ARC_ERROR_FILE_EXISTS, path,
                        "the destination leads through a symbolic link that belongs to another user");
        return false;
    }
    if (fd < 0) {
        outcome_.failed(destinationCode(error), path, "cannot open the destination: " + errnoText(error));
        return false;
    }
    impl_->rootFd = fd;
    impl_->rootLength = path.size();
    if (made)
        impl_->newFolders.insert(std::string());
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
        if (entry.name.find('\0') != std::string::npos) {
            // Cutting the name at the NUL would give another name.
            outcome_.failed(ARC_ERROR_DAMAGED, display, "the name holds a NUL byte");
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
        // Two entries of one file name from different folders are two
        // files, not an update of one: the later one does not replace.
        auto [source, fresh] = d.junkSources.try_emplace(rel, *safe);
        if (!fresh && source->second != *safe && d.ownFile(rel)) {
            outcome_.failed(ARC_ERROR_FILE_EXISTS, display,
                            "a file of that name from another folder was extracted before and was kept");
            return Begin::SkipData;
        }
    }
    if (d.rootLength + 1 + rel.size() >= kMaxPath) {
        // The system could not name it (and folders that deep are not made).
        const std::string shortName =
            display.size() > 100 ? display.substr(0, 60) + "..." + display.substr(display.size() - 37)
                                 : display;
        outcome_.failed(ARC_ERROR_INTERNAL, shortName, "the name is longer than the system allows");
        return Begin::SkipData;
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
        const Impl::FileRecord *known = target ? d.files.find(*target) : nullptr;
        if (!target || !known || known->state == Impl::FileState::Link) {
            outcome_.skipped(display, "a hard link must name an entry extracted before it");
            return Begin::SkipData;
        }
        if (*target == rel) {
            outcome_.skipped(display, "a hard link to itself");
            return Begin::SkipData;
        }
        if (known->state == Impl::FileState::Pending) {
            const Impl::FileRecord *before = d.files.find(rel);
            const bool ownBefore = before && before->state != Impl::FileState::Matched &&
                                   before->state != Impl::FileState::Pending;
            const uint64_t ownInode = ownBefore ? before->inode : 0;
            d.files.set(rel, Impl::FileState::Pending);
            d.pending.push_back({true, rel, {}, *target, display, ownBefore, ownInode});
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
        if (::mkdirat(folder.fd, leaf.c_str(), 0777) == 0) {
            d.newFolders.insert(rel);
        } else {
            const int error = errno;
            struct stat st;
            if (error != EEXIST || ::fstatat(folder.fd, leaf.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) {
                outcome_.failed(codeForErrno(error), display, "cannot make the folder: " + errnoText(error));
                return Begin::SkipData;
            }
            if (S_ISLNK(st.st_mode)) {
                const Impl::FileRecord *own = d.files.find(rel);
                if (own && own->state == Impl::FileState::Link &&
                    own->inode == static_cast<uint64_t>(st.st_ino))
                    outcome_.skipped(display, "a symbolic link of the archive is in the way");
                else
                    outcome_.failed(ARC_ERROR_FILE_EXISTS, display,
                                    "a symbolic link in the destination is in the way");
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
        Impl::Staged staged;
        staged.tempName = d.nextTempName();
        if (::symlinkat(entry.linkTarget.c_str(), folder.fd, staged.tempName.c_str()) != 0) {
            const int error = errno;
            outcome_.failed(codeForErrno(error), display,
                            "cannot make the symbolic link: " + errnoText(error));
            return Begin::SkipData;
        }
        if (entry.mtime) {
            const struct timespec ts[2] = {toTimespec(*entry.mtime), toTimespec(*entry.mtime)};
            ::utimensat(folder.fd, staged.tempName.c_str(), ts, AT_SYMLINK_NOFOLLOW);
        }
        const uint32_t before = outcome_.extractedCount();
        d.finalize(folder.fd, staged, leaf, rel, display, true);
        if (options_.deferCommit && outcome_.extractedCount() != before)
            d.createdLinks.push_back(rel);
        return Begin::SkipData;
    }
    case EntryKind::File:
    default:
        break;
    }

    if (!options_.overwrite && entry.size && !d.ownFile(rel) && !d.newFolders.count(parentRel)) {
        // A different file is already there: keep it and do not decode.
        // (In a folder this call made nothing else can be there.)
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
    int error = 0;
    Impl::Staged staged = d.createStaged(folder.fd, mode, &error);
    if (staged.fd < 0) {
        outcome_.failed(codeForErrno(error) == ARC_ERROR_FILE_EXISTS ? ARC_ERROR_INTERNAL
                                                                     : codeForErrno(error),
                        display, "cannot create the file: " + errnoText(error));
        return Begin::SkipData;
    }
    d.current.active = true;
    d.current.staged = staged;
    d.current.parentRel = parentRel;
    d.current.leaf = leaf;
    d.current.rel = rel;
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
        if (::lseek(d.current.staged.fd, static_cast<off_t>(d.current.position), SEEK_SET) < 0) {
            d.giveUpCurrent(ARC_ERROR_INTERNAL, "cannot seek: " + errnoText(errno));
            return false;
        }
        d.current.written = d.current.position;
    }
    d.current.position += size;
    if (d.buffered == 0 && size >= kDirectWrite) {
        int error = 0;
        if (!writeAll(d.current.staged.fd, p, size, &error)) {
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
    const int fd = d.current.staged.fd;
    if (d.current.position > d.current.written &&
        ::ftruncate(fd, static_cast<off_t>(d.current.position)) != 0) {
        const int error = errno;
        d.giveUpCurrent(codeForErrno(error), "cannot write: " + errnoText(error));
        return;
    }
    if (d.current.mtime) {
        const struct timespec ts[2] = {toTimespec(*d.current.mtime), toTimespec(*d.current.mtime)};
        ::futimens(fd, ts);
    }
    Impl::CurrentFile file = d.current;
    d.current = Impl::CurrentFile();
    if (!file.staged.unnamed()) {
        // Close before the file gets its name: a late ENOSPC or EIO shows
        // here. An unnamed file stays open until it is linked.
        const int rc = ::close(file.staged.fd);
        file.staged.fd = -1;
        if (rc != 0 && errno != EINTR) {
            const int error = errno;
            d.discardStaged(file.parentRel, file.staged);
            outcome_.failed(codeForErrno(error), file.display, "cannot write: " + errnoText(error));
            return;
        }
    }
    if (options_.deferCommit) {
        const Impl::FileRecord *before = d.files.find(file.rel);
        const bool ownBefore =
            before && before->state != Impl::FileState::Matched && before->state != Impl::FileState::Pending;
        const uint64_t ownInode = ownBefore ? before->inode : 0;
        d.files.set(file.rel, Impl::FileState::Pending);
        d.pending.push_back({false, file.rel, file.staged, {}, file.display, ownBefore, ownInode});
        return;
    }
    Impl::OpenFolder folder = d.openFolder(file.parentRel, false);
    if (folder.fd < 0) {
        d.discardStaged(file.parentRel, file.staged);
        d.reportFolder(folder, file.display);
        return;
    }
    d.finalize(folder.fd, file.staged, file.leaf, file.rel, file.display);
}

void ExtractSession::commitPending() {
    Impl &d = *impl_;
    std::vector<Impl::PendingOp> ops;
    ops.swap(d.pending);
    std::unordered_set<std::string> committed;
    for (size_t i = 0; i < ops.size(); ++i) {
        Impl::PendingOp &op = ops[i];
        // Files complete before a stop the caller asked for still get their names.
        if (stopped() && !outcome_.cancelled()) {
            d.pending.assign(std::make_move_iterator(ops.begin() + static_cast<std::ptrdiff_t>(i)),
                             std::make_move_iterator(ops.end()));
            d.removePendingFiles();
            break;
        }
        // A repeated name replaces only what this call wrote: an earlier
        // entry committed here, or one on disk before the deferral began.
        if (op.ownBefore)
            d.files.set(op.rel, Impl::FileState::Written, op.ownInode);
        else if (!committed.count(op.rel))
            d.files.erase(op.rel);
        if (op.isLink) {
            const Impl::FileRecord *known = d.files.find(op.linkTarget);
            if (!known || known->state == Impl::FileState::Pending || known->state == Impl::FileState::Link) {
                outcome_.skipped(op.display, "its target was not extracted");
                continue;
            }
            d.makeHardlink(op.rel, op.linkTarget, op.display);
            if (d.ownFile(op.rel))
                committed.insert(op.rel);
            continue;
        }
        auto [parentRel, leaf] = splitParent(op.rel);
        Impl::OpenFolder folder = d.openFolder(parentRel, false);
        if (folder.fd < 0) {
            d.discardStaged(parentRel, op.staged);
            d.files.erase(op.rel);
            d.reportFolder(folder, op.display);
            continue;
        }
        d.finalize(folder.fd, op.staged, leaf, op.rel, op.display);
        if (d.ownFile(op.rel))
            committed.insert(op.rel);
    }
    d.createdLinks.clear();
}

size_t ExtractSession::pendingCount() const {
    return impl_->pending.size();
}

void ExtractSession::endDeferral() {
    commitPending();
    options_.deferCommit = false;
    impl_->options.deferCommit = false;
    impl_->pendingUnnamed = 0;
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
