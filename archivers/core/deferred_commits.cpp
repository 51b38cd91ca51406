#include "archivers/core/extract_session_state.h"

#include "archivers/core/file_io.h"
#include "archivers/include/archiver_api.h"
#include "archivers/include/file_commit.h"

#include <algorithm>
#include <fcntl.h>
#include <functional>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>
#include <unordered_set>
#include <vector>

namespace archcore {

void ExtractSession::Impl::deferFile(const StagedFile &staged, const std::string &rel,
                                     const std::string &display, uint64_t stored) {
    PendingOp op;
    op.keep(staged);
    op.stored = stored;
    deferName(op, rel, display, {});
}

void ExtractSession::Impl::deferLink(const std::string &rel, const std::string &target,
                                     const std::string &display, uint64_t stored) {
    PendingOp op;
    op.isLink = true;
    op.stored = stored;
    deferName(op, rel, display, target);
}

void ExtractSession::Impl::deferName(PendingOp op, const std::string &rel, const std::string &display,
                                     const std::string &target) {
    op.another = files.ownByAnother(rel, op.stored);
    if (!op.another) {
        const std::optional<FileRecord> before = files.find(rel);
        op.ownBefore = before && before->state != FileState::Matched && before->state != FileState::Pending;
        op.ownInode = op.ownBefore ? before->inode : 0;
        files.set(rel, FileState::Pending, 0, op.stored);
    }
    pending.add(op, rel, display, target);
}

void ExtractSession::Impl::removePendingFiles() {
    for (PendingOp &op : pending.ops()) {
        if (op.isLink)
            continue;
        StagedFile staged = op.staged(staging);
        discardStaged(splitParent(pending.rel(op)).first, staged);
        op.keep(staged);
    }
    pending.clear();
    closeSpill();
}

void ExtractSession::Impl::closeSpill() {
    if (spillFd >= 0)
        ::close(spillFd);
    spillFd = -1;
}

void ExtractSession::Impl::openSpill() {
    if (spillFd >= 0)
        return;
    spillFd = ::openat(folders.root(), ".", O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
    if (spillFd < 0 && outOfHandles(errno)) {
        // The folder handles are given back for it: it frees the rest.
        folders.closeAll();
        spillFd = ::openat(folders.root(), ".", O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
    }
}

size_t ExtractSession::Impl::spillWaiting(PendingList &list, size_t from, size_t most) {
    openSpill();
    if (spillFd < 0)
        return 0; // the files stay open: more handles, still nothing named
    size_t spilled = 0;
    // From the end: at a commit, the files committed next keep their handles.
    for (size_t i = list.size(); i > from && spilled < most; --i) {
        PendingOp &op = list.ops()[i - 1];
        if (op.isLink || op.spilled || op.fd < 0 || op.temp != 0)
            continue;
        struct stat st;
        const off_t at = ::lseek(spillFd, 0, SEEK_END);
        int error = 0;
        if (::fstat(op.fd, &st) != 0 || at < 0 || ::lseek(op.fd, 0, SEEK_SET) < 0 ||
            !copyFileData(op.fd, spillFd, static_cast<uint64_t>(st.st_size), &error)) {
            // A part copied before the failure is past every record: never read.
            if (error != 0)
                outcome.failed(codeForErrno(error), list.display(op),
                               "cannot keep the finished file waiting: " + errnoText(error));
            return spilled;
        }
        op.spilled = true;
        op.spillOffset = static_cast<uint64_t>(at);
        op.spillSize = static_cast<uint64_t>(st.st_size);
        op.mode = static_cast<uint16_t>(st.st_mode & 0777);
        op.mtimeSeconds = st.st_mtim.tv_sec;
        op.mtimeNanoseconds = static_cast<uint32_t>(st.st_mtim.tv_nsec);
        StagedFile staged = op.staged(staging);
        staging.release(staged);
        op.keep(staged);
        ++spilled;
    }
    return spilled;
}

StagedFile ExtractSession::Impl::unspill(int dirFd, const PendingOp &spilled, const std::string &display,
                                         const std::function<bool()> &makeRoom) {
    int error = 0;
    StagedFile staged = staging.create(dirFd, spilled.mode, &error);
    while (staged.fd < 0 && outOfHandles(error) && makeRoom())
        staged = staging.create(dirFd, spilled.mode, &error);
    if (staged.fd < 0) {
        outcome.failed(codeForErrno(error) == ARC_ERROR_FILE_EXISTS ? ARC_ERROR_INTERNAL
                                                                    : codeForErrno(error),
                       display, "cannot create the file: " + errnoText(error));
        return StagedFile{};
    }
    if (::lseek(spillFd, static_cast<off_t>(spilled.spillOffset), SEEK_SET) < 0 ||
        !copyFileData(spillFd, staged.fd, spilled.spillSize, &error)) {
        if (!staged.unnamed())
            ::unlinkat(dirFd, staged.tempName.c_str(), 0);
        staging.release(staged);
        outcome.failed(error ? codeForErrno(error) : ARC_ERROR_INTERNAL, display,
                       "cannot write: " + errnoText(error ? error : EIO));
        return StagedFile{};
    }
    struct timespec mtime {};
    mtime.tv_sec = static_cast<time_t>(spilled.mtimeSeconds);
    mtime.tv_nsec = static_cast<long>(spilled.mtimeNanoseconds);
    const struct timespec ts[2] = {mtime, mtime};
    ::futimens(staged.fd, ts);
    // The spilled copy is no longer needed: give its room back.
    ::fallocate(spillFd, FALLOC_FL_PUNCH_HOLE | FALLOC_FL_KEEP_SIZE, static_cast<off_t>(spilled.spillOffset),
                static_cast<off_t>(spilled.spillSize));
    return staged;
}

void ExtractSession::commitPending() {
    Impl &d = *impl_;
    d.takeBack();
    PendingList list;
    list.swap(d.pending);
    // The names that more than one waiting entry has (by record key): only
    // for them does an entry committed here decide what a later one may
    // replace, so only they are remembered as committed.
    std::vector<uint64_t> repeated;
    {
        std::vector<uint64_t> keys;
        keys.reserve(list.size());
        for (const PendingOp &op : list.ops())
            keys.push_back(d.files.key(list.relView(op)));
        std::sort(keys.begin(), keys.end());
        for (size_t i = 1; i < keys.size(); ++i)
            if (keys[i] == keys[i - 1] && (repeated.empty() || repeated.back() != keys[i]))
                repeated.push_back(keys[i]);
    }
    auto repeats = [&](uint64_t key) { return std::binary_search(repeated.begin(), repeated.end(), key); };
    std::unordered_set<uint64_t> committed;
    for (size_t i = 0; i < list.size(); ++i) {
        PendingOp &op = list.ops()[i];
        // Files complete before a stop the caller asked for still get their names.
        if (stopped() && !outcome_.cancelled()) {
            list.dropBefore(i);
            d.pending.swap(list);
            d.removePendingFiles();
            break;
        }
        const std::string rel = list.rel(op);
        const std::string display = list.display(op);
        const uint64_t key = d.files.key(rel);
        // A repeated name replaces only what this call wrote: an earlier
        // entry committed here, or one on disk before the deferral began.
        if (op.ownBefore)
            d.files.set(rel, FileState::Written, op.ownInode, op.stored);
        else if (!op.another && !committed.count(key))
            d.files.erase(rel);
        if (op.isLink) {
            const std::string target = list.target(op);
            const std::optional<FileRecord> known = d.files.find(target);
            if (!known || known->state == FileState::Pending || known->state == FileState::Link) {
                outcome_.skipped(display, "its target was not extracted");
                continue;
            }
            d.makeHardlink(rel, target, display, op.stored);
            if (repeats(key) && d.files.own(rel))
                committed.insert(key);
            continue;
        }
        auto [parentRel, leaf] = splitParent(rel);
        StagedFile staged = op.staged(d.staging);
        // Short of handles, the later files held open wait in the spill file
        // instead, one at a time from the last: each commit gives back the
        // handle it takes, so the files committed next keep theirs. Then the
        // folder cache gives back the handles of other folders.
        auto makeRoom = [&] { return d.spillWaiting(list, i + 1, 1) > 0 || d.folders.giveBack(parentRel); };
        OpenFolder folder = d.folders.open(parentRel, false);
        while (folder.fd < 0 && outOfHandles(folder.error) && makeRoom())
            folder = d.folders.open(parentRel, false);
        if (folder.fd < 0) {
            d.discardStaged(parentRel, staged);
            op.keep(staged);
            if (!op.another)
                d.files.erase(rel);
            reportFolder(outcome_, folder, display);
            continue;
        }
        if (op.spilled) {
            staged = d.unspill(folder.fd, op, display, makeRoom);
            if (staged.fd < 0 && staged.tempName.empty()) {
                if (!op.another)
                    d.files.erase(rel);
                continue;
            }
        }
        op.fd = -1; // finalize takes the file over
        op.temp = 0;
        op.held = false;
        d.names.finalize(folder.fd, staged, leaf, rel, display, op.stored);
        if (repeats(key) && d.files.own(rel))
            committed.insert(key);
    }
    d.createdLinks.clear();
    if (d.pending.empty())
        d.closeSpill();
}

size_t ExtractSession::pendingCount() const {
    return impl_->pending.size();
}

void ExtractSession::endDeferral() {
    commitPending();
    options_.deferCommit = false;
    impl_->options.deferCommit = false;
}

void ExtractSession::discardPending(int32_t code, std::string_view why) {
    Impl &d = *impl_;
    d.takeBack();
    const bool any = !d.pending.empty() || !d.createdLinks.empty();
    // Finished entries that do not stay: files waiting for their names, and
    // links made already (counted as extracted, so no longer counted).
    size_t removed = d.pending.size();
    for (const PendingOp &op : d.pending.ops())
        if (!op.another)
            d.files.erase(d.pending.rel(op));
    d.removePendingFiles();
    for (const std::string &rel : d.createdLinks) {
        auto [parentRel, leaf] = splitParent(rel);
        OpenFolder folder = d.folders.open(parentRel, false);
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

} // namespace archcore
