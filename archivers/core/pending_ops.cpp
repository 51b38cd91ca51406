/*
 * Packs the names of waiting entries end to end in one shared buffer, each record keeping its
 * start and lengths.
 */
#include "archivers/core/pending_ops.h"

#include <iterator>

namespace archcore {

void PendingList::add(PendingOp op, std::string_view rel, std::string_view display, std::string_view target) {
    op.names = names_.size();
    op.relSize = static_cast<uint32_t>(rel.size());
    op.displayIsRel = display == rel;
    op.displaySize = op.displayIsRel ? 0 : static_cast<uint32_t>(display.size());
    op.targetSize = static_cast<uint32_t>(target.size());
    names_.append(rel);
    if (!op.displayIsRel)
        names_.append(display);
    names_.append(target);
    ops_.push_back(op);
}

void PendingList::clear() {
    // Swapping with empty temporaries gives the memory back; clear() may keep it.
    std::deque<PendingOp>().swap(ops_);
    std::string().swap(names_);
}

// first must not exceed size(); the offsets in the remaining ops stay valid.
void PendingList::dropBefore(size_t first) {
    ops_.erase(ops_.begin(), ops_.begin() + static_cast<std::ptrdiff_t>(first));
}

} // namespace archcore
