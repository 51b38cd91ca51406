// Extraction of a tar archive, plain or compressed (gzip, compress, bzip2,
// xz), into the destination through the core's session.
#pragma once

#include "archivers/core/extract_session.h"
#include "archivers/core/input_file.h"

#include <string>

namespace tar32 {

int32_t extractTar(const archcore::InputFile &file, const std::string &destination,
                   archcore::ExtractOptions options, archcore::Outcome &outcome);

// Decompresses a single .gz or .Z file into outputPath (the file's full path).
int32_t extractSingleFile(const archcore::InputFile &file, const std::string &outputPath,
                          archcore::ExtractOptions options, archcore::Outcome &outcome);

} // namespace tar32
