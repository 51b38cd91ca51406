// Finding an LZH archive in a file (also behind a DOS "MZ" or X68000 "HU"
// program stub) and listing its headers before anything is extracted.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include "archivers/core/input_file.h"
#include "archivers/unlha32/lzh_header.h"

namespace archcore::lzh {

// How far into a self-extracting file the first header is looked for.
constexpr uint64_t kStubScanLimit = 8ull * 1024 * 1024;

struct ArchiveStart {
    uint64_t offset = 0;
    // Behind a stub, a damaged header whose own sizes lead to offset: the
    // archive's first entry cannot be read.
    bool firstHeaderDamaged = false;
};

// Where the first header is: 0 for a plain archive, or behind a stub the
// first header that validates, has a known method, lies in no ZIP, ARJ or
// CAB archive that starts before it (a self-extractor of another family
// shipping an .lzh file) and is followed by another valid header or the end
// of the archive. A validated header followed by one
// that keeps a header's shape but does not validate is taken before any later
// one: that is an archive whose second header is damaged, not stub bytes.
std::optional<ArchiveStart> locateArchive(const InputFile &file);

struct Directory {
    enum class End {
        Clean,       // end mark or end of file after a complete entry
        Truncated,   // the file ends inside a header or inside an entry's data
        Damaged,     // a header that does not validate
        DataAfterEnd // the end mark is followed by bytes other than 0x00 or 0x1A
    };
    uint64_t start = 0;
    // Where each entry's header starts, in archive order; the last entry may
    // be cut short when end is Truncated. Only the offset is kept: a header
    // is read again (DirectoryHeaders) when its entry is written, so that an
    // archive of many entries holds eight bytes for each.
    std::vector<uint64_t> offsets;
    // Entries reached past a damaged header by that header's own sizes: the
    // index of the first entry after each one passed over.
    std::vector<size_t> afterDamage;
    End end = End::Clean;
    bool lastEntryTruncated = false;

    size_t size() const { return offsets.size(); }
    bool empty() const { return offsets.empty(); }
    // Whether entry index is the one the end of the file cuts short.
    bool cutShort(size_t index) const { return lastEntryTruncated && index + 1 == offsets.size(); }
};

// Walks the headers from start, handing each entry's header to visit as it
// is read (what must be known of every entry before extraction is gathered
// there).
Directory readDirectory(const InputFile &file, uint64_t start,
                        const std::function<void(const Header &)> &visit);

// The directory's headers read again by index, through a read window of its
// own: one per thread that needs them.
class DirectoryHeaders {
  public:
    DirectoryHeaders(const InputFile &file, const Directory &dir) : bytes_(file), dir_(dir) {}
    // False when the header no longer validates (the file changed after the
    // walk); out is then left as it was.
    bool read(size_t index, Header &out);

  private:
    HeaderBytes bytes_;
    const Directory &dir_;
};

} // namespace archcore::lzh
