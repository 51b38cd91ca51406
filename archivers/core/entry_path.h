// The rules that turn an entry's name into a path below the destination, and
// the test that keeps a symbolic link's target inside it.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace archcore {

// The entry name as a safe relative path ("a/b/c"), or nothing when it must be
// refused; why then says so ("empty name" for a name that is only separators).
// ".." parts are dropped, so that an entry stored from a sibling folder
// ("../shared/lib.c") is placed inside ("shared/lib.c"); dropped then says so.
// backslashSeparates: "\" is a separator too (names from DOS and Windows);
// otherwise it is a character of the name, except on Windows, where it is
// always a separator.
std::optional<std::string> safeRelativePath(std::string_view name, std::string *why = nullptr,
                                            bool *dropped = nullptr, bool backslashSeparates = true);

// Whether a symbolic link at linkPath (a safe relative path) whose text is
// target resolves inside the destination: the target is relative, its leading
// ".." components do not climb above the destination, and no ".." follows a
// normal component.
bool symlinkStaysInside(std::string_view linkPath, std::string_view target);

// The components of a path split at "/", empty ones included.
std::vector<std::string_view> splitPath(std::string_view path);

// A relative path as its folder ("" at the top) and its last component.
std::pair<std::string, std::string> splitParent(const std::string &rel);

inline std::string leafOf(const std::string &rel) {
    return splitParent(rel).second;
}

} // namespace archcore
