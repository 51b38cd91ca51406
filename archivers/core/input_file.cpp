/*
 * Opens an archive as a regular file, reads it by absolute offset, and searches its start for a
 * header at an unknown place. Reads go through pread(), which leaves the handle's own file
 * position alone, so one reader does not disturb another. The search reads overlapping blocks and
 * lets a callback decide whether a match of the magic is a real header.
 */
#include "archivers/core/input_file.h"

#include "archivers/include/archiver_api.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace archcore {

InputFile::~InputFile() {
    if (fd_ >= 0)
        ::close(fd_);
}

int InputFile::open(const std::string &path) {
    // Without blocking: a FIFO or a device would wait for a writer forever.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0)
        return errno;
    struct stat st;
    if (::fstat(fd, &st) != 0) {
        const int error = errno;
        ::close(fd);
        return error;
    }
    if (!S_ISREG(st.st_mode)) {
        ::close(fd);
        return S_ISDIR(st.st_mode) ? EISDIR : EINVAL;
    }
    // Only the open had to be non-blocking; the flag is dropped before the handle is used for
    // reading.
    const int flags = ::fcntl(fd, F_GETFL);
    if (flags >= 0)
        ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
    fd_ = fd;
    size_ = static_cast<uint64_t>(st.st_size);
    path_ = path;
    return 0;
}

// A short count means the end of the file or a read error; the two look the same to the caller.
size_t InputFile::readAt(uint64_t offset, void *data, size_t n) const {
    size_t got = 0;
    auto *p = static_cast<char *>(data);
    while (got < n) {
        const ssize_t r = ::pread(fd_, p + got, n - got, static_cast<off_t>(offset + got));
        if (r < 0) {
            if (errno == EINTR)
                continue;
            break;
        }
        if (r == 0)
            break;
        got += static_cast<size_t>(r);
    }
    return got;
}

std::optional<uint64_t> findValidatedHeader(const InputFile &file, std::string_view magic, uint64_t limit,
                                            const std::function<bool(uint64_t offset)> &validate) {
    if (magic.empty())
        return std::nullopt;
    constexpr size_t kChunk = 1 << 20;
    std::vector<char> buf(kChunk + magic.size());
    const uint64_t end = std::min(limit, file.size());
    uint64_t base = 0;
    while (base < end) {
        // Blocks overlap by one byte less than the magic, so a match across a border is found
        // once. With a 4-byte magic the first block is 1048579 bytes and tries offsets 0 to
        // 1048575; the next starts at 1048576.
        const size_t want =
            static_cast<size_t>(std::min<uint64_t>(kChunk + magic.size() - 1, file.size() - base));
        const size_t got = file.readAt(base, buf.data(), want);
        if (got < magic.size())
            break;
        const char *p = buf.data();
        // Past the last start at which the whole magic fits, so memcmp() stays inside the bytes
        // read.
        const char *stop = buf.data() + got - magic.size() + 1;
        while (p < stop) {
            p = static_cast<const char *>(std::memchr(p, magic[0], static_cast<size_t>(stop - p)));
            if (!p)
                break;
            const uint64_t offset = base + static_cast<uint64_t>(p - buf.data());
            if (offset >= end)
                return std::nullopt;
            if (std::memcmp(p, magic.data(), magic.size()) == 0 && validate(offset))
                return offset;
            ++p;
        }
        base += kChunk;
    }
    return std::nullopt;
}

int32_t codeForOpenError(int) {
    return ARC_ERROR_CANNOT_OPEN;
}

} // namespace archcore
