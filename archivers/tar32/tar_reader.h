// The TAR family's bid and readers: a tar archive, plain or compressed
// (gzip, compress, bzip2, xz, lzma, zstd), and in the single-file form one
// such compressed file; written through the core's session.
#pragma once

#include "archivers/core/archive_family.h"

#include <memory>

namespace tar32 {

// Tar form: any compressed stream (whether it holds a tar shows when it is
// read), or a plain tar libarchive's tar reader takes. Single-file form: a
// file of one of the compressions.
archcore::Bid bid(const archcore::InputFile &file, bool singleFile);

std::unique_ptr<archcore::FamilyReader> reader(const archcore::InputFile &file, bool singleFile);

} // namespace tar32
