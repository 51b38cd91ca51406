// What the block headers of one RAR file (RAR 4 or RAR 5) say about the
// volume set it belongs to: read from the headers alone, never the data.
#pragma once

#include "archivers/core/input_file.h"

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
    // RAR 5: for each entry that starts in this file, in order, whether its
    // data is encrypted (libarchive reads no RAR 5 encryption record).
    std::vector<bool> encryptedEntries;
};

RarVolumeInfo readVolumeInfo(const archcore::InputFile &file);

} // namespace unrar32
