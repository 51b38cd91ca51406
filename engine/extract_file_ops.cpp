// File-system steps of one extraction, with the failures that matter told apart.
#include "engine/extract_file_ops.h"

#include "archivers/include/file_commit.h"
#include "engine/names/file_names.h"

#include <QFile>
#include <filesystem>
#include <system_error>

#if defined(Q_OS_UNIX)
#include "archivers/include/destination_folder.h"

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <random>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace pelimoor {

namespace fs = std::filesystem;

namespace {

fs::path toFsPath(const QString &path) {
#if defined(Q_OS_WIN)
    return fs::path(path.toStdWString());
#else
    return fs::path(Path_Encode(path).toStdString());
#endif
}

// Groups the errors that mean missing rights or a read-only file system; deleteFile() reports them
// as AccessDenied.
bool refused(const std::error_code &ec) {
    return ec == std::errc::permission_denied || ec == std::errc::operation_not_permitted ||
           ec == std::errc::read_only_file_system;
}

#if defined(Q_OS_UNIX)
// Device and inode identify the file, while size and write time can reveal that the same file was
// rewritten in place.
FileIdentity identityOf(const struct stat &st) {
    FileIdentity id;
    id.device = static_cast<uint64_t>(st.st_dev);
    id.inode = static_cast<uint64_t>(st.st_ino);
    id.size = static_cast<uint64_t>(st.st_size);
    id.mtimeSeconds = static_cast<int64_t>(st.st_mtim.tv_sec);
    id.mtimeNanoseconds = static_cast<int64_t>(st.st_mtim.tv_nsec);
    return id;
}

class Fd {
  public:
    explicit Fd(int fd = -1) : fd_(fd) {}
    ~Fd() {
        if (fd_ >= 0)
            ::close(fd_);
    }
    Fd(const Fd &) = delete;
    Fd &operator=(const Fd &) = delete;
    int get() const { return fd_; }
    int release() {
        const int fd = fd_;
        fd_ = -1;
        return fd;
    }
    void reset(int fd) {
        if (fd_ >= 0)
            ::close(fd_);
        fd_ = fd;
    }

  private:
    int fd_;
};

#endif

} // namespace

bool makeTargetFolder(const QString &path) {
    std::error_code ec;
    const bool created = fs::create_directory(toFsPath(path), ec);
    if (!ec)
        return created; // false: the folder was already there
    return !(ec == std::errc::file_exists || refused(ec));
}

void removeFolderIfEmpty(const QString &path) {
    std::error_code ec;
    const fs::path folder = toFsPath(path);
    // symlink_status() does not follow links, so a link to a folder is left alone. If a file
    // appears after the test, remove() fails on the folder that is no longer empty.
    if (fs::is_directory(fs::symlink_status(folder, ec)) && fs::is_empty(folder, ec) && !ec)
        fs::remove(folder, ec);
}

std::optional<FileIdentity> fileIdentity(const QString &path) {
#if defined(Q_OS_UNIX)
    struct stat st;
    if (::stat(Path_Encode(path).constData(), &st) != 0 || !S_ISREG(st.st_mode))
        return std::nullopt;
    return identityOf(st);
#else
    std::error_code ec;
    const fs::path file = toFsPath(path);
    FileIdentity id;
    id.size = fs::file_size(file, ec);
    if (ec)
        return std::nullopt;
    id.mtimeSeconds = fs::last_write_time(file, ec).time_since_epoch().count();
    return id;
#endif
}

CopyOutcome copyFileKeepingExisting(const QString &from, const QString &to,
                                    const std::optional<FileIdentity> &expected) {
#if defined(Q_OS_UNIX)
    const QByteArray target = Path_Encode(to);
    const qsizetype slash = target.lastIndexOf('/');
    const QByteArray folder = slash < 0 ? QByteArray(".") : slash == 0 ? QByteArray("/") : target.left(slash);
    const QByteArray leaf = slash < 0 ? target : target.mid(slash + 1);
    if (leaf.isEmpty())
        return CopyOutcome::Failed;

    Fd source(::open(Path_Encode(from).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
    struct stat st;
    if (source.get() < 0 || ::fstat(source.get(), &st) != 0 || !S_ISREG(st.st_mode))
        return CopyOutcome::Failed;
    if (expected && identityOf(st) != *expected)
        return CopyOutcome::Failed;
    // The folder by the libraries' rule for a destination: a link on the way
    // that another user planted (a folder swapped in a shared folder) is not
    // followed, and everything below is done relative to the opened folder.
    int error = 0;
    bool refusedLink = false, made = false;
    Fd dir(archcore::openFolderPath(folder.toStdString(), &error, &refusedLink, &made, false));
    if (dir.get() < 0)
        return CopyOutcome::Failed;
    struct stat existing;
    if (::fstatat(dir.get(), leaf.constData(), &existing, AT_SYMLINK_NOFOLLOW) == 0)
        return CopyOutcome::TargetExists;

    // The copy has no name while it is written (or a hidden temporary one
    // where the file system cannot do that), so that nothing incomplete ever
    // stands under the archive's name. Which way works in this folder is
    // probed first, so that no call fails for the copy itself.
    const mode_t mode = st.st_mode & 0666;
    thread_local std::mt19937 tags{std::random_device{}()};
    auto tempName = [](unsigned tag, int n) {
        char text[40];
        std::snprintf(text, sizeof text, ".pmc%08x.%d.tmp", tag, n);
        return std::string(text);
    };
    const unsigned tag = static_cast<unsigned>(tags());
    const archcore::CommitMethod method =
        archcore::probeFolderCommit(dir.get(), tempName(tag, 1), tempName(tag, 2), &error).method;
    if (error != 0)
        return CopyOutcome::Failed;
    std::string temp;
    Fd out;
    if (method == archcore::CommitMethod::UnnamedLink) {
        out.reset(::openat(dir.get(), ".", O_TMPFILE | O_WRONLY | O_CLOEXEC, mode));
    } else {
        temp = tempName(tag, 3);
        out.reset(
            ::openat(dir.get(), temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode));
    }
    if (out.get() < 0)
        return CopyOutcome::Failed;
    auto fail = [&] {
        if (!temp.empty())
            ::unlinkat(dir.get(), temp.c_str(), 0);
        return CopyOutcome::Failed;
    };
    const uint64_t size = static_cast<uint64_t>(st.st_size);
    struct stat written;
    // Flushed before it is named: a move deletes the archive next.
    if (!archcore::copyFileData(source.get(), out.get(), size, &error) || ::fstat(out.get(), &written) != 0 ||
        static_cast<uint64_t>(written.st_size) != size || ::fsync(out.get()) != 0)
        return fail();
    const struct timespec times[2] = {st.st_atim, st.st_mtim};
    ::futimens(out.get(), times);
    int rc;
    if (temp.empty()) {
        rc = archcore::linkOpenFile(out.get(), dir.get(), leaf.constData()) == 0 ? 0 : errno;
    } else {
        if (::close(out.release()) != 0)
            return fail();
        rc = archcore::commitNoReplace(method, dir.get(), temp.c_str(), leaf.constData());
        if (rc != 0)
            ::unlinkat(dir.get(), temp.c_str(), 0);
    }
    if (rc != 0)
        return rc == EEXIST ? CopyOutcome::TargetExists : CopyOutcome::Failed;
    return CopyOutcome::Copied;
#else
    std::error_code ec;
    const fs::path source = toFsPath(from);
    const fs::path target = toFsPath(to);
    if (fs::exists(fs::symlink_status(target, ec)))
        return CopyOutcome::TargetExists;
    if (expected && fileIdentity(from) != expected)
        return CopyOutcome::Failed;
    fs::path temp = target;
    temp += ".pmc.tmp";
    if (!fs::copy_file(source, temp, fs::copy_options::none, ec) || ec ||
        fs::file_size(temp, ec) != fs::file_size(source, ec)) {
        fs::remove(temp, ec);
        return CopyOutcome::Failed;
    }
    const fs::file_time_type time = fs::last_write_time(source, ec);
    if (!ec)
        fs::last_write_time(temp, time, ec);
    if (fs::exists(fs::symlink_status(target, ec))) {
        fs::remove(temp, ec);
        return CopyOutcome::TargetExists;
    }
    fs::rename(temp, target, ec);
    if (ec) {
        fs::remove(temp, ec);
        return CopyOutcome::Failed;
    }
    return CopyOutcome::Copied;
#endif
}

DeleteOutcome deleteFile(const QString &path, const std::optional<FileIdentity> &expected) {
    std::error_code ec;
    const fs::path file = toFsPath(path);
    const fs::file_status status = fs::symlink_status(file, ec);
    if (ec || !fs::exists(status) || fs::is_directory(status))
        return DeleteOutcome::Failed;
    // A file that can no longer be read has no identity, which also differs from expected and
    // gives Replaced.
    if (expected && fileIdentity(path) != expected)
        return DeleteOutcome::Replaced;
    if (fs::remove(file, ec) && !ec)
        return DeleteOutcome::Deleted;
    // remove() returning false without an error means that the file was already gone, which ends
    // as Failed.
    return refused(ec) ? DeleteOutcome::AccessDenied : DeleteOutcome::Failed;
}

} // namespace pelimoor
