/*
 * Puts a staged file or link under its final name, then settles the record kept for the path and
 * the outcome reported for the entry. finalize takes one of two ways: a rename that replaces what
 * is there, or a link or rename that refuses a taken name. Only the refusing way compares
 * contents, through sameAsExisting, and it must do so before the temp is dropped. Each way out of
 * finalize releases the staged file and reports a single outcome.
 */
#include "archivers/core/name_commit.h"

#include "archivers/core/file_io.h"
#include "archivers/include/archiver_api.h"
#include "archivers/include/file_commit.h"

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace archcore {

// Tests run from cheap to costly: type, link target, inode, size, then bytes. A failed stat, link
// read or open gives false, so finalize keeps the existing file and fails the entry.
bool NameCommit::sameAsExisting(int dirFd, const StagedFile &staged, const std::string &leaf) {
    struct stat a, b;
    // An unnamed staged file has no path to look up, so its descriptor is used.
    // AT_SYMLINK_NOFOLLOW makes a link count as itself, not as its target.
    const int statA = staged.unnamed() ? ::fstat(staged.fd, &a)
                                       : ::fstatat(dirFd, staged.tempName.c_str(), &a, AT_SYMLINK_NOFOLLOW);
    if (statA != 0 || ::fstatat(dirFd, leaf.c_str(), &b, AT_SYMLINK_NOFOLLOW) != 0)
        return false;
    if (S_ISLNK(a.st_mode) && S_ISLNK(b.st_mode)) {
        std::string ta, tb;
        return readLinkAt(dirFd, staged.tempName, &ta) && readLinkAt(dirFd, leaf, &tb) && ta == tb;
    }
    // A link paired with a file ends here as different. Pipes do too, which matters because
    // opening one read-only below could wait for a writer.
    if (!S_ISREG(a.st_mode) || !S_ISREG(b.st_mode))
        return false;
    if (a.st_dev == b.st_dev && a.st_ino == b.st_ino)
        return true;
    if (a.st_size != b.st_size)
        return false;
    // The duplicate can be closed below while staged.fd stays open for the caller.
    int fa = staged.fd >= 0 ? ::dup(staged.fd)
                            : ::openat(dirFd, staged.tempName.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    int fb = ::openat(dirFd, leaf.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    const bool same = fa >= 0 && fb >= 0 && sameFileContent(fa, fb);
    if (fa >= 0)
        ::close(fa);
    if (fb >= 0)
        ::close(fb);
    return same;
}

void NameCommit::finalize(int dirFd, StagedFile staged, const std::string &leaf, const std::string &rel,
                          const std::string &display, uint64_t stored, bool isSymlink) {
    // Another entry of the archive, stored under another name, was written to
    // this path: it stays, and its record with it.
    const bool another = files_.ownByAnother(rel, stored);
    // After a failure no record of this entry may claim the path; finalize's refusing way uses
    // this.
    auto forget = [&] {
        if (!another)
            files_.erase(rel);
    };
    auto dropTemp = [&] {
        if (!staged.unnamed())
            ::unlinkat(dirFd, staged.tempName.c_str(), 0);
        staging_.release(staged);
    };
    // The inode of what now stands under leaf, for the record.
    auto inodeOf = [&](const StagedFile &named) -> uint64_t {
        // The open descriptor is asked first; without one, leaf is looked up. 0 means that no
        // inode could be read.
        struct stat st;
        if (named.fd >= 0 && ::fstat(named.fd, &st) == 0)
            return static_cast<uint64_t>(st.st_ino);
        return ::fstatat(dirFd, leaf.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0
                   ? static_cast<uint64_t>(st.st_ino)
                   : 0;
    };
    auto done = [&](FileState state, bool extracted, uint64_t inode) {
        // If the other entry's file has gone from disk, the name is free, extracted is true and
        // the record passes to this entry.
        if (another && !extracted) {
            // The same content as the other entry's file: nothing is lost.
        } else if (isSymlink) {
            files_.set(rel, FileState::Link, inode, stored);
        } else if (!options_.namesOnce || options_.deferCommit) {
            // With namesOnce set and deferCommit not, a regular file is reported but not recorded;
            // links were recorded above in either case.
            files_.set(rel, state, inode, stored);
        }
        if (extracted)
            outcome_.extracted(display);
        else
            outcome_.alreadyThere(display);
    };
    // another outranks overwrite: with both true, replace is false and a taken name ends in the
    // EEXIST branch.
    const bool replace = !another && (options_.overwrite || files_.ownOnDisk(dirFd, leaf, rel, stored));
    if (replace) {
        struct stat st;
        if (::fstatat(dirFd, leaf.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISDIR(st.st_mode)) {
            dropTemp();
            // No need for forget here: replace implies that another is false.
            files_.erase(rel);
            outcome_.failed(ARC_ERROR_FILE_EXISTS, display, "a folder of that name is in the way");
            return;
        }
        if (staged.unnamed()) {
            // A replacing rename needs a name to rename from.
            const std::string tempName = staging_.nextTempName();
            if (linkOpenFile(staged.fd, dirFd, tempName.c_str()) != 0) {
                // Saved first, because the unlinkat in dropTemp may change errno.
                const int error = errno;
                dropTemp();
                files_.erase(rel);
                outcome_.failed(codeForErrno(error), display,
                                "cannot give the file its name: " + errnoText(error));
                return;
            }
            staging_.release(staged);
            staged.tempName = tempName;
        }
        // The rename is atomic: leaf names either the old file or the new one, with no moment in
        // between without a file.
        if (::renameat(dirFd, staged.tempName.c_str(), dirFd, leaf.c_str()) == 0) {
            staging_.release(staged);
            done(FileState::Written, true, inodeOf(StagedFile{}));
            return;
        }
        const int error = errno;
        dropTemp();
        files_.erase(rel);
        failNaming(error, display);
        return;
    }
    int rc, error;
    if (staged.unnamed()) {
        // linkat never replaces: a taken name gives EEXIST.
        rc = linkOpenFile(staged.fd, dirFd, leaf.c_str());
        error = rc == 0 ? 0 : errno;
    } else {
        // Volumes that can only rename (fusefat) may give the renamed file
        // the time of the rename: its own time is put back after it.
        struct stat before;
        // The times must be read before the rename, and before is filled only if this fstatat
        // succeeds, so keepTime guards its use below.
        const bool keepTime = staging_.namedMethod() == CommitMethod::CheckRename && !isSymlink &&
                              ::fstatat(dirFd, staged.tempName.c_str(), &before, AT_SYMLINK_NOFOLLOW) == 0;
        error = commitNoReplace(staging_.namedMethod(), dirFd, staged.tempName.c_str(), leaf.c_str());
        rc = error == 0 ? 0 : -1;
        if (rc == 0 && keepTime) {
            // utimensat expects access time first, then modification time. Its result is not
            // checked: the entry counts as written either way.
            const struct timespec ts[2] = {before.st_atim, before.st_mtim};
            ::utimensat(dirFd, leaf.c_str(), ts, AT_SYMLINK_NOFOLLOW);
        }
    }
    if (rc == 0) {
        // 0 is enough where done will store no record, which saves a stat. Otherwise the inode is
        // taken before release, while staged.fd can still be used.
        const uint64_t inode =
            (options_.namesOnce && !options_.deferCommit && !isSymlink) ? 0 : inodeOf(staged);
        staging_.release(staged);
        done(FileState::Written, true, inode);
        return;
    }
    if (error == EEXIST) {
        const bool same = sameAsExisting(dirFd, staged, leaf);
        dropTemp();
        if (same) {
            // What stands under leaf is the older file, so staged is not passed for the inode.
            done(FileState::Matched, false, inodeOf(StagedFile{}));
        } else {
            forget();
            outcome_.failed(ARC_ERROR_FILE_EXISTS, display,
                            another ? "another entry of the archive was written to this path and was kept"
                                    : "a different file of that name exists and was kept");
        }
        return;
    }
    dropTemp();
    forget();
    failNaming(error, display);
}

// Only reports: callers have already dropped the temp and erased the entry's own record. EILSEQ
// gives ARC_ERROR_NOT_HELD, for example, while ENOSPC goes through codeForErrno.
void NameCommit::failNaming(int error, const std::string &display) {
    // The volume refusing the name (fusefat: EPERM, others EINVAL or
    // EILSEQ) fails this entry alone.
    if (error == EPERM || error == EINVAL || error == EILSEQ)
        outcome_.failed(ARC_ERROR_NOT_HELD, display, "the volume refuses this name: " + errnoText(error));
    else
        outcome_.failed(codeForErrno(error), display, "cannot give the file its name: " + errnoText(error));
}

} // namespace archcore
