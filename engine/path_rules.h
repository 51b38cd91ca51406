// The path and name rules: pure text functions on paths, and two that ask the
// file system. Positions are counted in UTF-16 code units of QString.
// Every rule is written over a PathSyntax so that the same code serves
// Windows syntax ("\", "C:\") and POSIX syntax ("/", a full path starts at "/").
//
// How the rules read in POSIX syntax: the separator is "/" and the root "/"
// stands where Windows has "X:\". Positions and thresholds count in the text
// as given, in both syntaxes; only the separator and the root differ.
// - Path_Abbreviate: components end with their "/"; "/a/b/c/d/e.lzh" has six
//   ("/" is the first) and shows as "/a/.../d/e.lzh".
// - Parent_Get: when the text before the last separator plus a separator is a
//   root ("C:" + "\", or "" + "/"), the root is the output: "/data.lzh" gives "/".
// - Path_Normalize: a full path starts with a root; "/" alone gives "/"; a
//   longer one is rebuilt from "/" component by component with each entry's
//   name as the file system spells it, without a trailing separator. The
//   lookup names exactly one entry (never a pattern): on a case-sensitive
//   file system the name as given, on a case-folding one the name its folder
//   lists. An empty component (a doubled separator, either syntax) and, on
//   POSIX, "." and ".." name no entry and give an empty output.
// - FreeSpace_Make: the root of "/media/u/STICK [STICK]" is "/media/u/STICK";
//   a root that is not a full path gives an empty output.
#pragma once

#include <QLocale>
#include <QString>
#include <cstdint>
#include <functional>
#include <optional>

namespace pelimoor {

struct PathSyntax {
    enum class Kind { Windows, Posix };
    Kind kind;
    QChar separator; // '\\' or '/'

    static const PathSyntax &windows();
    static const PathSyntax &posix();
    static const PathSyntax &native(); // posix() on Linux, windows() on Windows

    // Length of the full-path root at the start of the text: 3 for "X:\"
    // (any first character, then ":\"), 1 for "/"; 0 when the text has none.
    int rootLength(const QString &text) const;
    // True when the text is exactly a root ("C:\" or "/").
    bool isRoot(const QString &text) const;
};

QString Path_UpperCase(const QString &text);
QString Path_Abbreviate(const QString &path, const PathSyntax &syntax = PathSyntax::native());
QString Ext_Get(const QString &path, const PathSyntax &syntax = PathSyntax::native());
QString BaseName_Get(const QString &path, const PathSyntax &syntax = PathSyntax::native());
QString FileName_Get(const QString &path, const PathSyntax &syntax = PathSyntax::native());
QString Digit_Cut(const QString &text);
QString Parent_Get(const QString &path, const PathSyntax &syntax = PathSyntax::native());

// The name of the one entry a full path names, as the file system spells it,
// or nothing when there is no such entry. Never a pattern search.
using EntryLookup = std::function<std::optional<QString>(const QString &path)>;
EntryLookup platformEntryLookup();

// The path in its on-disk spelling, or empty when it cannot be resolved.
QString Path_Normalize(const QString &path, const PathSyntax &syntax = PathSyntax::native());
QString Path_Normalize(const QString &path, const PathSyntax &syntax, const EntryLookup &lookup);
// True when the path can be opened for reading as a file.
bool File_Exist(const QString &path);

// Free space of a volume as the platform reports it.
struct FreeSpaceFigures {
    uint64_t sectorsPerCluster = 0;
    uint64_t bytesPerSector = 0;
    uint64_t freeClusters = 0;
};
using FreeSpaceQuery = std::function<std::optional<FreeSpaceFigures>(const QString &root)>;
FreeSpaceQuery platformFreeSpaceQuery();

// The free-space suffix for a drive text as the drive list shows it
// (on POSIX: the volume's root path, possibly followed by a label), or empty.
// The thousands separator is the locale's (the user's by default).
QString FreeSpace_Make(const QString &drive, const PathSyntax &syntax = PathSyntax::native(),
                       const FreeSpaceQuery &query = platformFreeSpaceQuery(),
                       const QLocale &locale = QLocale::system());
// The volume root a drive text names: "c: [LABEL]" gives "c:\"; on POSIX the
// text before a trailing " [label]", so "/media/u/STICK [STICK]" gives "/media/u/STICK".
QString FreeSpace_Root(const QString &drive, const PathSyntax &syntax = PathSyntax::native());

} // namespace pelimoor
