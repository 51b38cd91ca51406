// Giving a finished file its name without ever replacing one, on every POSIX
// volume. Volumes differ in what they allow: FAT and exFAT through FUSE, NTFS
// through ntfs-3g, NFS, SMB and older overlayfs refuse O_TMPFILE, linkat() or
// the rename flag. The way that works is found once per folder with a probe
// file, so that no system call fails for each file written there.
#pragma once

#include <cstdint>
#include <string>

namespace archcore {

// The ways to name a finished file, in the order they are tried.
enum class CommitMethod : uint8_t {
    UnnamedLink,     // written unnamed (O_TMPFILE), then linkat(): never visible unfinished
    RenameNoReplace, // a temporary name, then renameat2(RENAME_NOREPLACE)
    LinkUnlink,      // a temporary name, then link() (fails on a taken name) and unlink()
    // A temporary name, a check that the name is free, then rename(). A file
    // that another program makes under that name between the check and the
    // rename is replaced: the only way left on volumes without hard links or
    // the rename flag, and a window of two system calls.
    CheckRename
};

struct FolderCommit {
    CommitMethod method = CommitMethod::CheckRename;
    bool foldsCase = false; // two names that differ only in letter case are one file here
};

// Finds the first method that works in dirFd, making and removing probe files
// under the two temporary names given (neither may exist); the common local
// file systems are known without a probe. When not even a named file can be
// made there, *error is set (and CheckRename returned).
FolderCommit probeFolderCommit(int dirFd, const std::string &probe, const std::string &probe2, int *error);

// Gives the file under tempName in dirFd the name leaf, never replacing a
// file: method and, where it turns out not to work after all, the later ones.
// 0, or the errno (EEXIST: the name is taken and the temporary stays).
int commitNoReplace(CommitMethod method, int dirFd, const char *tempName, const char *leaf);

// Gives the unnamed file open as fd the name name in dirFd (linkat, never
// replacing). -1 with errno set.
int linkOpenFile(int fd, int dirFd, const char *name);

// Copies size bytes from the current offset of from to to (in the kernel
// where it can). False when from ends early or a call fails, with *error
// set (0 for a short source).
bool copyFileData(int from, int to, uint64_t size, int *error);

// Whether an errno of a naming call says the volume does not do that call at
// all (rather than that this name or this file cannot be named).
bool callNotSupported(int error);

} // namespace archcore
