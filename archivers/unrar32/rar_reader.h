// The RAR family's bid and reader: a RAR 4 or RAR 5 archive, or a volume set
// read from its first volume, through libarchive into the core's session.
#pragma once

#include "archivers/core/archive_family.h"

#include <memory>

namespace unrar32 {

// Yes for a file that starts with a RAR 4 or RAR 5 signature, No otherwise.
archcore::Bid bid(const archcore::InputFile &file);

std::unique_ptr<archcore::FamilyReader> reader(const archcore::InputFile &file,
                                               const archcore::CallOptions &options);

} // namespace unrar32
