#include "archivers/core/extract_session.h"

#include "archivers/core/destination_folder.h"
#include "archivers/core/extract_session_state.h"
#include "archivers/core/file_io.h"
#include "archivers/core/progress.h"
#include "archivers/include/archiver_api.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <tuple>
#include <unistd.h>

namespace archcore {
namespace {

constexpr size_t kWriteBuffer = 128 << 10;
// Chunks at least this large go to the file without being copied first.
constexpr size_t kDirectWrite = 64 << 10;
// Longest path the system can name, destination included.
#ifdef PATH_MAX
constexpr size_t kMaxPath = PATH_MAX;
#else
constexpr size_t kMaxPath = 4096;
#endif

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

struct ExtractSession::Place {
    std::string rel, parentRel, leaf, display;
    int dirFd = -1;
};

ExtractSession::Impl::~Impl() {
    abandonCurrent();
    removePendingFiles();
}

bool ExtractSession::Impl::flush() {
    if (buffered == 0)
        return true;
    int error = 0;
    if (!writeAll(current.staged.fd, buffer.get(), buffered, &error)) {
        buffered = 0;
        giveUpCurrent(codeForErrno(error) == ARC_ERROR_FILE_EXISTS ? ARC_ERROR_INTERNAL : codeForErrno(error),
                      "cannot write: " + errnoText(error));
        return false;
    }
    current.written += buffered;
    buffered = 0;
    return true;
}

void ExtractSession::Impl::discardStaged(const std::string &parentRel, StagedFile &staged) {
    if (!staged.unnamed()) {
        OpenFolder folder = folders.open(parentRel, false);
        if (folder.fd >= 0)
            ::unlinkat(folder.fd, staged.tempName.c_str(), 0);
    }
    staging.release(staged);
}

void ExtractSession::Impl::abandonCurrent() {
    if (!current.active)
        return;
    discardStaged(current.parentRel, current.staged);
    current = CurrentFile();
    buffered = 0;
}

void ExtractSession::Impl::giveUpCurrent(int32_t code, const std::string &why) {
    const std::string display = current.display;
    abandonCurrent();
    outcome.failed(code, display, why);
}

void ExtractSession::Impl::makeHardlink(const std::string &rel, const std::string &targetRel,
                                        const std::string &display) {
    auto [parentRel, leaf] = splitParent(rel);
    auto [targetParent, targetLeaf] = splitParent(targetRel);
    OpenFolder target = folders.open(targetParent, false);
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
    OpenFolder folder = folders.open(parentRel, true);
    if (folder.fd < 0) {
        ::close(targetFd);
        reportFolder(outcome, folder, display);
        return;
    }
    StagedFile staged;
    staged.tempName = staging.nextTempName();
    if (::linkat(targetFd, targetLeaf.c_str(), folder.fd, staged.tempName.c_str(), 0) != 0) {
        const int error = errno;
        ::close(targetFd);
        outcome.failed(codeForErrno(error), display, "cannot make the hard link: " + errnoText(error));
        return;
    }
    ::close(targetFd);
    names.finalize(folder.fd, staged, leaf, rel, display);
}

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
    impl_->folders.setRoot(fd);
    impl_->rootLength = path.size();
    impl_->rootPath = path;
    if (made)
        impl_->folders.markMade(std::string());
    return true;
}

// The first steps of every entry: the name rules, the folder it goes to.
// Then one step for each kind of entry.
ExtractSession::Begin ExtractSession::beginEntry(const Entry &entry) {
    Impl &d = *impl_;
    if (d.current.active)
        endEntry(ARC_ERROR_INTERNAL, "the entry was not finished");
    if (stopped() || d.folders.root() < 0)
        return Begin::SkipData;
    Place place;
    place.display = entry.name.empty() ? entry.rawName : entry.name;
    if (reportChunk(0, place.display)) {
        outcome_.failed(ARC_ERROR_CANCELLED, "", describeCode(ARC_ERROR_CANCELLED));
        return Begin::SkipData;
    }
    std::optional<std::string> rel = entryPath(entry, place.display);
    if (!rel)
        return Begin::SkipData;
    if (entry.kind == EntryKind::Other) {
        outcome_.skipped(place.display, "devices, FIFOs and sockets are not made");
        return Begin::SkipData;
    }
    place.rel = std::move(*rel);
    std::tie(place.parentRel, place.leaf) = splitParent(place.rel);
    if (entry.kind == EntryKind::Hardlink)
        return beginHardLink(entry, place);

    OpenFolder folder = d.folders.open(place.parentRel, true);
    if (folder.fd < 0) {
        reportFolder(outcome_, folder, place.display);
        return Begin::SkipData;
    }
    place.dirFd = folder.fd;
    switch (entry.kind) {
    case EntryKind::Directory:
        return beginFolder(entry, place);
    case EntryKind::Symlink:
        return beginSymlink(entry, place);
    case EntryKind::File:
    default:
        return beginFile(entry, place);
    }
}

// The entry's path below the destination, or nothing when the entry is done
// with here: refused, failed, or the destination itself.
std::optional<std::string> ExtractSession::entryPath(const Entry &entry, const std::string &display) {
    Impl &d = *impl_;
    std::string why;
    std::optional<std::string> safe = safeRelativePath(entry.name, &why, entry.backslashSeparates);
    if (!safe) {
        if (why == "empty name" && entry.kind == EntryKind::Directory)
            return std::nullopt; // the destination itself ("./")
        if (why == "empty name") {
            // Not hostile, just nameless: its content cannot be written.
            outcome_.failed(ARC_ERROR_DAMAGED, display, "the entry has no usable name");
            return std::nullopt;
        }
        if (entry.name.find('\0') != std::string::npos) {
            // Cutting the name at the NUL would give another name.
            outcome_.failed(ARC_ERROR_DAMAGED, display, "the name holds a NUL byte");
            return std::nullopt;
        }
        outcome_.skipped(display, why);
        return std::nullopt;
    }
    std::string rel = *safe;
    if (options_.junkPaths) {
        if (entry.kind == EntryKind::Directory)
            return std::nullopt;
        rel = leafOf(rel);
        // Two entries of one file name from different folders are two
        // files, not an update of one: the later one does not replace.
        auto [source, fresh] = d.junkSources.try_emplace(rel, *safe);
        if (!fresh && source->second != *safe && d.files.own(rel)) {
            outcome_.failed(ARC_ERROR_FILE_EXISTS, display,
                            "a file of that name from another folder was extracted before and was kept");
            return std::nullopt;
        }
    }
    if (d.rootLength + 1 + rel.size() >= kMaxPath) {
        // The system could not name it (and folders that deep are not made).
        const std::string shortName =
            display.size() > 100 ? display.substr(0, 60) + "..." + display.substr(display.size() - 37)
                                 : display;
        outcome_.failed(ARC_ERROR_INTERNAL, shortName, "the name is longer than the system allows");
        return std::nullopt;
    }
    return rel;
}

// A hard link names a file this call extracted before it: the link is made
// now, or once the target has its name when commits are deferred.
ExtractSession::Begin ExtractSession::beginHardLink(const Entry &entry, const Place &place) {
    Impl &d = *impl_;
    std::optional<std::string> target = safeRelativePath(entry.linkTarget, nullptr, entry.backslashSeparates);
    if (target && options_.junkPaths)
        target = leafOf(*target);
    const FileRecord *known = target ? d.files.find(*target) : nullptr;
    if (!target || !known || known->state == FileState::Link) {
        outcome_.skipped(place.display, "a hard link must name an entry extracted before it");
        return Begin::SkipData;
    }
    if (*target == place.rel) {
        outcome_.skipped(place.display, "a hard link to itself");
        return Begin::SkipData;
    }
    if (known->state == FileState::Pending)
        d.deferName({true, place.rel, {}, *target, place.display});
    else
        d.makeHardlink(place.rel, *target, place.display);
    return Begin::SkipData;
}

// A folder is made, or found already there (a link or a file in its way is
// not); its time is set at finish(), after its content.
ExtractSession::Begin ExtractSession::beginFolder(const Entry &entry, const Place &place) {
    Impl &d = *impl_;
    const bool made = ::mkdirat(place.dirFd, place.leaf.c_str(), 0777) == 0;
    if (made) {
        d.folders.markMade(place.rel);
    } else {
        const int error = errno;
        struct stat st;
        if (error != EEXIST || ::fstatat(place.dirFd, place.leaf.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) {
            outcome_.failed(codeForErrno(error), place.display,
                            "cannot make the folder: " + errnoText(error));
            return Begin::SkipData;
        }
        if (S_ISLNK(st.st_mode)) {
            const FileRecord *own = d.files.find(place.rel);
            if (own && own->state == FileState::Link && own->inode == static_cast<uint64_t>(st.st_ino))
                outcome_.skipped(place.display, "a symbolic link of the archive is in the way");
            else
                outcome_.failed(ARC_ERROR_FILE_EXISTS, place.display,
                                "a symbolic link in the destination is in the way");
            return Begin::SkipData;
        }
        if (!S_ISDIR(st.st_mode)) {
            outcome_.failed(ARC_ERROR_FILE_EXISTS, place.display, "a file of that name is in the way");
            return Begin::SkipData;
        }
    }
    if (entry.mtime)
        d.folderTimes.emplace_back(place.rel, *entry.mtime);
    outcome_.extracted(place.display);
    ++d.foldersExtracted;
    if (made)
        d.foldersCounted.insert(place.rel);
    return Begin::SkipData;
}

// A symbolic link whose target stays inside is made under a temporary name
// and then given its name as a file is.
ExtractSession::Begin ExtractSession::beginSymlink(const Entry &entry, const Place &place) {
    Impl &d = *impl_;
    if (!symlinkStaysInside(place.rel, entry.linkTarget)) {
        outcome_.skipped(place.display, "the symbolic link points outside the destination");
        return Begin::SkipData;
    }
    StagedFile staged;
    staged.tempName = d.staging.nextTempName();
    if (::symlinkat(entry.linkTarget.c_str(), place.dirFd, staged.tempName.c_str()) != 0) {
        const int error = errno;
        outcome_.failed(codeForErrno(error), place.display,
                        "cannot make the symbolic link: " + errnoText(error));
        return Begin::SkipData;
    }
    if (entry.mtime) {
        const struct timespec ts[2] = {toTimespec(*entry.mtime), toTimespec(*entry.mtime)};
        ::utimensat(place.dirFd, staged.tempName.c_str(), ts, AT_SYMLINK_NOFOLLOW);
    }
    const uint32_t before = outcome_.extractedCount();
    d.names.finalize(place.dirFd, staged, place.leaf, place.rel, place.display, true);
    if (options_.deferCommit && outcome_.extractedCount() != before)
        d.createdLinks.push_back(place.rel);
    return Begin::SkipData;
}

// A file is opened under no name (or a temporary one) for its data, unless
// a different file already holds its name.
ExtractSession::Begin ExtractSession::beginFile(const Entry &entry, const Place &place) {
    Impl &d = *impl_;
    if (!options_.overwrite && entry.size && !d.files.own(place.rel) && !d.folders.made(place.parentRel)) {
        // A different file is already there: keep it and do not decode.
        // (In a folder this call made nothing else can be there.)
        struct stat st;
        if (::fstatat(place.dirFd, place.leaf.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 &&
            (!S_ISREG(st.st_mode) || static_cast<uint64_t>(st.st_size) != *entry.size) &&
            !S_ISLNK(st.st_mode)) {
            outcome_.failed(ARC_ERROR_FILE_EXISTS, place.display,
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
    StagedFile staged = d.staging.create(place.dirFd, mode, &error);
    if (staged.fd < 0) {
        outcome_.failed(codeForErrno(error) == ARC_ERROR_FILE_EXISTS ? ARC_ERROR_INTERNAL
                                                                     : codeForErrno(error),
                        place.display, "cannot create the file: " + errnoText(error));
        return Begin::SkipData;
    }
    d.current.active = true;
    d.current.staged = staged;
    d.current.parentRel = place.parentRel;
    d.current.leaf = place.leaf;
    d.current.rel = place.rel;
    d.current.display = place.display;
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
        d.deferName({false, file.rel, file.staged, {}, file.display});
        return;
    }
    OpenFolder folder = d.folders.open(file.parentRel, false);
    if (folder.fd < 0) {
        d.discardStaged(file.parentRel, file.staged);
        reportFolder(outcome_, folder, file.display);
        return;
    }
    d.names.finalize(folder.fd, file.staged, file.leaf, file.rel, file.display);
}

void ExtractSession::finish() {
    Impl &d = *impl_;
    if (d.current.active)
        endEntry(ARC_ERROR_INTERNAL, "the entry was not finished");
    if (!d.pending.empty())
        discardPending(ARC_ERROR_INTERNAL, "finished files were never committed");
    for (auto it = d.folderTimes.rbegin(); it != d.folderTimes.rend(); ++it) {
        auto [parentRel, leaf] = splitParent(it->first);
        OpenFolder folder = d.folders.open(parentRel, false);
        if (folder.fd < 0)
            continue;
        const struct timespec ts[2] = {toTimespec(it->second), toTimespec(it->second)};
        ::utimensat(folder.fd, leaf.c_str(), ts, AT_SYMLINK_NOFOLLOW);
    }
    d.folderTimes.clear();
    d.folders.closeAll();
}

void ExtractSession::removeFoldersOfAFailedCall() {
    Impl &d = *impl_;
    if (!outcome_.hasFailure() || outcome_.extractedCount() != d.foldersExtracted || d.folders.root() < 0)
        return;
    std::vector<std::string> made(d.folders.madeFolders().begin(), d.folders.madeFolders().end());
    // A folder's path is longer than its parent's: the longest go first.
    std::sort(made.begin(), made.end(),
              [](const std::string &a, const std::string &b) { return a.size() > b.size(); });
    for (const std::string &rel : made) {
        if (rel.empty())
            continue;
        auto [parentRel, leaf] = splitParent(rel);
        OpenFolder parent = d.folders.open(parentRel, false);
        if (parent.fd >= 0 && ::unlinkat(parent.fd, leaf.c_str(), AT_REMOVEDIR) == 0 &&
            d.foldersCounted.count(rel))
            outcome_.withdrawn();
    }
    d.folders.closeAll();
    if (d.folders.made(std::string()))
        ::rmdir(d.rootPath.c_str());
}

} // namespace archcore
