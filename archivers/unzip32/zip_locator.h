// Finding a ZIP archive inside a file: the end-of-central-directory record
// near the end (also past a self-extractor's program stub, whose archive may
// start tens or hundreds of KB in), validated against the central directory
// and the first local header before it is believed. Its records:
// zip_central_directory.h.
#pragma once

#include "archivers/core/input_file.h"
#include "archivers/unzip32/zip_central_directory.h"
#include "archivers/unzip32/zip_layout.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace unzip32 {

// The validated layout, or nothing when the file holds no complete ZIP.
std::optional<ZipLayout> locateZip(const archcore::InputFile &file);

// The first plausible local file header in the first few MB (for an archive
// whose end is missing), or nothing.
std::optional<uint64_t> findLocalHeader(const archcore::InputFile &file);

// The first plausible local file header at or after from that holds the name
// raw, or nothing.
std::optional<uint64_t> findLocalHeaderNamed(const archcore::InputFile &file, uint64_t from,
                                             const std::string &raw);

// Whether the local header at offset stores no data (compressed size 0, no
// data descriptor) but a CRC32 that empty data cannot have, or is followed by
// bytes that start no ZIP record. Such an entry ends at once, unchecked by
// the reader: its size fields are damaged.
bool localHeaderLacksData(const archcore::InputFile &file, uint64_t offset);

} // namespace unzip32
