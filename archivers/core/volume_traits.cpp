/*
 * Works out what the destination volume accepts and words the reasons for what it does not.
 * probeVolume() combines a trial in the folder with the file system type; the name check and the
 * earliest time do not look at the volume, so the caller decides from the traits when they apply.
 */
#include "archivers/core/volume_traits.h"

#include "archivers/core/entry_path.h"

#include <algorithm>
#include <ctime>
#include <sys/stat.h>
#include <sys/vfs.h>

namespace archcore {
namespace {

constexpr long kMsdosMagic = 0x4d44;
constexpr long kExfatMagic = 0x2011BAB0;
constexpr long kFuseMagic = 0x65735546;
constexpr int64_t kDos1980Utc = 315532800; // 1980-01-01 00:00:00 UTC

} // namespace

VolumeTraits probeVolume(int dirFd, const std::string &probe, const std::string &probe2, int *error) {
    VolumeTraits traits;
    traits.commit = probeFolderCommit(dirFd, probe, probe2, error);
    // Folding case alone counts as a sign of Windows's name rules, so this holds even when fstatfs
    // fails; dosTimes then stays false.
    traits.windowsNames = traits.commit.foldsCase;
    struct statfs fs;
    if (::fstatfs(dirFd, &fs) == 0) {
        const long type = static_cast<long>(fs.f_type);
        // A FUSE volume that folds case is FAT or exFAT (fusefat, exfat-fuse);
        // ntfs-3g keeps case apart and holds any time.
        traits.dosTimes =
            type == kMsdosMagic || type == kExfatMagic || (type == kFuseMagic && traits.commit.foldsCase);
        traits.windowsNames = traits.windowsNames || type == kMsdosMagic || type == kExfatMagic;
    }
    return traits;
}

std::string_view windowsRefusedComponent(std::string_view rel) {
    for (std::string_view part : splitPath(rel)) {
        if (part.empty())
            continue;
        const bool badChar = std::any_of(part.begin(), part.end(), [](char c) {
            // Without the cast, bytes of 0x80 and up would be negative where char is signed and
            // count as control characters.
            return static_cast<unsigned char>(c) < 0x20 ||
                   std::string_view(":?\"*<>|\\").find(c) != std::string_view::npos;
        });
        if (badChar || part.back() == '.' || part.back() == ' ')
            return part;
    }
    return {};
}

Timestamp earliestDosTime() {
    static const int64_t seconds = [] {
        std::tm local{};
        local.tm_year = 80;
        local.tm_mday = 1;
        local.tm_isdst = -1;
        const std::time_t t = std::mktime(&local);
        // At UTC+9 local midnight comes 32400 seconds before the UTC one, so the constant wins; at
        // UTC-5 it comes 18000 seconds after and wins. A failed mktime gives the constant.
        return std::max<int64_t>(kDos1980Utc,
                                 t == static_cast<std::time_t>(-1) ? 0 : static_cast<int64_t>(t));
    }();
    return Timestamp{seconds, 0};
}

std::string refusedNameWhy(std::string_view component) {
    return "the volume cannot hold the name \"" + std::string(component) +
           "\" (no : ? \" * < > | \\ or control character, no dot or space at the end)";
}

std::string clampedTimeWhy() {
    return "a time before 1980, which the volume cannot hold: set to 1980-01-01";
}

} // namespace archcore
