// The volumes of GNU tar's multi-volume archives (tar -M). Every volume after
// the first starts with the rest of a file (a header of type 'M'), and every
// volume but the last ends inside a member at the end of a record. libarchive
// reads the first as a plain file and the second as a truncated archive; such
// an entry is a volume part's, and its data is not the file's.
#pragma once

#include "archivers/core/input_file.h"

#include <cstdint>
#include <optional>
#include <string>

namespace tar32 {

// Why the entry whose headers begin at offset, of the stated size, is only
// part of a file split across volumes, or nothing. first: it is the
// archive's first entry (only a first entry continues a file from the
// previous volume).
std::optional<std::string> volumePartOf(const archcore::InputFile &file, uint64_t offset, uint64_t size,
                                        bool first);

} // namespace tar32
