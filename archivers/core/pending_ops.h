// What a deferred commit keeps of each finished file and hard link until the
// stream is verified: a small fixed record, with the names of every waiting
// entry in one buffer that the list shares (no allocation per entry).
#pragma once

#include "archivers/core/staged_file.h"

#include <cstdint>
#include <deque>
#include <string>
#include <string_view>

namespace archcore {

struct PendingOp {
    uint64_t stored = 0;   // storedNameKey of the entry
    uint64_t ownInode = 0; // with ownBefore: the file this call had written under the name
    uint64_t temp = 0;     // the file's temporary name (Staging::tempName); 0: an unnamed file
    // Where a spilled file's data waits in the spill file, and the time it
    // gets back when it is made again.
    uint64_t spillOffset = 0, spillSize = 0;
    int64_t mtimeSeconds = 0;
    uint32_t mtimeNanoseconds = 0;
    int fd = -1;      // the unnamed file held open (-1 once spilled, or closed under a temporary name)
    size_t names = 0; // where the rel, display and link target begin in the list's buffer
    uint32_t relSize = 0, displaySize = 0, targetSize = 0;
    uint16_t mode = 0;             // a spilled file's permission bits
    bool isLink : 1 = false;       // a hard link made once its target has its name
    bool held : 1 = false;         // an unnamed file counted as held open (StagedFile::held)
    bool spilled : 1 = false;      // its data waits in the spill file
    bool ownBefore : 1 = false;    // this call had already written the name
    bool another : 1 = false;      // ... for an entry of another stored name, whose record stays
    bool displayIsRel : 1 = false; // the display name is the rel (not kept twice)

    StagedFile staged(const Staging &staging) const {
        StagedFile file;
        file.fd = fd;
        file.temp = temp;
        file.tempName = temp ? staging.tempName(temp) : std::string();
        file.held = held;
        return file;
    }
    void keep(const StagedFile &file) {
        fd = file.fd;
        temp = file.temp;
        held = file.held;
    }
};

class PendingList {
  public:
    // Keeps op with its names (target: a hard link's).
    void add(PendingOp op, std::string_view rel, std::string_view display, std::string_view target = {});

    std::string_view relView(const PendingOp &op) const {
        return std::string_view(names_).substr(op.names, op.relSize);
    }
    std::string rel(const PendingOp &op) const { return std::string(relView(op)); }
    std::string display(const PendingOp &op) const {
        return op.displayIsRel ? rel(op) : names_.substr(op.names + op.relSize, op.displaySize);
    }
    std::string target(const PendingOp &op) const {
        return names_.substr(op.names + op.relSize + op.displaySize, op.targetSize);
    }

    std::deque<PendingOp> &ops() { return ops_; }
    const std::deque<PendingOp> &ops() const { return ops_; }
    size_t size() const { return ops_.size(); }
    bool empty() const { return ops_.empty(); }
    void clear();
    void swap(PendingList &other) {
        ops_.swap(other.ops_);
        names_.swap(other.names_);
    }
    // Keeps only the ops from first on (their names stay where they are).
    void dropBefore(size_t first);

  private:
    // A deque: no copy of every record as the list grows.
    std::deque<PendingOp> ops_;
    std::string names_;
};

} // namespace archcore
