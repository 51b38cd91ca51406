// Where a ZIP archive lies in a file, as its end record (validated) gives it.
#pragma once

#include <cstdint>

namespace unzip32 {

struct ZipLayout {
    uint64_t base = 0;    // the file offset that the archive's own offsets count from
    uint64_t cdStart = 0; // file offset of the central directory
    uint64_t cdSize = 0;
    uint64_t entries = 0;
    uint64_t end = 0;         // file offset just past the end record and its comment
    bool multiVolume = false; // the end record names another disk
};

} // namespace unzip32
