// A FUSE passthrough of a folder that refuses one call, as NFS, SMB and
// older overlayfs do: refusing_fs MODE LOWER MOUNTPOINT [fuse options].
// MODE is one of
//   tmpfile  refuses O_TMPFILE only (FUSE never offers it here)
//   link     refuses hard links (linkat: EPERM)
//   rename   refuses the rename flags (renameat2 RENAME_NOREPLACE: EINVAL)
//   chmod    refuses changing modes and owners (fchmod, fchown: EPERM)
// It returns once the mount is ready and serves it in the background.
#define FUSE_USE_VERSION 31
#define _GNU_SOURCE

#include <dirent.h>
#include <errno.h>
#include <fcntl.h>
#include <fuse.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

// Descriptor of the lower folder, opened once in main and kept for the life of the process. The
// handlers resolve paths against it, so they do not depend on the working directory, which FUSE
// changes when it goes into the background.
static int lower = -1;
// Set before fuse_main and only read afterwards, so handlers on several threads need no lock.
static enum { kTmpfile, kLink, kRename, kChmod } mode;

// The path below the lower folder ("." for the root).
static const char *rel(const char *path) {
    // FUSE passes paths that start at the mount's root, and the *at calls would ignore the lower
    // descriptor for an absolute path. "/a/b" becomes "a/b", and "/" becomes ".".
    while (*path == '/')
        ++path;
    return *path ? path : ".";
}

// Turns the -1 of a system call into the negative errno that FUSE expects. No other call may come
// between the system call and this one, or errno may have changed.
static int result(int rc) {
    return rc < 0 ? -errno : 0;
}

static void *fs_init(struct fuse_conn_info *conn, struct fuse_config *cfg) {
    (void)conn;
    // Passes on the lower inode numbers, so two hard links to one file still show the same number.
    cfg->use_ino = 1;
    // Attributes straight from the lower folder, as a network volume gives them.
    cfg->attr_timeout = 0;
    // Names, found or missing, are not cached either, so a change made directly in the lower
    // folder shows at the next lookup.
    cfg->entry_timeout = 0;
    cfg->negative_timeout = 0;
    return NULL;
}

// An open file is asked through its descriptor, which still works after its name is gone. By path,
// a symbolic link is described itself, not its target.
static int fs_getattr(const char *path, struct stat *st, struct fuse_file_info *fi) {
    if (fi)
        return result(fstat((int)fi->fh, st));
    return result(fstatat(lower, rel(path), st, AT_SYMLINK_NOFOLLOW));
}

static int fs_readlink(const char *path, char *buf, size_t size) {
    // readlinkat writes no terminator, so one byte is held back for it: with a size of 10 at most
    // 9 bytes are read, and a longer target is cut.
    const ssize_t n = readlinkat(lower, rel(path), buf, size - 1);
    if (n < 0)
        return -errno;
    buf[n] = '\0';
    return 0;
}

// Passing offset 0 to fill hands over the whole listing in one call, which is why the incoming
// offset can be ignored.
static int fs_readdir(const char *path, void *buf, fuse_fill_dir_t fill, off_t offset, struct fuse_file_info *fi,
                      enum fuse_readdir_flags flags) {
    (void)offset;
    (void)fi;
    (void)flags;
    const int fd = openat(lower, rel(path), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return -errno;
    DIR *dir = fdopendir(fd);
    if (!dir) {
        close(fd);
        return -errno;
    }
    for (struct dirent *e; (e = readdir(dir)) != NULL;) {
        struct stat st;
        memset(&st, 0, sizeof st);
        st.st_ino = e->d_ino;
        // Only the inode and the file type are filled in; DTTOIF moves the type into the mode's
        // format bits, so DT_DIR (4) becomes 0040000.
        st.st_mode = (mode_t)DTTOIF(e->d_type);
        if (fill(buf, e->d_name, &st, 0, 0))
            break;
    }
    // Also closes fd, which the stream took over in fdopendir.
    closedir(dir);
    return 0;
}

static int fs_mkdir(const char *path, mode_t m) {
    return result(mkdirat(lower, rel(path), m));
}

static int fs_unlink(const char *path) {
    return result(unlinkat(lower, rel(path), 0));
}

static int fs_rmdir(const char *path) {
    return result(unlinkat(lower, rel(path), AT_REMOVEDIR));
}

static int fs_symlink(const char *target, const char *path) {
    return result(symlinkat(target, lower, rel(path)));
}

// In rename mode any flag is refused before the lower folder is touched, while a plain rename
// still works, so a caller can fall back to it.
static int fs_rename(const char *from, const char *to, unsigned int flags) {
    if (flags != 0 && mode == kRename)
        return -EINVAL;
    return result(renameat2(lower, rel(from), lower, rel(to), flags));
}

static int fs_link(const char *from, const char *to) {
    if (mode == kLink)
        return -EPERM;
    // With flags 0 a symbolic link is linked itself instead of being followed.
    return result(linkat(lower, rel(from), lower, rel(to), 0));
}

// The refusal comes before the open-file case, so a change through a descriptor fails just as one
// by path does.
static int fs_chmod(const char *path, mode_t m, struct fuse_file_info *fi) {
    if (mode == kChmod)
        return -EPERM;
    if (fi)
        return result(fchmod((int)fi->fh, m));
    return result(fchmodat(lower, rel(path), m, 0));
}

// Refused in the same mode as fs_chmod. By path, the owner of a symbolic link itself is changed.
static int fs_chown(const char *path, uid_t uid, gid_t gid, struct fuse_file_info *fi) {
    if (mode == kChmod)
        return -EPERM;
    if (fi)
        return result(fchown((int)fi->fh, uid, gid));
    return result(fchownat(lower, rel(path), uid, gid, AT_SYMLINK_NOFOLLOW));
}

static int fs_truncate(const char *path, off_t size, struct fuse_file_info *fi) {
    if (fi)
        return result(ftruncate((int)fi->fh, size));
    const int fd = openat(lower, rel(path), O_WRONLY | O_CLOEXEC);
    if (fd < 0)
        return -errno;
    // The error is taken before close(), which could overwrite errno.
    const int rc = result(ftruncate(fd, size));
    close(fd);
    return rc;
}

static int fs_utimens(const char *path, const struct timespec ts[2], struct fuse_file_info *fi) {
    if (fi)
        return result(futimens((int)fi->fh, ts));
    return result(utimensat(lower, rel(path), ts, AT_SYMLINK_NOFOLLOW));
}

// The caller's own flags go to the lower open. With O_NOFOLLOW a symbolic link as the last part of
// the path fails instead of opening a target that may lie outside the lower folder.
static int fs_create(const char *path, mode_t m, struct fuse_file_info *fi) {
    const int fd = openat(lower, rel(path), fi->flags | O_CLOEXEC | O_NOFOLLOW, m);
    if (fd < 0)
        return -errno;
    // The descriptor travels in fh to the later calls on this open file, and fs_release closes it.
    fi->fh = (uint64_t)fd;
    return 0;
}

static int fs_open(const char *path, struct fuse_file_info *fi) {
    const int fd = openat(lower, rel(path), fi->flags | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0)
        return -errno;
    fi->fh = (uint64_t)fd;
    return 0;
}

static int fs_read(const char *path, char *buf, size_t size, off_t offset, struct fuse_file_info *fi) {
    (void)path;
    // pread leaves the file position alone, so parallel reads on one descriptor do not disturb
    // each other. Fewer bytes than asked for, or 0, mark the end of the file.
    const ssize_t n = pread((int)fi->fh, buf, size, offset);
    return n < 0 ? -errno : (int)n;
}

static int fs_write(const char *path, const char *buf, size_t size, off_t offset, struct fuse_file_info *fi) {
    (void)path;
    const ssize_t n = pwrite((int)fi->fh, buf, size, offset);
    return n < 0 ? -errno : (int)n;
}

// Reports the volume that holds the lower folder, whatever path was asked for.
static int fs_statfs(const char *path, struct statvfs *st) {
    (void)path;
    return result(fstatvfs(lower, st));
}

// FUSE calls this once for each successful open or create, when the last use of that open file has
// ended, so the descriptor is closed exactly once.
static int fs_release(const char *path, struct fuse_file_info *fi) {
    (void)path;
    close((int)fi->fh);
    return 0;
}

static int fs_fsync(const char *path, int datasync, struct fuse_file_info *fi) {
    (void)path;
    return result(datasync ? fdatasync((int)fi->fh) : fsync((int)fi->fh));
}

// No handler tests for kTmpfile: that mode is the plain passthrough. Operations without an entry
// here are left to libfuse's own answer.
static const struct fuse_operations operations = {
    .getattr = fs_getattr,
    .readlink = fs_readlink,
    .mkdir = fs_mkdir,
    .unlink = fs_unlink,
    .rmdir = fs_rmdir,
    .symlink = fs_symlink,
    .rename = fs_rename,
    .link = fs_link,
    .chmod = fs_chmod,
    .chown = fs_chown,
    .truncate = fs_truncate,
    .open = fs_open,
    .read = fs_read,
    .write = fs_write,
    .statfs = fs_statfs,
    .release = fs_release,
    .fsync = fs_fsync,
    .readdir = fs_readdir,
    .init = fs_init,
    .create = fs_create,
    .utimens = fs_utimens,
};

int main(int argc, char *argv[]) {
    // The least is four: program, mode, lower folder and mount point.
    if (argc < 4) {
        fprintf(stderr, "usage: %s tmpfile|link|rename|chmod LOWER MOUNTPOINT [fuse options]\n", argv[0]);
        return 2;
    }
    if (strcmp(argv[1], "tmpfile") == 0)
        mode = kTmpfile;
    else if (strcmp(argv[1], "link") == 0)
        mode = kLink;
    else if (strcmp(argv[1], "rename") == 0)
        mode = kRename;
    else if (strcmp(argv[1], "chmod") == 0)
        mode = kChmod;
    else {
        fprintf(stderr, "%s: unknown mode %s\n", argv[0], argv[1]);
        return 2;
    }
    // Opened before fuse_main, while a relative path still refers to the directory the program was
    // started in.
    lower = open(argv[2], O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (lower < 0) {
        perror(argv[2]);
        return 1;
    }
    // fuse_main takes the program name, the mount point and the options.
    argv[2] = argv[0];
    // Mode and lower folder are dropped by starting two places on: "refusing_fs link low mnt -f"
    // (argc 5) is passed as "refusing_fs mnt -f" (argc 3).
    return fuse_main(argc - 2, argv + 2, &operations, NULL);
}
