#include "archivers/unlha32/lzh_outer_archives.h"

#include <algorithm>

#include "archivers/arj/archive_reader.h"
#include "archivers/cab32/cab_directory.h"
#include "archivers/unarj32j/input_file_source.h"
#include "archivers/unzip32/zip_locator.h"

namespace archcore::lzh {

// A ZIP reaches from its first local header to the end of its end record;
// both come from the central directory, so stub bytes that look like a
// header do not count.
void OuterArchives::findZip() {
    zipSought_ = true;
    const std::optional<unzip32::ZipLayout> layout = unzip32::locateZip(file_);
    if (!layout || layout->entries == 0)
        return;
    uint64_t first = layout->cdStart;
    for (const unzip32::CentralName &record : unzip32::readCentralNames(file_, *layout))
        if (record.localOffset != 0xFFFFFFFF)
            first = std::min(first, layout->base + record.localOffset);
    if (first < layout->cdStart)
        spans_.push_back({first, layout->end});
}

// An ARJ archive reaches from its main header over its entries' headers and
// data; a cabinet over the size its header gives.
void OuterArchives::findStartingBefore(uint64_t offset) {
    soughtBefore_ = offset;
    if (!arjFound_) {
        arjlib::InputFileSource source(file_);
        arj::ArchiveReader reader(source, offset);
        if (reader.open() == arj::ReadStatus::Ok) {
            arjFound_ = true;
            uint64_t end = reader.mainHeader().offset + 1;
            arj::LocalHeader h;
            arj::ReadStatus status;
            while ((status = reader.next(h)) == arj::ReadStatus::Ok)
                end = h.dataOffset + h.compressedSize;
            if (status == arj::ReadStatus::Truncated)
                end = file_.size();
            spans_.push_back({reader.mainHeader().offset, end});
        }
    }
    if (!cabFound_) {
        if (const std::optional<uint64_t> at = cab::locateCabinet(file_, offset)) {
            cab::Cabinet cabinet;
            if (cab::readCabinet(file_, *at, cabinet) == cab::ReadStatus::Ok) {
                cabFound_ = true;
                spans_.push_back({*at, *at + cabinet.totalSize});
            }
        }
    }
}

std::optional<uint64_t> OuterArchives::endOfArchiveHolding(uint64_t offset) {
    if (!zipSought_)
        findZip();
    if (offset > soughtBefore_)
        findStartingBefore(offset);
    for (const Span &span : spans_)
        if (span.start < offset && offset < span.end)
            return span.end;
    return std::nullopt;
}

} // namespace archcore::lzh
