// Finding a ZIP archive inside a file: the end-of-central-directory record
// near the end (also past a self-extractor's program stub, whose archive may
// start tens or hundreds of KB in), validated against the central directory
// and the first local header before it is believed.
#pragma once

#include "archivers/core/entry.h"
#include "archivers/core/input_file.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace unzip32 {

struct ZipLayout {
    uint64_t base = 0;    // the file offset that the archive's own offsets count from
    uint64_t cdStart = 0; // file offset of the central directory
    uint64_t cdSize = 0;
    uint64_t entries = 0;
    uint64_t end = 0;         // file offset just past the end record and its comment
    bool multiVolume = false; // the end record names another disk
};

struct CentralName {
    std::string raw;           // name bytes as stored
    bool utf8 = false;         // general-purpose flag bit 11
    bool encrypted = false;    // flag bit 0
    bool symlink = false;      // Unix attributes say symbolic link
    uint8_t host = 0;          // "version made by" system: 0 MS-DOS, 3 Unix, 11 NTFS ...
    uint64_t size = 0;         // uncompressed size (0xFFFFFFFF for Zip64 entries)
    uint32_t crc = 0;          // CRC32 of the data
    uint64_t localOffset = 0;  // of its local header (0xFFFFFFFF for Zip64 entries)
    uint16_t method = 0;       // compression method
    uint64_t recordOffset = 0; // file offset of the central record
    // The exact modification time of its extra fields, when one holds it
    // (extended timestamp, NTFS, then Unix); otherwise the DOS time applies.
    std::optional<archcore::Timestamp> mtime;
};

// The best modification time in a central directory record's extra fields.
std::optional<archcore::Timestamp> extraFieldTime(const unsigned char *extra, size_t size);

// The validated layout, or nothing when the file holds no complete ZIP.
std::optional<ZipLayout> locateZip(const archcore::InputFile &file);

// The names of the central directory, in its order.
std::vector<CentralName> readCentralNames(const archcore::InputFile &file, const ZipLayout &layout);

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
