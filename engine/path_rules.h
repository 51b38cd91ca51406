// The path and name rules: pure text functions on paths, and two that ask the
// file system. Positions are counted in UTF-16 code units of QString.
// Every rule is written over a PathSyntax so that the same code serves
// Windows syntax ("\", "C:\") and POSIX syntax ("/", a full path starts at "/").
#pragma once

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
};

QString Path_UpperCase(const QString &text);
QString Path_Abbreviate(const QString &path, const PathSyntax &syntax = PathSyntax::native());
QString Ext_Get(const QString &path, const PathSyntax &syntax = PathSyntax::native());
QString BaseName_Get(const QString &path, const PathSyntax &syntax = PathSyntax::native());
QString FileName_Get(const QString &path, const PathSyntax &syntax = PathSyntax::native());
QString Digit_Cut(const QString &text);
QString Parent_Get(const QString &path, const PathSyntax &syntax = PathSyntax::native());

// The path in its on-disk spelling, or empty when it cannot be resolved.
QString Path_Normalize(const QString &path, const PathSyntax &syntax = PathSyntax::native());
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
QString FreeSpace_Make(const QString &drive, const PathSyntax &syntax = PathSyntax::native(),
                       const FreeSpaceQuery &query = platformFreeSpaceQuery());

} // namespace pelimoor
