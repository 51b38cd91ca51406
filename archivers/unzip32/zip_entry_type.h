// Whether the type libarchive gives an entry (from its central record's
// attributes) fits the entry's data. The attributes carry no checksum: a
// damaged byte there can turn a file into a symbolic link, whose "target" is
// then the file's content, or into a folder, whose data is never written.
#pragma once

#include "archivers/core/entry.h"
#include "archivers/unzip32/zip_locator.h"

#include <string>

namespace unzip32 {

// Why the entry cannot be of the type libarchive gives it, or empty when it
// can. e is the entry as libarchive hands it out, before its names are
// decoded; record is the central record at its position, compared only when
// it names the same entry.
// - A symbolic link's target is its data: it must be a path (not empty, at
//   most 4095 bytes, without control characters: a line break says text) and
//   match the record's CRC32 and size (libarchive cuts a target at a NUL).
// - A folder holds no data: a size, or a record with a CRC32 other than that
//   of empty data, is a file's.
std::string damagedEntryType(const archcore::Entry &e, const CentralName &record);

} // namespace unzip32
