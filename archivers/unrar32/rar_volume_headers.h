// What the block headers of one RAR file (RAR 4 or RAR 5) say about the
// volume set it belongs to and about its entries: read from the headers
// alone, never the data.
#pragma once

#include "archivers/core/input_file.h"

#include <cstdint>
#include <vector>

namespace unrar32 {

enum class RarVersion { None, Rar4, Rar5 };

// The format the file's signature names (at offset 0).
RarVersion rarVersion(const archcore::InputFile &file);

struct RarVolumeInfo {
    RarVersion version = RarVersion::None;
    bool volume = false;           // the archive is a volume of a set
    bool laterVolume = false;      // a volume other than the first
    bool moreFollow = false;       // a volume after this one belongs to the set
    bool headersEncrypted = false; // the headers cannot be read without a passphrase
    // The file ends before its end-of-archive block (RAR 5 always writes one)
    // or inside a block; libarchive takes such an end for the archive's.
    bool cutShort = false;
    // A block header fails its CRC (where libarchive may read on, or see the
    // end of the archive in it); the walk stops there.
    bool damagedHeader = false;
    // The file headers of the entries' data, in order: where an entry
    // starts, and what its header says of its data.
    struct FilePart {
        bool continues = false; // the rest of the entry before it, in the volume before
        bool goesOn = false;    // the entry goes on in the next volume
        bool encrypted = false; // RAR 5: its data is encrypted (libarchive reads no such record)
        bool hasCrc = false;    // a CRC32 of the unpacked data (the last part's, for a split entry)
        uint32_t crc = 0;
    };
    std::vector<FilePart> parts;
};

// What an entry's data must be, from the parts of a set's volumes in order:
// one per entry, in libarchive's order of the entries.
struct RarEntryCheck {
    bool encrypted = false;
    bool hasCrc = false; // a split entry only once its last part was seen
    uint32_t crc = 0;
    bool goesOn = false; // its last part seen so far goes on in the next volume
};
void addEntryChecks(const RarVolumeInfo &volume, std::vector<RarEntryCheck> &entries);

RarVolumeInfo readVolumeInfo(const archcore::InputFile &file);

} // namespace unrar32
