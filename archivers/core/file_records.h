// What one extraction call did with each name it wrote: the files, links and
// waiting files it made, so that a later entry of the same stored name
// replaces only what this call wrote, an entry of another stored name that
// meets the same path (names that differ only in Unicode normalisation, or a
// ".." part dropped) never does, and a hard link names only a file of this call.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <unordered_map>

namespace archcore {

enum class FileState {
    Pending, // finished, waiting for commitPending()
    Written, // written by this call
    Matched, // was there before with the same content
    Link     // a symbolic link this call made (or found already made)
};

// Kept by the hash of the name: 24 bytes an entry however long the names
// are. The inode makes a record exact where it decides anything on disk (a
// hash collision then only looks like a name this call never wrote).
struct FileRecord {
    FileState state = FileState::Pending;
    uint64_t inode = 0;  // of the file or link written or found (0 while pending)
    uint64_t stored = 0; // storedNameKey() of the entry that wrote it
};

// The key of an entry's name as the archive stores it (its raw bytes).
inline uint64_t storedNameKey(const std::string &rawName) {
    return std::hash<std::string>()(rawName);
}

class FileRecords {
  public:
    // On a volume that folds letter case, names that differ only in the case
    // of A-Z are one file, and so one record. Set before the first record.
    void foldCase(bool folds) { foldCase_ = folds; }

    FileRecord *find(const std::string &rel) {
        auto it = map_.find(key(rel));
        return it == map_.end() ? nullptr : &it->second;
    }
    const FileRecord *find(const std::string &rel) const {
        auto it = map_.find(key(rel));
        return it == map_.end() ? nullptr : &it->second;
    }
    void set(const std::string &rel, FileState state, uint64_t inode, uint64_t stored) {
        map_[key(rel)] = FileRecord{state, inode, stored};
    }
    void erase(const std::string &rel) { map_.erase(key(rel)); }

    // Whether this call wrote (or is writing) rel, rather than found it there.
    bool own(const std::string &rel) const {
        const FileRecord *r = find(rel);
        return r && r->state != FileState::Matched;
    }

    // Whether this call wrote (or is writing) rel for an entry of another
    // stored name: what stands there must not be replaced.
    bool ownByAnother(const std::string &rel, uint64_t stored) const {
        const FileRecord *r = find(rel);
        return r && r->state != FileState::Matched && r->stored != stored;
    }

    // Whether leaf in dirFd is what this call wrote under rel, for an entry
    // of the same stored name.
    bool ownOnDisk(int dirFd, const std::string &leaf, const std::string &rel, uint64_t stored) const;

    // The key of rel's record: names that are one file here share it.
    uint64_t key(const std::string &rel) const;

  private:
    bool foldCase_ = false;
    std::unordered_map<uint64_t, FileRecord> map_;
};

} // namespace archcore
