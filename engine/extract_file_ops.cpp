// File-system steps of one extraction, with the failures that matter told apart.
#include "engine/extract_file_ops.h"

#include <QFile>
#include <filesystem>
#include <system_error>

namespace pelimoor {

namespace fs = std::filesystem;

namespace {

fs::path toFsPath(const QString &path) {
#if defined(Q_OS_WIN)
    return fs::path(path.toStdWString());
#else
    return fs::path(QFile::encodeName(path).toStdString());
#endif
}

bool refused(const std::error_code &ec) {
    return ec == std::errc::permission_denied || ec == std::errc::operation_not_permitted ||
           ec == std::errc::read_only_file_system;
}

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
    if (fs::is_directory(fs::symlink_status(folder, ec)) && fs::is_empty(folder, ec) && !ec)
        fs::remove(folder, ec);
}

bool copyFileKeepingExisting(const QString &from, const QString &to) {
    std::error_code ec;
    const fs::path source = toFsPath(from);
    const fs::path target = toFsPath(to);
    if (!fs::copy_file(source, target, fs::copy_options::none, ec) || ec)
        return false;
    const fs::file_time_type time = fs::last_write_time(source, ec);
    if (!ec)
        fs::last_write_time(target, time, ec);
    return true;
}

DeleteOutcome deleteFile(const QString &path) {
    std::error_code ec;
    const fs::path file = toFsPath(path);
    const fs::file_status status = fs::symlink_status(file, ec);
    if (ec || fs::is_directory(status))
        return DeleteOutcome::Failed;
    if (fs::remove(file, ec) && !ec)
        return DeleteOutcome::Deleted;
    return refused(ec) ? DeleteOutcome::AccessDenied : DeleteOutcome::Failed;
}

} // namespace pelimoor
