#include "archivers/core/extract_session.h"

#include "archivers/core/extract_session_state.h"
#include "archivers/core/file_io.h"
#include "archivers/core/progress.h"
#include "archivers/include/archiver_api.h"
#include "archivers/include/destination_folder.h"
#include "archivers/include/file_commit.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <thread>
#include <tuple>
#include <unistd.h>

namespace archcore {
namespace {

constexpr size_t kWriteBuffer = 128 << 10;
// Chunks at least this large go to the file without being copied first.
constexpr size_t kDirectWrite = 64 << 10;
// Files up to this size may be named in the background (they stay whole in
// the write buffer) ...
constexpr uint64_t kQueuedFile = 64 << 10;
// ... from this many on (fewer do not pay for starting threads) ...
constexpr size_t kQueueFrom = 16;
// ... with at most this many out at a time, holding at most this much
// memory (their data waits in it).
constexpr size_t kMaxQueued = 512;
constexpr size_t kMaxQueuedBytes = 1 << 20;
constexpr unsigned kMaxWriters = 4;
// Waiting files from which on the spill file is kept open.
constexpr size_t kSpillAfter = 16;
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
    if (error == EINVAL)
        return ARC_ERROR_NOT_HELD; // the volume refuses the folder's name
    const int32_t code = codeForErrno(error);
    return code == ARC_ERROR_INTERNAL ? ARC_ERROR_CANNOT_WRITE : code;
}

// The code of a failure to create or write a file (a name in the way cannot
// be why here).
int32_t writeCode(int error) {
    const int32_t code = codeForErrno(error);
    return code == ARC_ERROR_FILE_EXISTS ? ARC_ERROR_INTERNAL : code;
}

// Writers for the pipeline: a processor is left to the decoding thread.
unsigned writerCount() {
    static const unsigned count =
        std::min(kMaxWriters, std::max(1u, std::thread::hardware_concurrency()) - 1);
    return count;
}

// The entry's time as the volume can hold it: on FAT and exFAT a time
// before 1980 becomes the first day of 1980, and the entry fails with why.
std::optional<Timestamp> heldTime(const std::optional<Timestamp> &time, const VolumeTraits &volume,
                                  Outcome &outcome, const std::string &display) {
    if (!time || !volume.dosTimes || time->seconds >= earliestDosTime().seconds)
        return time;
    outcome.failed(ARC_ERROR_NOT_HELD, display, clampedTimeWhy());
    return earliestDosTime();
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
        return ARC_ERROR_CANNOT_WRITE;
    case EPERM:
        // What a volume does not do (a link, a name, a mode), not a
        // destination that cannot be written at all.
        return ARC_ERROR_NOT_HELD;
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
    uint64_t stored = 0; // storedNameKey of the entry
    int dirFd = -1;
};

ExtractSession::Impl::~Impl() {
    takeBack();
    if (pipeline) {
        outcome.setBeforeNote(nullptr);
        folders.setBeforeClose(nullptr);
        pipeline.reset();
    }
    abandonCurrent();
    removePendingFiles();
}

bool ExtractSession::Impl::makeCurrent() {
    if (!current.unmade)
        return true;
    current.unmade = false;
    OpenFolder folder = folders.open(current.parentRel, false);
    int error = folder.fd < 0 ? (folder.error ? folder.error : ENOENT) : 0;
    if (folder.fd >= 0)
        current.staged = staging.create(folder.fd, current.mode, &error);
    if (current.staged.fd < 0) {
        giveUpCurrent(writeCode(error), "cannot create the file: " + errnoText(error));
        return false;
    }
    return true;
}

bool ExtractSession::Impl::flush() {
    if (buffered == 0)
        return true;
    if (!makeCurrent())
        return false;
    int error = 0;
    if (!writeAll(current.staged.fd, buffer.get(), buffered, &error)) {
        buffered = 0;
        giveUpCurrent(writeCode(error), "cannot write: " + errnoText(error));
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

void ExtractSession::Impl::nameFinished(int dirFd, StagedFile staged, const std::string &leaf,
                                        const std::string &rel, const std::string &display, uint64_t stored) {
    if (!staged.unnamed()) {
        // Close before the file gets its name: a late ENOSPC or EIO shows
        // here. An unnamed file stays open until it is linked.
        const int rc = ::close(staged.fd);
        staged.fd = -1;
        if (rc != 0 && errno != EINTR) {
            const int error = errno;
            ::unlinkat(dirFd, staged.tempName.c_str(), 0);
            outcome.failed(codeForErrno(error), display, "cannot write: " + errnoText(error));
            return;
        }
    }
    names.finalize(dirFd, staged, leaf, rel, display, stored);
}

bool ExtractSession::Impl::mayQueue(const Entry &entry) {
    // Only where a file's commit is a plain link that never replaces, and
    // its time needs no change for the volume.
    if (!pipelineAllowed || options.deferCommit || options.overwrite || options.junkPaths ||
        (entry.size && *entry.size > kQueuedFile) || writerCount() == 0 || !staging.unnamedFiles() ||
        staging.volume(folders.root()).dosTimes)
        return false;
    return ++smallFiles > kQueueFrom;
}

bool ExtractSession::Impl::queueCurrent() {
    // A name this call wrote before is replaced here, in order.
    if (files.find(current.rel))
        return false;
    OpenFolder folder = folders.open(current.parentRel, false); // open already: no system call
    if (folder.fd < 0)
        return false;
    if (!pipeline) {
        pipeline = std::make_unique<WritePipeline>(writerCount());
        outcome.setBeforeNote([this] { takeBack(); });
        folders.setBeforeClose([this] { takeBack(); });
    }
    auto job = std::make_unique<WriteJob>(std::string_view(buffer ? buffer.get() : "", buffered), current.rel,
                                          current.rel.size() - current.leaf.size(), current.display);
    takeBack(kMaxQueued - 1, kMaxQueuedBytes - std::min(kMaxQueuedBytes, job->footprint()));
    job->dirFd = folder.fd;
    job->mode = current.mode;
    if (current.mtime) {
        job->hasTime = true;
        job->time = toTimespec(*current.mtime);
    }
    job->wantInode = !options.namesOnce;
    job->stored = current.stored;
    job->key = files.key(current.rel);
    const uint64_t key = job->key;
    if (!pipeline->submit(job))
        return false;
    outstanding.insert(key);
    current = CurrentFile();
    buffered = 0;
    return true;
}

void ExtractSession::Impl::takeBack(size_t leave, size_t leaveBytes) {
    if (!pipeline || takingBack)
        return;
    takingBack = true;
    while (std::unique_ptr<WriteJob> job = pipeline->takeBack(pipeline->outstanding() > leave ||
                                                              pipeline->outstandingBytes() > leaveBytes)) {
        outstanding.erase(job->key);
        if (job->result == WriteJob::Result::Named) {
            // On disk, complete: it counts, even after a stop.
            if (job->wantInode)
                files.set(std::string(job->rel()), FileState::Written, job->inode, job->stored);
            outcome.extracted(job->display());
            continue;
        }
        // Committed here as any file is, with no worker naming files meanwhile.
        pipeline->waitIdle();
        if (!outcome.fatal())
            commitJob(*job);
        if (outcome.fatal())
            pipeline->stop();
    }
    takingBack = false;
}

void ExtractSession::Impl::commitJob(WriteJob &job) {
    int error = 0;
    StagedFile staged = staging.create(job.dirFd, job.mode, &error);
    if (staged.fd < 0) {
        outcome.failed(writeCode(error), job.display(), "cannot create the file: " + errnoText(error));
        return;
    }
    if (!writeAll(staged.fd, job.data().data(), job.data().size(), &error)) {
        if (!staged.unnamed())
            ::unlinkat(job.dirFd, staged.tempName.c_str(), 0);
        staging.release(staged);
        outcome.failed(writeCode(error), job.display(), "cannot write: " + errnoText(error));
        return;
    }
    if (job.hasTime) {
        const struct timespec ts[2] = {job.time, job.time};
        ::futimens(staged.fd, ts);
    }
    nameFinished(job.dirFd, staged, job.leaf(), std::string(job.rel()), std::string(job.display()),
                 job.stored);
}

void ExtractSession::Impl::settleFor(const std::string &rel, const std::string &parentRel, EntryKind kind) {
    if (outstanding.empty())
        return;
    // A link's target, the entry's own name, or a folder on its way may be
    // a file still out. A folder checked before is on disk as a folder.
    bool meets =
        kind == EntryKind::Symlink || kind == EntryKind::Hardlink || outstanding.count(files.key(rel));
    if (!meets && parentRel != settledParent) {
        for (size_t slash = parentRel.find('/'); !meets; slash = parentRel.find('/', slash + 1)) {
            meets = outstanding.count(files.key(parentRel.substr(0, slash))) != 0;
            if (slash == std::string::npos)
                break;
        }
    }
    settledParent = parentRel;
    if (meets)
        takeBack();
}

void ExtractSession::Impl::makeHardlink(const std::string &rel, const std::string &targetRel,
                                        const std::string &display, uint64_t stored) {
    auto [parentRel, leaf] = splitParent(rel);
    auto [targetParent, targetLeaf] = splitParent(targetRel);
    OpenFolder target = folders.open(targetParent, false);
    if (target.fd < 0) {
        outcome.skipped(display, "its target is not there");
        return;
    }
    const std::optional<FileRecord> written = files.find(targetRel);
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
        if (callNotSupported(error)) {
            // A volume without hard links gets a copy of the file, as other
            // extractors make there: the content is all on disk.
            copyAsFile(targetFd, targetLeaf, targetStat, folder.fd, leaf, rel, display, stored);
            ::close(targetFd);
            return;
        }
        ::close(targetFd);
        outcome.failed(codeForErrno(error), display, "cannot make the hard link: " + errnoText(error));
        return;
    }
    ::close(targetFd);
    names.finalize(folder.fd, staged, leaf, rel, display, stored);
}

void ExtractSession::Impl::copyAsFile(int targetDirFd, const std::string &targetLeaf,
                                      const struct stat &target, int dirFd, const std::string &leaf,
                                      const std::string &rel, const std::string &display, uint64_t stored) {
    const int source = ::openat(targetDirFd, targetLeaf.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    int error = source < 0 ? errno : 0;
    StagedFile staged;
    if (source >= 0)
        staged = staging.create(dirFd, target.st_mode & 0777, &error);
    bool copied =
        staged.fd >= 0 && copyFileData(source, staged.fd, static_cast<uint64_t>(target.st_size), &error);
    if (source >= 0)
        ::close(source);
    if (copied) {
        const struct timespec ts[2] = {target.st_mtim, target.st_mtim};
        ::futimens(staged.fd, ts);
        if (!staged.unnamed()) {
            copied = ::close(staged.fd) == 0;
            error = copied ? 0 : errno;
            staged.fd = -1;
        }
    }
    if (!copied) {
        if (staged.fd >= 0 || !staged.tempName.empty()) {
            if (!staged.unnamed())
                ::unlinkat(dirFd, staged.tempName.c_str(), 0);
            staging.release(staged);
        }
        outcome.failed(error ? codeForErrno(error) : ARC_ERROR_INTERNAL, display,
                       "cannot copy the file the hard link names: " + errnoText(error ? error : EIO));
        return;
    }
    outcome.noted(display, "made as a copy: the volume has no hard links");
    names.finalize(dirFd, staged, leaf, rel, display, stored);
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
        const int32_t code = destinationCode(error);
        outcome_.failed(code, path,
                        (code == ARC_ERROR_NOT_HELD ? "the volume refuses the destination's name: "
                                                    : "cannot open the destination: ") +
                            errnoText(error));
        return false;
    }
    impl_->folders.setRoot(fd);
    impl_->rootLength = path.size();
    impl_->rootPath = path;
    if (made)
        impl_->folders.markMade(std::string());
    return true;
}

bool ExtractSession::shareDestination(const ExtractSession &opened) {
    const Impl &from = *opened.impl_;
    const int fd = from.folders.root() < 0 ? -1 : ::fcntl(from.folders.root(), F_DUPFD_CLOEXEC, 0);
    if (fd < 0) {
        const int error = from.folders.root() < 0 ? EBADF : errno;
        outcome_.failed(destinationCode(error), "", "cannot open the destination: " + errnoText(error));
        return false;
    }
    impl_->folders.setRoot(fd);
    impl_->rootLength = from.rootLength;
    // A parallel worker: its report is cut per entry as it goes, so its
    // files are named as they come.
    impl_->pipelineAllowed = false;
    if (from.folders.made(std::string()))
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
    place.stored = storedNameKey(entry.rawName.empty() ? entry.name : entry.rawName);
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
    const VolumeTraits &volume = d.staging.volume(d.folders.root());
    d.files.foldCase(volume.commit.foldsCase);
    if (volume.windowsNames) {
        if (std::string_view refused = windowsRefusedComponent(place.rel); !refused.empty()) {
            outcome_.failed(ARC_ERROR_NOT_HELD, place.display, refusedNameWhy(refused));
            return Begin::SkipData;
        }
    }
    d.settleFor(place.rel, place.parentRel, entry.kind);
    if (entry.kind == EntryKind::Hardlink)
        return beginHardLink(entry, place);

    OpenFolder folder = d.folders.open(place.parentRel, true);
    if (folder.fd < 0 && outOfHandles(folder.error) && options_.deferCommit && d.spillWaiting() > 0)
        folder = d.folders.open(place.parentRel, true); // the waiting files made room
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
    bool dropped = false;
    // The single-file form names its one output: every byte but "/" is part
    // of the name ("\" and ":" are ordinary characters here).
    std::optional<std::string> safe =
        options_.literalName ? std::optional<std::string>(entry.name)
                             : safeRelativePath(entry.name, &why, &dropped, entry.backslashSeparates);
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
    if (dropped && entry.kind != EntryKind::Directory)
        outcome_.placed(display, rel);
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
    std::optional<std::string> target =
        safeRelativePath(entry.linkTarget, nullptr, nullptr, entry.backslashSeparates);
    if (target && options_.junkPaths)
        target = leafOf(*target);
    const std::optional<FileRecord> known = target ? d.files.find(*target) : std::nullopt;
    if (!target || !known || known->state == FileState::Link) {
        outcome_.skipped(place.display, "a hard link must name an entry extracted before it");
        return Begin::SkipData;
    }
    if (*target == place.rel) {
        outcome_.skipped(place.display, "a hard link to itself");
        return Begin::SkipData;
    }
    if (known->state == FileState::Pending)
        d.deferLink(place.rel, *target, place.display, place.stored);
    else
        d.makeHardlink(place.rel, *target, place.display, place.stored);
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
            const std::optional<FileRecord> own = d.files.find(place.rel);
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
        if (callNotSupported(error))
            outcome_.failed(ARC_ERROR_NOT_HELD, place.display,
                            "the volume cannot hold symbolic links: " + errnoText(error));
        else
            outcome_.failed(codeForErrno(error), place.display,
                            "cannot make the symbolic link: " + errnoText(error));
        return Begin::SkipData;
    }
    if (const auto time =
            heldTime(entry.mtime, d.staging.volume(d.folders.root()), outcome_, place.display)) {
        const struct timespec ts[2] = {toTimespec(*time), toTimespec(*time)};
        ::utimensat(place.dirFd, staged.tempName.c_str(), ts, AT_SYMLINK_NOFOLLOW);
    }
    const uint32_t before = outcome_.extractedCount();
    d.names.finalize(place.dirFd, staged, place.leaf, place.rel, place.display, place.stored, true);
    if (options_.deferCommit && outcome_.extractedCount() != before)
        d.createdLinks.push_back(place.rel);
    return Begin::SkipData;
}

// A file is opened under no name (or a temporary one) for its data, unless
// a different file already holds its name.
ExtractSession::Begin ExtractSession::beginFile(const Entry &entry, const Place &place) {
    Impl &d = *impl_;
    const bool another = d.files.ownByAnother(place.rel, place.stored);
    if (entry.size &&
        (another || (!options_.overwrite && !d.files.own(place.rel) && !d.folders.made(place.parentRel)))) {
        // A different file is already there (or another entry of the archive
        // wrote one there): keep it and do not decode. (In a folder this call
        // made nothing else can be there.)
        struct stat st;
        if (::fstatat(place.dirFd, place.leaf.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 &&
            (!S_ISREG(st.st_mode) || static_cast<uint64_t>(st.st_size) != *entry.size) &&
            (another || !S_ISLNK(st.st_mode))) {
            outcome_.failed(ARC_ERROR_FILE_EXISTS, place.display,
                            another ? "another entry of the archive was written to this path and was kept"
                            : S_ISDIR(st.st_mode) ? "a folder of that name is in the way"
                                                  : "a different file of that name exists and was kept");
            return Begin::SkipData;
        }
    }

    mode_t mode = 0666;
    if (entry.mode && (*entry.mode & 0777) != 0)
        mode = static_cast<mode_t>(*entry.mode & 0777);
    if (entry.dosAttributes && (*entry.dosAttributes & kDosReadOnly))
        mode &= ~static_cast<mode_t>(0222);
    // Opened while handles are there (a stream of a few files never needs
    // it): it is what frees them when they run short.
    // Opening the spill file may give back the folder handles: the folder
    // is looked up again after it (no system call while it stays cached).
    int dirFd = place.dirFd;
    auto reopen = [&] { dirFd = d.folders.open(place.parentRel, false).fd; };
    if (options_.deferCommit && d.spillFd < 0 && d.pending.size() >= kSpillAfter) {
        d.openSpill();
        reopen();
    }
    if (options_.deferCommit && d.staging.holdsTooMany()) {
        d.spillWaiting();
        reopen();
    }
    StagedFile staged;
    // A small file is made once its data is complete: in the background
    // when it goes to the pipeline.
    const bool unmade = d.mayQueue(entry);
    if (!unmade) {
        int error = EMFILE; // when its folder could not be opened again
        if (dirFd >= 0)
            staged = d.staging.create(dirFd, mode, &error);
        // Handles ran short before the share for waiting files was reached
        // (the caller holds many): the waiting files make room, then the
        // folder cache gives back the handles of other folders.
        if (staged.fd < 0 && outOfHandles(error) && options_.deferCommit && d.spillWaiting() > 0) {
            reopen();
            if (dirFd >= 0)
                staged = d.staging.create(dirFd, mode, &error);
        }
        if (staged.fd < 0 && outOfHandles(error) && dirFd >= 0 && d.folders.giveBack(place.parentRel))
            staged = d.staging.create(dirFd, mode, &error);
        if (staged.fd < 0) {
            outcome_.failed(writeCode(error), place.display, "cannot create the file: " + errnoText(error));
            return Begin::SkipData;
        }
    }
    d.current.active = true;
    d.current.unmade = unmade;
    d.current.mode = mode;
    d.current.staged = staged;
    d.current.parentRel = place.parentRel;
    d.current.leaf = place.leaf;
    d.current.rel = place.rel;
    d.current.display = place.display;
    d.current.stored = place.stored;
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
        if (!d.flush() || !d.makeCurrent())
            return false;
        if (::lseek(d.current.staged.fd, static_cast<off_t>(d.current.position), SEEK_SET) < 0) {
            d.giveUpCurrent(ARC_ERROR_INTERNAL, "cannot seek: " + errnoText(errno));
            return false;
        }
        d.current.written = d.current.position;
    }
    d.current.position += size;
    // A large block goes to the file as it is, after what waits in the
    // buffer: copying every block of a decoder that hands out a little less
    // than the buffer's size would cost more than the one write it saves.
    if (size >= kDirectWrite && d.buffered > 0 && !d.flush())
        return false;
    if (d.buffered == 0 && size >= kDirectWrite) {
        int error = 0;
        if (!d.makeCurrent())
            return false;
        if (!writeAll(d.current.staged.fd, p, size, &error)) {
            d.giveUpCurrent(writeCode(error), "cannot write: " + errnoText(error));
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
    if (d.current.unmade && d.current.position == d.buffered && d.queueCurrent())
        return;
    if (!d.flush() || !d.makeCurrent())
        return;
    const int fd = d.current.staged.fd;
    if (d.current.position > d.current.written &&
        ::ftruncate(fd, static_cast<off_t>(d.current.position)) != 0) {
        const int error = errno;
        d.giveUpCurrent(codeForErrno(error), "cannot write: " + errnoText(error));
        return;
    }
    if (const auto time =
            heldTime(d.current.mtime, d.staging.volume(d.folders.root()), outcome_, d.current.display)) {
        const struct timespec ts[2] = {toTimespec(*time), toTimespec(*time)};
        ::futimens(fd, ts);
    }
    Impl::CurrentFile file = d.current;
    d.current = Impl::CurrentFile();
    if (options_.deferCommit) {
        if (!file.staged.unnamed()) {
            // Close before the file waits: a late ENOSPC or EIO shows here.
            const int rc = ::close(file.staged.fd);
            file.staged.fd = -1;
            if (rc != 0 && errno != EINTR) {
                const int error = errno;
                d.discardStaged(file.parentRel, file.staged);
                outcome_.failed(codeForErrno(error), file.display, "cannot write: " + errnoText(error));
                return;
            }
        }
        d.deferFile(file.staged, file.rel, file.display, file.stored);
        return;
    }
    OpenFolder folder = d.folders.open(file.parentRel, false);
    if (folder.fd < 0) {
        d.discardStaged(file.parentRel, file.staged);
        reportFolder(outcome_, folder, file.display);
        return;
    }
    d.nameFinished(folder.fd, file.staged, file.leaf, file.rel, file.display, file.stored);
}

void ExtractSession::finish() {
    Impl &d = *impl_;
    if (d.current.active)
        endEntry(ARC_ERROR_INTERNAL, "the entry was not finished");
    d.takeBack();
    if (!d.pending.empty())
        discardPending(ARC_ERROR_INTERNAL, "finished files were never committed");
    for (auto it = d.folderTimes.rbegin(); it != d.folderTimes.rend(); ++it) {
        auto [parentRel, leaf] = splitParent(it->first);
        OpenFolder folder = d.folders.open(parentRel, false);
        if (folder.fd < 0)
            continue;
        const Timestamp time =
            *heldTime(it->second, d.staging.volume(d.folders.root()), outcome_, it->first + "/");
        const struct timespec ts[2] = {toTimespec(time), toTimespec(time)};
        ::utimensat(folder.fd, leaf.c_str(), ts, AT_SYMLINK_NOFOLLOW);
    }
    d.folderTimes.clear();
    d.folders.closeAll();
}

void ExtractSession::removeFoldersOfAFailedCall() {
    Impl &d = *impl_;
    if (outcome_.code() < 0x8000 || outcome_.extractedCount() != d.foldersExtracted || d.folders.root() < 0)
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
