/*
 * Serves reads at an absolute offset from a block of memory or from a regular file. The byte count
 * returned is the only signal: a short count means the end of the data or a failed read. A file
 * source holds one descriptor, replaced by open and closed on destruction, and without one its
 * reads return 0.
 */
#include "archivers/arj/byte_source.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace arj {

size_t MemorySource::readAt(uint64_t offset, uint8_t *buffer, size_t n) {
    if (offset >= size_)
        return 0;
    // Comparing against the remainder avoids offset + n, which could wrap. With size 10, offset 8
    // and n 5, two bytes are copied.
    const size_t count = static_cast<size_t>(std::min<uint64_t>(n, size_ - offset));
    std::memcpy(buffer, data_ + offset, count);
    return count;
}

FileSource::~FileSource() {
    if (fd_ >= 0)
        ::close(fd_);
}

bool FileSource::open(const std::string &path) {
    if (fd_ >= 0) {
        ::close(fd_);
        fd_ = -1;
    }
    // Without blocking: a FIFO or a device would wait for a writer forever.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0)
        return false;
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return false;
    }
    fd_ = fd;
    size_ = static_cast<uint64_t>(st.st_size);
    return true;
}

size_t FileSource::readAt(uint64_t offset, uint8_t *buffer, size_t n) {
    size_t done = 0;
    while (done < n && fd_ >= 0) {
        // pread may deliver less than asked, so the loop asks again for the rest; an interrupted
        // call is repeated, while 0 or another error ends it with what has arrived.
        const ssize_t got = ::pread(fd_, buffer + done, n - done, static_cast<off_t>(offset + done));
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            break;
        done += static_cast<size_t>(got);
    }
    return done;
}

} // namespace arj
