/*
 * Supplies bytes from memory or from a regular file through one read and seek interface. A read of
 * 0 bytes means the end or an error, and failed() tells which once a file read has gone wrong. A
 * file that could not be opened reads as empty, so isOpen() has to be asked first.
 */
#include "archivers/ish/ish_text_source.h"

#include <algorithm>
#include <cstring>
#include <sys/stat.h>
#if !defined(_WIN32)
#include <fcntl.h>
#include <unistd.h>
#endif

namespace ish {

size_t MemorySource::read(uint8_t *buffer, size_t size) {
    // Cannot wrap, because seek refuses offsets past size_ and pos_ advances only by n.
    const size_t n = std::min(size, size_ - pos_);
    if (n > 0)
        std::memcpy(buffer, data_ + pos_, n);
    pos_ += n;
    return n;
}

bool MemorySource::seek(uint64_t offset) {
    if (offset > size_)
        return false;
    pos_ = static_cast<size_t>(offset);
    return true;
}

FileSource::FileSource(const std::string &path) {
    // Only regular files: a FIFO or a device would block or never end.
#if defined(_WIN32)
    file_ = std::fopen(path.c_str(), "rb");
    if (!file_)
        return;
    struct _stat64 info {};
    const bool regular = _fstat64(_fileno(file_), &info) == 0 && (info.st_mode & _S_IFMT) == _S_IFREG;
    if (!regular) {
        std::fclose(file_);
        file_ = nullptr;
    }
#else
    // Opened without blocking, so that a FIFO is refused instead of waited on.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0)
        return;
    struct stat info {};
    // Asks about the open descriptor rather than the path, so the answer holds for the very file
    // that will be read.
    if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        ::close(fd);
        return;
    }
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    file_ = ::fdopen(fd, "rb");
    // On success the stream owns fd and fclose closes it; on failure it must be closed here.
    if (!file_)
        ::close(fd);
#endif
}

FileSource::~FileSource() {
    if (file_)
        std::fclose(file_);
}

size_t FileSource::read(uint8_t *buffer, size_t size) {
    if (!file_)
        return 0;
    const size_t n = std::fread(buffer, 1, size, file_);
    // fread also comes up short at the end of the file, so ferror decides.
    if (n < size && std::ferror(file_))
        failed_ = true;
    return n;
}

bool FileSource::seek(uint64_t offset) {
    if (!file_)
        return false;
#if defined(_WIN32)
    return _fseeki64(file_, static_cast<__int64>(offset), SEEK_SET) == 0;
#else
    return fseeko(file_, static_cast<off_t>(offset), SEEK_SET) == 0;
#endif
}

} // namespace ish
