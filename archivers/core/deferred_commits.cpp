#include "archivers/core/extract_session_state.h"

#include "archivers/core/file_io.h"
#include "archivers/include/archiver_api.h"
#include "archivers/include/file_commit.h"

#include <fcntl.h>
#include <iterator>
#include <sys/stat.h>
#include <unistd.h>
#include <unordered_set>

namespace archcore {

void ExtractSession::Impl::deferName(PendingOp op) {
    op.another = files.ownByAnother(op.rel, op.stored);
    if (!op.another) {
        const std::optional<FileRecord> before = files.find(op.rel);
        op.ownBefore = before && before->state != FileState::Matched && before->state != FileState::Pending;
        op.ownInode = op.ownBefore ? before->inode : 0;
        files.set(op.rel, FileState::Pending, 0, op.stored);
    }
    pending.push_back(std::move(op));
}

void ExtractSession::Impl::removePendingFiles() {
    for (PendingOp &op : pending) {
        if (op.isLink)
            continue;
        discardStaged(splitParent(op.rel).first, op.staged);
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
    if (spillFd < 0)
        spillFd = ::openat(folders.root(), ".", O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
}

void ExtractSession::Impl::spillWaiting() {
    openSpill();
    if (spillFd < 0)
        return; // the files stay open: more handles, still nothing named
    for (PendingOp &op : pending) {
        if (op.isLink || op.spilled || op.staged.fd < 0 || !op.staged.unnamed())
            continue;
        struct stat st;
        const off_t at = ::lseek(spillFd, 0, SEEK_END);
        int error = 0;
        if (::fstat(op.staged.fd, &st) != 0 || at < 0 || ::lseek(op.staged.fd, 0, SEEK_SET) < 0 ||
            !copyFileData(op.staged.fd, spillFd, static_cast<uint64_t>(st.st_size), &error)) {
            // A part copied before the failure is past every record: never read.
            if (error != 0)
                outcome.failed(codeForErrno(error), op.display,
                               "cannot keep the finished file waiting: " + errnoText(error));
            return;
        }
        op.spilled = Spilled{static_cast<uint64_t>(at), static_cast<uint64_t>(st.st_size),
                             static_cast<mode_t>(st.st_mode & 0777), st.st_mtim};
        staging.release(op.staged);
    }
}

StagedFile ExtractSession::Impl::unspill(int dirFd, const Spilled &spilled, const std::string &display) {
    int error = 0;
    StagedFile staged = staging.create(dirFd, spilled.mode, &error);
    if (staged.fd < 0) {
        outcome.failed(codeForErrno(error) == ARC_ERROR_FILE_EXISTS ? ARC_ERROR_INTERNAL
                                                                    : codeForErrno(error),
                       display, "cannot create the file: " + errnoText(error));
        return StagedFile{};
    }
    if (::lseek(spillFd, static_cast<off_t>(spilled.offset), SEEK_SET) < 0 ||
        !copyFileData(spillFd, staged.fd, spilled.size, &error)) {
        if (!staged.unnamed())
            ::unlinkat(dirFd, staged.tempName.c_str(), 0);
        staging.release(staged);
        outcome.failed(error ? codeForErrno(error) : ARC_ERROR_INTERNAL, display,
                       "cannot write: " + errnoText(error ? error : EIO));
        return StagedFile{};
    }
    const struct timespec ts[2] = {spilled.mtime, spilled.mtime};
    ::futimens(staged.fd, ts);
    // The spilled copy is no longer needed: give its room back.
    ::fallocate(spillFd, FALLOC_FL_PUNCH_HOLE | FALLOC_FL_KEEP_SIZE, static_cast<off_t>(spilled.offset),
                static_cast<off_t>(spilled.size));
    return staged;
}

void ExtractSession::commitPending() {
    Impl &d = *impl_;
    d.takeBack();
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
            d.files.set(op.rel, FileState::Written, op.ownInode, op.stored);
        else if (!op.another && !committed.count(op.rel))
            d.files.erase(op.rel);
        if (op.isLink) {
            const std::optional<FileRecord> known = d.files.find(op.linkTarget);
            if (!known || known->state == FileState::Pending || known->state == FileState::Link) {
                outcome_.skipped(op.display, "its target was not extracted");
                continue;
            }
            d.makeHardlink(op.rel, op.linkTarget, op.display, op.stored);
            if (d.files.own(op.rel))
                committed.insert(op.rel);
            continue;
        }
        auto [parentRel, leaf] = splitParent(op.rel);
        OpenFolder folder = d.folders.open(parentRel, false);
        if (folder.fd < 0) {
            d.discardStaged(parentRel, op.staged);
            if (!op.another)
                d.files.erase(op.rel);
            reportFolder(outcome_, folder, op.display);
            continue;
        }
        if (op.spilled) {
            op.staged = d.unspill(folder.fd, *op.spilled, op.display);
            if (op.staged.fd < 0 && op.staged.tempName.empty()) {
                if (!op.another)
                    d.files.erase(op.rel);
                continue;
            }
        }
        d.names.finalize(folder.fd, op.staged, leaf, op.rel, op.display, op.stored);
        if (d.files.own(op.rel))
            committed.insert(op.rel);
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
    for (const Impl::PendingOp &op : d.pending)
        if (!op.another)
            d.files.erase(op.rel);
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
