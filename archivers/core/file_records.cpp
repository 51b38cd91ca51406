/*
 * Keeps a state, inode and stored number per path in a hash table with linear probing. The table
 * holds record numbers plus one, while the records sit densely in chunks, so growing rebuilds the
 * table without moving a record. Paths are not kept; the 64-bit hash stands for them.
 */
#include "archivers/core/file_records.h"

#include <fcntl.h>
#include <sys/stat.h>

namespace archcore {

uint64_t FileRecords::key(std::string_view rel) const {
    if (!foldCase_)
        return std::hash<std::string_view>()(rel);
    std::string folded(rel);
    for (char &c : folded)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return std::hash<std::string>()(folded);
}

size_t FileRecords::position(uint64_t k) const {
    const size_t mask = table_.size() - 1;
    // Ends because the table keeps empty cells. Callers must rule out a table of size 0, whose
    // mask would be all ones.
    for (size_t i = static_cast<size_t>(k) & mask;; i = (i + 1) & mask)
        if (table_[i] == kEmpty || at(table_[i] - 1).key == k)
            return i;
}

void FileRecords::grow() {
    // A table at most three quarters full keeps the probes short.
    std::vector<uint32_t> bigger(table_.empty() ? 64 : table_.size() * 2, kEmpty);
    table_.swap(bigger);
    for (uint32_t index = 0; index < count_; ++index)
        table_[position(at(index).key)] = index + 1;
}

std::optional<FileRecord> FileRecords::find(const std::string &rel) const {
    if (count_ == 0)
        return std::nullopt;
    const uint32_t index = table_[position(key(rel))];
    if (index == kEmpty)
        return std::nullopt;
    const Slot &s = at(index - 1);
    return FileRecord{static_cast<FileState>(s.storedAndState & 3), s.inode, s.storedAndState >> 2};
}

void FileRecords::set(const std::string &rel, FileState state, uint64_t inode, uint64_t stored) {
    const uint64_t k = key(rel);
    // The state takes the low two bits: stored 5 with state 2 packs to 22, which find() splits
    // into 22 & 3 = 2 and 22 >> 2 = 5.
    const uint64_t storedAndState = stored << 2 | static_cast<uint64_t>(state);
    if (!table_.empty()) {
        const uint32_t index = table_[position(k)];
        if (index != kEmpty) {
            Slot &s = at(index - 1);
            s.inode = inode;
            s.storedAndState = storedAndState;
            return;
        }
    }
    // The first record makes a table of 64 cells; the 49th gives 196 > 192 and doubles it. Growing
    // moves cells, so the position is looked up afterwards.
    if ((static_cast<size_t>(count_) + 1) * 4 > table_.size() * 3)
        grow();
    // After erasures the chunk may already exist and is reused.
    if (count_ % kChunk == 0 && count_ / kChunk == chunks_.size())
        chunks_.emplace_back(new Slot[kChunk]);
    at(count_) = Slot{k, inode, storedAndState};
    table_[position(k)] = ++count_;
}

void FileRecords::erase(const std::string &rel) {
    if (count_ == 0)
        return;
    size_t hole = position(key(rel));
    const uint32_t index = table_[hole];
    if (index == kEmpty)
        return;
    // The last record takes the erased one's place in the chunks.
    const uint32_t last = count_ - 1;
    if (index - 1 != last) {
        const size_t moved = position(at(last).key); // found while every key is there once
        at(index - 1) = at(last);
        table_[moved] = index;
    }
    --count_;
    // Backward-shift deletion: the records after the hole that could sit in
    // it move up, so that no probe stops early at the hole.
    const size_t mask = table_.size() - 1;
    for (size_t i = (hole + 1) & mask; table_[i] != kEmpty; i = (i + 1) & mask) {
        const size_t home = static_cast<size_t>(at(table_[i] - 1).key) & mask;
        // A record moves only if the hole lies between its home and its cell. With the hole at 5
        // and i at 6, home 5 gives 1 >= 1 and moves; home 6 gives 0 >= 1 and stays. Masking keeps
        // this right across the table's end.
        if (((i - home) & mask) >= ((i - hole) & mask)) {
            table_[hole] = table_[i];
            hole = i;
        }
    }
    table_[hole] = kEmpty;
}

bool FileRecords::ownOnDisk(int dirFd, const std::string &leaf, const std::string &rel,
                            uint64_t stored) const {
    const std::optional<FileRecord> r = find(rel);
    struct stat st;
    return r && r->state != FileState::Matched && r->state != FileState::Pending && r->stored == stored &&
           ::fstatat(dirFd, leaf.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 &&
           static_cast<uint64_t>(st.st_ino) == r->inode;
}

} // namespace archcore
