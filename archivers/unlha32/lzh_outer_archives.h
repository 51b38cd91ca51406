// The archives of the other self-extracting families (ZIP, ARJ, CAB) in a
// file behind a program stub. A self-extractor of one of them may ship an
// .lzh file: an LZH header inside such an archive's data is a member's
// content, not the archive, and the scan for LZH headers passes over it.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "archivers/core/input_file.h"

namespace archcore::lzh {

class OuterArchives {
  public:
    explicit OuterArchives(const InputFile &file) : file_(file) {}

    // The end of the ZIP, ARJ or CAB archive that starts before offset and
    // whose extent holds it, when one does. Asked with growing offsets: an
    // archive that starts before offset is looked for only up to offset.
    std::optional<uint64_t> endOfArchiveHolding(uint64_t offset);

  private:
    struct Span {
        uint64_t start = 0;
        uint64_t end = 0;
    };
    void findZip();
    void findStartingBefore(uint64_t offset);

    const InputFile &file_;
    bool zipSought_ = false;
    uint64_t soughtBefore_ = 0; // ARJ and CAB archives looked for below this offset
    bool arjFound_ = false;
    bool cabFound_ = false;
    std::vector<Span> spans_;
};

} // namespace archcore::lzh
