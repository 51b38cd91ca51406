// UNRAR32: RAR 4 and RAR 5 archives, also volume sets (x.part1.rar,
// x.part2.rar, ... or x.rar, x.r00, x.r01, ...) read from their first volume.
// The command line takes one command word and switches, as UNLHA32 does:
//   x   extract with folders
//   e   extract without folders: every file directly into the destination
//   -o  replace existing files (without it an existing file is kept)
//   -+  the built-in settings: existing files kept
// Encrypted entries and archives are refused with ARC_ERROR_ENCRYPTED (no
// passphrase is asked); a later volume given alone, or a set with a volume
// missing, gives ARC_ERROR_VOLUME.
#include "archivers/core/archive_core.h"
#include "archivers/unrar32/rar_reader.h"

namespace {

constexpr archcore::ArchiveFamily kRar{
    .kind = "a RAR archive",
    .form = archcore::CommandForm::Standard,
    .version = 100,
    .options = archcore::extractOptionsFrom<archcore::parseWordCommand>,
    .bid = archcore::bidOnInput<unrar32::bid>,
    .reader = unrar32::reader,
};

} // namespace

ARCHCORE_EXPORT_LIBRARY(kRar, Standard, ARCHIVER_EXPORTS_UNRAR32)
