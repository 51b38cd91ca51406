/*
 * Opens a folder by walking its path one component at a time through directory handles, making
 * missing folders on request. Symbolic links are never followed by the system within the walk:
 * their text is read and its components are put before those still to come, after a check of who
 * owns the link. On Windows both functions simply fail, openFolderPath with ENOSYS.
 */
#include "archivers/include/destination_folder.h"

#include <algorithm>
#include <cerrno>
#include <string_view>
#include <vector>

#if defined(_WIN32)

namespace archcore {

bool readLinkAt(int, const std::string &, std::string *) {
    return false;
}

int openFolderPath(const std::string &, int *error, bool *refusedLink, bool *made, bool) {
    *error = ENOSYS;
    *refusedLink = false;
    *made = false;
    return -1;
}

} // namespace archcore

#else

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace archcore {

bool readLinkAt(int dirFd, const std::string &name, std::string *text) {
    std::vector<char> buf(4096);
    // readlinkat cuts a long target without saying so, so a completely filled buffer counts as too
    // small and is doubled.
    for (;;) {
        const ssize_t n = ::readlinkat(dirFd, name.c_str(), buf.data(), buf.size());
        if (n < 0)
            return false;
        if (static_cast<size_t>(n) < buf.size()) {
            text->assign(buf.data(), static_cast<size_t>(n));
            return true;
        }
        buf.resize(buf.size() * 2);
    }
}

// On success the caller owns the returned handle. An empty path yields the current folder, and
// made speaks only of the last component walked.
int openFolderPath(const std::string &path, int *error, bool *refusedLink, bool *made, bool create) {
    constexpr int kMaxLinks = 40;
    *error = 0;
    *refusedLink = false;
    *made = false;
    std::vector<std::string> todo; // components still to walk, the next one last
    auto pushComponents = [&todo](std::string_view text) {
        const size_t first = todo.size();
        for (size_t pos = 0; pos <= text.size();) {
            size_t end = text.find('/', pos);
            if (end == std::string_view::npos)
                end = text.size();
            const std::string_view part = text.substr(pos, end - pos);
            if (!part.empty() && part != ".")
                todo.emplace_back(part);
            pos = end + 1;
        }
        // "a/b/c" is stored as c, b, a, so pop_back takes a first; a link's components land on top
        // of the rest of the path.
        std::reverse(todo.begin() + static_cast<std::ptrdiff_t>(first), todo.end());
    };
    pushComponents(path);
    int fd = ::open(!path.empty() && path[0] == '/' ? "/" : ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) {
        *error = errno;
        return -1;
    }
    int links = 0;
    // e is a copy, so close cannot change the error reported.
    auto fail = [&](int e) {
        *error = e;
        ::close(fd);
        return -1;
    };
    while (!todo.empty()) {
        const std::string part = std::move(todo.back());
        todo.pop_back();
        int next = ::openat(fd, part.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        *made = false;
        if (next < 0 && errno == ENOENT && create) {
            if (::mkdirat(fd, part.c_str(), 0777) == 0)
                *made = true;
            else if (errno != EEXIST)
                return fail(errno);
            // Opened again even after EEXIST, as another process may have made the folder in
            // between.
            next = ::openat(fd, part.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        }
        if (next >= 0) {
            ::close(fd);
            fd = next;
            continue;
        }
        // Saved because the calls below may overwrite errno; it is the error reported when the
        // component is not a link.
        const int openError = errno;
        struct stat link, holder;
        if (::fstatat(fd, part.c_str(), &link, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISLNK(link.st_mode))
            return fail(openError);
        if (::fstat(fd, &holder) != 0)
            return fail(errno);
        // A link is followed only if it belongs to the effective user or to the owner of the
        // folder that holds it.
        if (link.st_uid != ::geteuid() && link.st_uid != holder.st_uid) {
            *refusedLink = true;
            return fail(EACCES);
        }
        std::string text;
        // Counted over the whole walk, so links that point at each other end with ELOOP.
        if (++links > kMaxLinks)
            return fail(ELOOP);
        if (!readLinkAt(fd, part, &text))
            return fail(errno);
        pushComponents(text);
        // An absolute target restarts at the root; a relative one continues from fd, the folder
        // holding the link.
        if (!text.empty() && text[0] == '/') {
            ::close(fd);
            fd = ::open("/", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
            // fail() would close fd, which is already closed here.
            if (fd < 0) {
                *error = errno;
                return -1;
            }
        }
    }
    return fd;
}

} // namespace archcore

#endif
