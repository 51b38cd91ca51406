/*
 * Turns archive names into paths below the destination by text alone, without looking at the disk.
 * safeRelativePath strips absolute prefixes, unifies the separators and rebuilds the path from the
 * parts splitPath gives it. symlinkStaysInside needs a link path already cleaned that way, since
 * it takes the folder depth from the count of its parts.
 */
#include "archivers/core/entry_path.h"

#include <algorithm>

namespace archcore {
namespace {

bool isDriveLetter(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

} // namespace

// The parts are views into path, so its storage must outlive them. The loop also runs at the end
// position: "a/" gives "a" and "", and an empty path gives one empty part.
std::vector<std::string_view> splitPath(std::string_view path) {
    std::vector<std::string_view> parts;
    size_t pos = 0;
    while (pos <= path.size()) {
        size_t end = path.find('/', pos);
        if (end == std::string_view::npos)
            end = path.size();
        parts.push_back(path.substr(pos, end - pos));
        pos = end + 1;
    }
    return parts;
}

std::pair<std::string, std::string> splitParent(const std::string &rel) {
    const size_t slash = rel.rfind('/');
    if (slash == std::string::npos)
        return {std::string(), rel};
    return {rel.substr(0, slash), rel.substr(slash + 1)};
}

std::optional<std::string> safeRelativePath(std::string_view name, std::string *why, bool *dropped,
                                            bool backslashSeparates) {
#ifdef _WIN32
    backslashSeparates = true;
#endif
    auto refuse = [why](const char *text) -> std::optional<std::string> {
        if (why)
            *why = text;
        return std::nullopt;
    };
    if (dropped)
        *dropped = false;
    if (name.find('\0') != std::string_view::npos)
        return refuse("the name holds a NUL byte");
    // Drive prefixes and leading separators make an absolute name; strip them
    // so that archives made with a root folder still extract inside.
    for (;;) {
        // Repeated because one prefix can hide another: "C:/x" loses the drive, then the slash.
        if (name.size() >= 2 && isDriveLetter(name[0]) && name[1] == ':')
            name.remove_prefix(2);
        else if (!name.empty() && (name[0] == '/' || (name[0] == '\\' && backslashSeparates)))
            name.remove_prefix(1);
        else
            break;
    }
    // Names arrive decoded, so a "\\" left here is a separator too (when it
    // is one).
    std::string unified(name);
    if (backslashSeparates)
        std::replace(unified.begin(), unified.end(), '\\', '/');
    std::string out;
    for (std::string_view part : splitPath(unified)) {
        if (part.empty() || part == ".")
            continue;
        // Left out, not resolved: "a/../b" becomes "a/b".
        if (part == "..") {
            if (dropped)
                *dropped = true;
            continue;
        }
        if (!out.empty())
            out.push_back('/');
        out.append(part);
    }
    // Names such as "../.." end here too. ExtractSession::entryPath compares this exact text, so
    // the two must change together.
    if (out.empty())
        return refuse("empty name");
    return out;
}

bool symlinkStaysInside(std::string_view linkPath, std::string_view target) {
    if (target.empty() || target[0] == '/' || target[0] == '\\')
        return false;
    if (target.size() >= 2 && isDriveLetter(target[0]) && target[1] == ':')
        return false;
    if (target.find('\0') != std::string_view::npos)
        return false;
    // The folder that holds the link: its depth below the destination.
    const std::vector<std::string_view> linkParts = splitPath(linkPath);
    size_t depth = linkParts.empty() ? 0 : linkParts.size() - 1;
    bool descended = false;
    for (std::string_view part : splitPath(target)) {
        if (part.empty() || part == ".")
            continue;
        if (part == "..") {
            // From "a/b/link" the depth is 2, so "../../x" passes and "../../../x" fails. After a
            // named part ".." is refused, since that part may itself be a link that leads
            // elsewhere.
            if (descended || depth == 0)
                return false;
            --depth;
        } else {
            descended = true;
        }
    }
    return true;
}

} // namespace archcore
