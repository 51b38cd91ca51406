// Finding an LZH archive in a file (also behind a DOS "MZ" or X68000 "HU"
// program stub) and listing its headers before anything is extracted.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "archivers/core/input_file.h"
#include "archivers/unlha32/lzh_header.h"

namespace archcore::lzh {

// How far into a self-extracting file the first header is looked for.
constexpr uint64_t kStubScanLimit = 8ull * 1024 * 1024;

// Offset of the first header: 0 for a plain archive, or the first validated
// header behind a stub. A candidate behind a stub counts only when its method
// is a known LZH method and what follows its data is another valid header or
// the end of the archive.
std::optional<uint64_t> locateArchive(const InputFile &file);

struct Directory {
    enum class End {
        Clean,     // end mark or end of file after a complete entry
        Truncated, // the file ends inside a header or inside an entry's data
        Damaged    // a header that does not validate
    };
    uint64_t start = 0;
    std::vector<Header> entries; // the last one may be cut short when end is Truncated
    End end = End::Clean;
    bool lastEntryTruncated = false;
};

Directory readDirectory(const InputFile &file, uint64_t start);

} // namespace archcore::lzh
