// What one extraction call did with each name it wrote: the files, links and
// waiting files it made, so that a later entry of the same stored name
// replaces only what this call wrote, an entry of another stored name that
// meets the same path (names that differ only in Unicode normalisation, or a
// ".." part dropped) never does, and a hard link names only a file of this call.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace archcore {

enum class FileState {
    Pending, // finished, waiting for commitPending()
    Written, // written by this call
    Matched, // was there before with the same content
    Link     // a symbolic link this call made (or found already made)
};

// Kept by the hash of the name, however long the names are. The inode makes
// a record exact where it decides anything on disk (a hash collision then
// only looks like a name this call never wrote).
struct FileRecord {
    FileState state = FileState::Pending;
    uint64_t inode = 0;  // of the file or link written or found (0 while pending)
    uint64_t stored = 0; // storedNameKey() of the entry that wrote it
};

// The key of an entry's name as the archive stores it (its raw bytes): 62
// bits, so that a record keeps its state beside it in one word.
inline uint64_t storedNameKey(const std::string &rawName) {
    return std::hash<std::string>()(rawName) >> 2;
}

class FileRecords {
  public:
    FileRecords() = default;
    FileRecords(const FileRecords &) = delete;
    FileRecords &operator=(const FileRecords &) = delete;

    // On a volume that folds letter case, names that differ only in the case
    // of A-Z are one file, and so one record. Set before the first record.
    void foldCase(bool folds) { foldCase_ = folds; }

    std::optional<FileRecord> find(const std::string &rel) const;
    void set(const std::string &rel, FileState state, uint64_t inode, uint64_t stored);
    void erase(const std::string &rel);

    // Whether this call wrote (or is writing) rel, rather than found it there.
    bool own(const std::string &rel) const {
        const std::optional<FileRecord> r = find(rel);
        return r && r->state != FileState::Matched;
    }

    // Whether this call wrote (or is writing) rel for an entry of another
    // stored name: what stands there must not be replaced.
    bool ownByAnother(const std::string &rel, uint64_t stored) const {
        const std::optional<FileRecord> r = find(rel);
        return r && r->state != FileState::Matched && r->stored != stored;
    }

    // Whether leaf in dirFd is what this call wrote under rel, for an entry
    // of the same stored name.
    bool ownOnDisk(int dirFd, const std::string &leaf, const std::string &rel, uint64_t stored) const;

    // The key of rel's record: names that are one file here share it.
    uint64_t key(std::string_view rel) const;

    size_t size() const { return count_; }

  private:
    // 24 bytes a name: the records lie in chunks that never move (no copy
    // of them all as they grow), found through a table of 4-byte indexes.
    struct Slot {
        uint64_t key;
        uint64_t inode;
        uint64_t storedAndState; // storedNameKey << 2 | FileState
    };
    static constexpr size_t kChunk = 2048;
    static constexpr uint32_t kEmpty = 0;

    Slot &at(uint32_t index) { return chunks_[index / kChunk][index % kChunk]; }
    const Slot &at(uint32_t index) const { return chunks_[index / kChunk][index % kChunk]; }
    // The table position holding key, or the empty one where it would go.
    size_t position(uint64_t key) const;
    void grow();

    bool foldCase_ = false;
    uint32_t count_ = 0;
    std::vector<std::unique_ptr<Slot[]>> chunks_;
    std::vector<uint32_t> table_; // record index + 1, or kEmpty; size a power of two
};

} // namespace archcore
