// The result codes a damaged copy of an archive may give, as far as the kind
// of damage decides them. Shared by the damage test and the damage cases of
// the library tests.
#pragma once

#include "archivers/include/archiver_api.h"

#include <cstdint>
#include <string>

namespace damage {

inline bool isSkipCount(int32_t code) {
    return code >= 0 && code <= 32767;
}

// Empty when `code` is what a copy damaged by `kind` ("trunc" for a copy cut
// short, anything else for changed bytes) may give, where the intact archive
// gives `original`; otherwise why not. `family` is the fixture folder's name.
//
// Whatever the damage, the destination is fresh and writable and the command
// line is sound: never a full disk, an unwritable destination, a bad command
// or an archive that cannot be opened (a damaged name length may still give
// a name too long for the file system: an internal failure). Families without
// encryption (LZH, CAB, TAR, ISH) never report an encrypted entry. A copy cut
// short holds only bytes of the original: it gives the original's code, fewer
// skipped entries (any number when the cut took the original's failure away),
// damaged data or "not an archive"; for ISH, whose volumes may share one
// text, a missing volume; for ZIP, read from its local headers without the
// central directory's attributes (a link comes out as a file), an existing
// file in the way.
inline std::string codeProblem(const std::string &kind, int32_t code, int32_t original,
                               const std::string &family) {
    switch (code) {
    case ARC_ERROR_DISK_FULL:
    case ARC_ERROR_CANNOT_WRITE:
    case ARC_ERROR_BAD_COMMAND:
    case ARC_ERROR_CANNOT_OPEN:
        return "no damage to an archive gives this code";
    case ARC_ERROR_ENCRYPTED:
        if (family != "zip" && family != "arj" && family != "7z" && family != "rar")
            return "this family has no encryption";
        break;
    default:
        break;
    }
    if (kind != "trunc")
        return {};
    if (code == original || code == ARC_ERROR_DAMAGED || code == ARC_ERROR_NOT_ARCHIVE)
        return {};
    if (isSkipCount(code) && (!isSkipCount(original) || code <= original))
        return {};
    if ((code == ARC_ERROR_VOLUME && family == "ish") || (code == ARC_ERROR_FILE_EXISTS && family == "zip"))
        return {};
    return "a copy cut short gives the original's code (" + std::to_string(original) +
           "), fewer skipped entries, damaged data or not an archive";
}

} // namespace damage
