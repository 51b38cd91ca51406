/*
 * Wraps raw descriptor calls so that callers see whole transfers instead of partial ones. The read
 * loop returns a short count only at end of file, and the content comparison relies on that to
 * keep its two files in step. Descriptors stay the caller's to open and close.
 */
#include "archivers/core/file_io.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <sys/resource.h>
#include <unistd.h>
#include <vector>

namespace archcore {
namespace {

constexpr size_t kCompareBuffer = 1 << 18;

} // namespace

std::string errnoText(int error) {
    return std::strerror(error);
}

struct timespec toTimespec(const Timestamp &t) {
    struct timespec ts;
    ts.tv_sec = static_cast<time_t>(t.seconds);
    // Larger values are invalid for the calls that set file times, and on Linux two of them mean
    // "now" and "leave unchanged".
    ts.tv_nsec = static_cast<long>(std::min<uint32_t>(t.nanoseconds, 999999999));
    return ts;
}

bool writeAll(int fd, const char *data, size_t size, int *error) {
    while (size > 0) {
        const ssize_t n = ::write(fd, data, size);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            *error = errno;
            return false;
        }
        data += n;
        size -= static_cast<size_t>(n);
    }
    return true;
}

bool readFull(int fd, char *data, size_t size, size_t *got) {
    *got = 0;
    while (*got < size) {
        const ssize_t n = ::read(fd, data + *got, size - *got);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        if (n == 0)
            break;
        *got += static_cast<size_t>(n);
    }
    return true;
}

bool sameFileContent(int a, int b) {
    std::vector<char> bufA(kCompareBuffer), bufB(kCompareBuffer);
    if (::lseek(a, 0, SEEK_SET) < 0 || ::lseek(b, 0, SEEK_SET) < 0)
        return false;
    for (;;) {
        size_t gotA = 0, gotB = 0;
        if (!readFull(a, bufA.data(), bufA.size(), &gotA) || !readFull(b, bufB.data(), bufB.size(), &gotB))
            return false;
        if (gotA != gotB || std::memcmp(bufA.data(), bufB.data(), gotA) != 0)
            return false;
        // Equal counts below 262144 mean both files ended. A file of exactly 262144 bytes takes a
        // second round, which reads 0 from each.
        if (gotA < bufA.size())
            return true;
    }
}

size_t shareOfHandles(size_t divisor, size_t low, size_t high) {
    struct rlimit rl;
    if (::getrlimit(RLIMIT_NOFILE, &rl) != 0 || rl.rlim_cur == RLIM_INFINITY)
        return high;
    // A limit of 1024 with divisor 4 gives 256, before low and high bound it.
    return std::clamp<size_t>(static_cast<size_t>(rl.rlim_cur) / divisor, low, high);
}

} // namespace archcore
