// UN7ZIP32: 7z archives, also split into parts named .001, .002, ... (the set
// is read from its first part). The command line takes one command word and
// switches, as UNLHA32 does:
//   x   extract with folders
//   e   extract without folders: every file directly into the destination
//   -o  replace existing files (without it an existing file is kept)
//   -+  the built-in settings: existing files kept
// Encrypted archives are refused with ARC_ERROR_ENCRYPTED (no passphrase is
// asked); a part of the set that is missing gives ARC_ERROR_VOLUME.
#include "archivers/core/archive_core.h"
#include "archivers/un7zip32/sevenzip_reader.h"

namespace {

constexpr archcore::ArchiveFamily kSevenZip{
    .kind = "a 7z archive",
    .form = archcore::CommandForm::Standard,
    .version = 100,
    .options = archcore::extractOptionsFrom<archcore::parseWordCommand>,
    .bid = archcore::bidOnInput<un7zip32::bid>,
    .reader = un7zip32::reader,
};

} // namespace

ARCHCORE_EXPORT_LIBRARY(kSevenZip, Standard, ARCHIVER_EXPORTS_UN7ZIP32)
