/*
 * Walks a path one component at a time from an open descriptor, making what is missing and
 * resolving symbolic links by hand so that their owner is checked first. The components left form
 * a stack, onto which a link's text is pushed in the link's place. The caller receives the last
 * descriptor and must close it.
 */
#include "archivers/core/destination_folder.h"

#include "archivers/core/entry_path.h"
#include "archivers/core/file_io.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace archcore {

int openFolderPath(const std::string &path, int *error, bool *refusedLink, bool *made) {
    constexpr int kMaxLinks = 40;
    *error = 0;
    *refusedLink = false;
    *made = false;
    std::vector<std::string> todo; // components still to walk, the next one last
    // Pushed in reverse: a/./b goes in as b, then a, so a is popped first.
    auto pushComponents = [&todo](std::string_view text) {
        std::vector<std::string_view> parts = splitPath(text);
        for (auto it = parts.rbegin(); it != parts.rend(); ++it)
            if (!it->empty() && *it != ".")
                todo.emplace_back(*it);
    };
    pushComponents(path);
    int fd = ::open(!path.empty() && path[0] == '/' ? "/" : ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) {
        *error = errno;
        return -1;
    }
    int links = 0;
    // The error comes in by value, so close cannot change it.
    auto fail = [&](int e) {
        *error = e;
        ::close(fd);
        return -1;
    };
    while (!todo.empty()) {
        const std::string part = std::move(todo.back());
        todo.pop_back();
        // O_NOFOLLOW makes a link fail here instead of being followed unchecked.
        int next = ::openat(fd, part.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        *made = false;
        if (next < 0 && errno == ENOENT) {
            if (::mkdirat(fd, part.c_str(), 0777) == 0)
                *made = true;
            else if (errno != EEXIST)
                return fail(errno);
            next = ::openat(fd, part.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        }
        if (next >= 0) {
            ::close(fd);
            fd = next;
            continue;
        }
        // Saved because fstatat may overwrite errno.
        const int openError = errno;
        struct stat link, holder;
        if (::fstatat(fd, part.c_str(), &link, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISLNK(link.st_mode))
            return fail(openError);
        if (::fstat(fd, &holder) != 0)
            return fail(errno);
        if (link.st_uid != ::geteuid() && link.st_uid != holder.st_uid) {
            *refusedLink = true;
            return fail(EACCES);
        }
        std::string text;
        // Ends link loops: the 41st link fails.
        if (++links > kMaxLinks)
            return fail(ELOOP);
        if (!readLinkAt(fd, part, &text))
            return fail(errno);
        // For l/c with l pointing to a/b, the walk goes on with a, b, c from the folder holding l.
        pushComponents(text);
        if (!text.empty() && text[0] == '/') {
            ::close(fd);
            fd = ::open("/", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
            if (fd < 0) {
                *error = errno;
                return -1;
            }
        }
    }
    return fd;
}

} // namespace archcore
