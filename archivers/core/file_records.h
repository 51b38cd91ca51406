// What one extraction call did with each name it wrote: the files, links and
// waiting files it made, so that a later entry of the same name replaces only
// what this call wrote, and a hard link names only a file of this call.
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
    uint64_t inode = 0; // of the file or link written or found (0 while pending)
};

class FileRecords {
  public:
    FileRecord *find(const std::string &rel) {
        auto it = map_.find(std::hash<std::string>()(rel));
        return it == map_.end() ? nullptr : &it->second;
    }
    const FileRecord *find(const std::string &rel) const {
        auto it = map_.find(std::hash<std::string>()(rel));
        return it == map_.end() ? nullptr : &it->second;
    }
    void set(const std::string &rel, FileState state, uint64_t inode = 0) {
        map_[std::hash<std::string>()(rel)] = FileRecord{state, inode};
    }
    void erase(const std::string &rel) { map_.erase(std::hash<std::string>()(rel)); }

    // Whether this call wrote (or is writing) rel, rather than found it there.
    bool own(const std::string &rel) const {
        const FileRecord *r = find(rel);
        return r && r->state != FileState::Matched;
    }

    // Whether leaf in dirFd is what this call wrote under rel.
    bool ownOnDisk(int dirFd, const std::string &leaf, const std::string &rel) const;

  private:
    std::unordered_map<uint64_t, FileRecord> map_;
};

} // namespace archcore
