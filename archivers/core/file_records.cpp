#include "archivers/core/file_records.h"

#include <fcntl.h>
#include <sys/stat.h>

namespace archcore {

uint64_t FileRecords::key(const std::string &rel) const {
    if (!foldCase_)
        return std::hash<std::string>()(rel);
    std::string folded = rel;
    for (char &c : folded)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return std::hash<std::string>()(folded);
}

bool FileRecords::ownOnDisk(int dirFd, const std::string &leaf, const std::string &rel,
                            uint64_t stored) const {
    const FileRecord *r = find(rel);
    struct stat st;
    return r && r->state != FileState::Matched && r->state != FileState::Pending && r->stored == stored &&
           ::fstatat(dirFd, leaf.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 &&
           static_cast<uint64_t>(st.st_ino) == r->inode;
}

} // namespace archcore
