/*
 * Turns a relative folder path into an open handle by walking it with openat() one component at a
 * time, so that a symbolic link on the way stops the walk instead of being followed. The handles
 * opened go into one map, where later walks find their deepest open ancestor. When that map is
 * full, or the process runs out of handles, it is emptied, after the hook has let users of those
 * handles go. A failed walk leaves its cause in the result, which reportFolder() turns into a
 * skipped or failed entry.
 */
#include "archivers/core/folder_cache.h"

#include "archivers/core/extract_session.h"
#include "archivers/core/file_io.h"
#include "archivers/include/archiver_api.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace archcore {
namespace {

// Folder handles kept open: an eighth of the process's file handles, between
// 4 and 256, so that the files being written always find handles.
size_t maxCachedFolders() {
    static const size_t limit = shareOfHandles(8, 4, 256);
    return limit;
}

} // namespace

bool outOfHandles(int error) {
    return error == EMFILE || error == ENFILE;
}

// The hook can still run from here while folders are open, so whatever it uses must outlive the
// cache.
FolderCache::~FolderCache() {
    closeAll();
    if (root_ >= 0)
        ::close(root_);
}

void FolderCache::closeAll() {
    if (beforeClose_ && !open_.empty())
        beforeClose_();
    for (auto &item : open_)
        ::close(item.second);
    open_.clear();
}

// With three folders open and keep among them, two are closed and the answer is true; with keep
// alone open there is nothing to gain and it is false. An empty keep spares none, as the
// destination is not in the map.
bool FolderCache::giveBack(const std::string &keep) {
    if (open_.size() <= open_.count(keep))
        return false;
    if (beforeClose_)
        beforeClose_();
    for (auto it = open_.begin(); it != open_.end();) {
        if (it->first == keep) {
            ++it;
            continue;
        }
        ::close(it->second);
        it = open_.erase(it);
    }
    return true;
}

OpenFolder FolderCache::open(const std::string &rel, bool create) {
    OpenFolder result = walk(rel, create);
    if (result.fd < 0 && outOfHandles(result.error) && !open_.empty()) {
        // Handles ran short: the cached ones are given back, and the walk
        // starts again from the destination.
        closeAll();
        result = walk(rel, create);
    }
    return result;
}

OpenFolder FolderCache::walk(const std::string &rel, bool create) {
    OpenFolder result;
    if (rel.empty()) {
        result.fd = root_;
        return result;
    }
    if (auto it = open_.find(rel); it != open_.end()) {
        result.fd = it->second;
        return result;
    }
    int fd = root_;
    size_t start = 0;
    // For "a/b/c" this looks up "a/b", then "a". With "a/b" open, start becomes 4 and only "c" is
    // left to open.
    for (size_t slash = rel.rfind('/'); slash != std::string::npos && slash > 0;
         slash = rel.rfind('/', slash - 1)) {
        if (auto it = open_.find(rel.substr(0, slash)); it != open_.end()) {
            fd = it->second;
            start = slash + 1;
            break;
        }
    }
    while (start <= rel.size()) {
        size_t end = rel.find('/', start);
        if (end == std::string::npos)
            end = rel.size();
        const std::string leaf = rel.substr(start, end - start);
        int child = -1;
        for (int attempt = 0; attempt < 2 && child < 0; ++attempt) {
            child = ::openat(fd, leaf.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
            if (child >= 0)
                break;
            // Saved at once, because mkdirat() and fstatat() below overwrite errno.
            const int error = errno;
            if (outOfHandles(error)) {
                result.error = error;
                return result;
            }
            if (error == ENOENT && create && attempt == 0) {
                if (::mkdirat(fd, leaf.c_str(), 0777) == 0) {
                    // Recorded only when mkdirat() itself succeeded: a folder that turned up in
                    // between (EEXIST) may already hold files.
                    made_.insert(rel.substr(0, end));
                    continue;
                }
                if (errno == EEXIST)
                    continue;
                result.error = errno;
                return result;
            }
            // The errno of the open does not reliably tell a link from a plain file, so the type
            // is looked up without following the link.
            struct stat st;
            if (::fstatat(fd, leaf.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0) {
                if (S_ISLNK(st.st_mode)) {
                    result.throughLink = true;
                    // The inode must match too: a link that has since taken the place of the
                    // recorded one does not count as this call's.
                    const std::optional<FileRecord> known = records_.find(rel.substr(0, end));
                    result.ownLink = known && known->state == FileState::Link &&
                                     known->inode == static_cast<uint64_t>(st.st_ino);
                } else if (!S_ISDIR(st.st_mode)) {
                    result.notFolder = true;
                } else {
                    result.error = error;
                }
            } else {
                result.error = error;
            }
            return result;
        }
        if (child < 0) {
            result.error = ENOENT;
            return result;
        }
        // The parent's handle is no longer needed here; it stays cached.
        if (open_.size() >= maxCachedFolders())
            closeAll(); // a handle an earlier lookup gave is gone too (see open())
        // Stored only after the closing above, so closeAll() cannot take the handle the walk goes
        // on with.
        open_.emplace(rel.substr(0, end), child);
        fd = child;
        start = end + 1;
    }
    result.fd = fd;
    return result;
}

// The flags are tested before error, which walk() leaves at 0 when a link or a file is in the way.
void reportFolder(Outcome &outcome, const OpenFolder &folder, const std::string &display) {
    if (folder.throughLink && folder.ownLink)
        outcome.skipped(display, "it would be written through a symbolic link of the archive");
    else if (folder.throughLink)
        // A link that was in the destination before: not the archive's
        // doing, so the content is not written and the call fails.
        outcome.failed(ARC_ERROR_FILE_EXISTS, display,
                       "a symbolic link in the destination is in the way of its folder");
    else if (folder.notFolder)
        outcome.failed(ARC_ERROR_FILE_EXISTS, display, "a file of that name is in the way of its folder");
    else
        outcome.failed(codeForErrno(folder.error), display,
                       "cannot make its folder: " + errnoText(folder.error));
}

} // namespace archcore
