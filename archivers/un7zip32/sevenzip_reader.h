// The 7z family's bid and reader: a 7z archive, or a split set whose first
// part is named .001, read through libarchive into the core's session.
#pragma once

#include "archivers/core/archive_family.h"

#include <memory>

namespace un7zip32 {

// Yes for a file that starts with the 7z signature, No otherwise.
archcore::Bid bid(const archcore::InputFile &file);

std::unique_ptr<archcore::FamilyReader> reader(const archcore::InputFile &file,
                                               const archcore::CallOptions &options);

} // namespace un7zip32
