// ZIP entries of methods 8 (deflate) and 9 (Deflate64), which the reader
// decodes itself rather than through libarchive: deflate with the core's
// streaming inflate (ISA-L where the build has it), Deflate64 (which
// libarchive does not decode) with our inflater. The stored data is taken
// from the archive itself: the central record gives the sizes, the CRC32 and
// the local header, the local header the start of the data.
#pragma once

#include "archivers/core/entry.h"
#include "archivers/core/extract_session.h"
#include "archivers/core/input_file.h"
#include "archivers/unzip32/zip_locator.h"

namespace unzip32 {

constexpr uint16_t kMethodDeflate = 8;
constexpr uint16_t kMethodDeflate64 = 9;

// Whether the reader decodes this entry itself: a file of method 8 or 9 that
// is not encrypted (encrypted entries are refused the common way).
bool decodesItself(const archcore::Entry &entry, const CentralName &record);

// Extracts that entry (entry: its header, names decoded) into the session:
// the data is checked against the stored size and CRC32; a damaged or
// truncated stream fails the entry with ARC_ERROR_DAMAGED and leaves no file.
void extractDeflated(const archcore::InputFile &file, const ZipLayout &layout, const CentralName &record,
                     const archcore::Entry &entry, archcore::ExtractSession &session);

// For archives read from their local headers (no central directory):
// whether the local header at header is of an unencrypted method-8 or -9 entry,
// and its extraction. Sizes and CRC32 come from the local header, or from
// the data descriptor that follows the stream when the header defers them.
bool isLocalDeflated(const archcore::InputFile &file, uint64_t header);
void extractDeflatedLocal(const archcore::InputFile &file, uint64_t header, const archcore::Entry &entry,
                          archcore::ExtractSession &session);

} // namespace unzip32
