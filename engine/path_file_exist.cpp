// File_Exist: the path can be opened for reading as a file.
#include "engine/names/file_names.h"
#include "engine/path_rules.h"

#include <QFile>
#include <QFileInfo>

#ifndef Q_OS_WIN
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace pelimoor {

bool File_Exist(const QString &path) {
    if (path.isEmpty() || path.contains(QChar(0)))
        return false; // a NUL would open a shorter path
#ifdef Q_OS_WIN
    if (QFileInfo(path).isDir())
        return false;
    QFile file(path);
    return file.open(QIODevice::ReadOnly);
#else
    // Non-blocking, so that a FIFO cannot hang the caller; a folder opens on
    // POSIX but is not a file.
    const int fd = ::open(Path_Encode(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return false;
    struct stat info {};
    const bool isFile = fstat(fd, &info) == 0 && !S_ISDIR(info.st_mode);
    ::close(fd);
    return isFile;
#endif
}

} // namespace pelimoor
