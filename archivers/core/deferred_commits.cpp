#include "archivers/core/extract_session_state.h"

#include "archivers/include/archiver_api.h"

#include <fcntl.h>
#include <iterator>
#include <unistd.h>
#include <unordered_set>

namespace archcore {

void ExtractSession::Impl::deferName(PendingOp op) {
    op.another = files.ownByAnother(op.rel, op.stored);
    if (!op.another) {
        const FileRecord *before = files.find(op.rel);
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
            d.files.set(op.rel, FileState::Written, op.ownInode, op.stored);
        else if (!op.another && !committed.count(op.rel))
            d.files.erase(op.rel);
        if (op.isLink) {
            const FileRecord *known = d.files.find(op.linkTarget);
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
        d.names.finalize(folder.fd, op.staged, leaf, op.rel, op.display, op.stored);
        if (d.files.own(op.rel))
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
    impl_->staging.endDeferral();
}

void ExtractSession::discardPending(int32_t code, std::string_view why) {
    Impl &d = *impl_;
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
