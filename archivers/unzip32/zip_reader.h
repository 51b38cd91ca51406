// Extraction of a ZIP archive (also inside a self-extracting file) through
// libarchive's ZIP reader into the core's session.
#pragma once

#include "archivers/core/extract_session.h"
#include "archivers/core/input_file.h"

#include <string>

namespace unzip32 {

int32_t extractZip(const archcore::InputFile &file, const std::string &destination,
                   archcore::ExtractOptions options, archcore::Outcome &outcome);

// Whether the file holds a complete ZIP archive (headers only).
bool isZip(const archcore::InputFile &file);

} // namespace unzip32
