// Extraction of a ZIP archive without a valid end record: the local headers
// are read in order from the first one, and the archive is reported damaged.
#pragma once

#include "archivers/core/extract_session.h"
#include "archivers/core/input_file.h"

#include <cstdint>
#include <string>

namespace unzip32 {

// start: the file offset of the first local header.
void extractFromLocalHeaders(const archcore::InputFile &file, uint64_t start, const std::string &destination,
                             const archcore::ExtractOptions &options, archcore::Outcome &outcome);

} // namespace unzip32
