#include "archivers/ish/ish_text_source.h"

#include <algorithm>
#include <cstring>
#include <sys/stat.h>

namespace ish {

size_t MemorySource::read(uint8_t *buffer, size_t size) {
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
    file_ = std::fopen(path.c_str(), "rb");
    if (!file_)
        return;
        // Only regular files: a FIFO or a device would block or never end.
#if defined(_WIN32)
    struct _stat64 info {};
    const bool regular = _fstat64(_fileno(file_), &info) == 0 && (info.st_mode & _S_IFMT) == _S_IFREG;
#else
    struct stat info {};
    const bool regular = fstat(fileno(file_), &info) == 0 && S_ISREG(info.st_mode);
#endif
    if (!regular) {
        std::fclose(file_);
        file_ = nullptr;
    }
}

FileSource::~FileSource() {
    if (file_)
        std::fclose(file_);
}

size_t FileSource::read(uint8_t *buffer, size_t size) {
    if (!file_)
        return 0;
    const size_t n = std::fread(buffer, 1, size, file_);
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
