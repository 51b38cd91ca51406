// Extraction of one cabinet (also behind a program stub) through the shared
// writer.
#pragma once

#include <string>

#include "archivers/core/extract_session.h"
#include "archivers/core/outcome.h"

namespace archcore::cab {

void extractCabinet(const std::string &archive, const std::string &destination, const ExtractOptions &options,
                    Outcome &outcome);

// Whether path holds a cabinet (at its start, or behind an "MZ" stub); only
// the header and the file records are read.
bool isCabinet(const std::string &path);

} // namespace archcore::cab
