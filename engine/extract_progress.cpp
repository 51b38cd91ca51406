#include "engine/extract_progress.h"

#include <cstring>

namespace pelimoor {

void ExtractProgress::beginCall() {
    done_.store(0, std::memory_order_relaxed);
    total_.store(0, std::memory_order_relaxed);
    std::lock_guard lock(nameMutex_);
    entry_.clear();
}

ExtractProgress::Snapshot ExtractProgress::snapshot() const {
    Snapshot s;
    s.done = done_.load(std::memory_order_relaxed);
    s.total = total_.load(std::memory_order_relaxed);
    std::lock_guard lock(nameMutex_);
    s.entry = QString::fromUtf8(entry_);
    return s;
}

int32_t ARCHIVER_CALL ExtractProgress::callback(void *context, uint64_t done, uint64_t total,
                                                const char *entryName) {
    auto *self = static_cast<ExtractProgress *>(context);
    // Parallel workers report out of step: keep the largest count.
    uint64_t seen = self->done_.load(std::memory_order_relaxed);
    while (done > seen && !self->done_.compare_exchange_weak(seen, done, std::memory_order_relaxed)) {
    }
    self->total_.store(total, std::memory_order_relaxed);
    if (entryName) {
        // Compared first: most chunks belong to the entry already named.
        std::lock_guard lock(self->nameMutex_);
        if (std::strcmp(self->entry_.c_str(), entryName) != 0)
            self->entry_.assign(entryName);
    }
    return self->stop_.requested() ? 1 : 0;
}

} // namespace pelimoor
