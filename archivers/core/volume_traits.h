// What the volume under the destination can hold, found once per session:
// how finished files get their names, whether it folds letter case and keeps
// Windows's name rules (FAT, exFAT, Windows shares), and whether its times
// start in 1980 (FAT, exFAT).
#pragma once

#include "archivers/core/entry.h"
#include "archivers/include/file_commit.h"

#include <string>
#include <string_view>

namespace archcore {

struct VolumeTraits {
    FolderCommit commit;
    bool windowsNames = false; // refuses : ? " * < > | \ and control characters, a final dot or space
    bool dosTimes = false;     // holds no time before 1980
};

// Probes the folder dirFd with files under the two temporary names. *error:
// not even a named file can be made there.
VolumeTraits probeVolume(int dirFd, const std::string &probe, const std::string &probe2, int *error);

// The first component of rel (a safe relative path) that a volume with
// Windows's name rules cannot hold, or empty.
std::string_view windowsRefusedComponent(std::string_view rel);

// The earliest time every FAT volume holds, whether it keeps local time or
// UTC: the later of 1980-01-01 00:00 local and UTC.
Timestamp earliestDosTime();

// The report's reasons for what the volume cannot hold.
std::string refusedNameWhy(std::string_view component);
std::string clampedTimeWhy();

} // namespace archcore
