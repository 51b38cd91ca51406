// Extraction of one ARJ archive through the shared extraction session.
#pragma once

#include <string>

#include "archivers/core/extract_session.h"
#include "archivers/core/outcome.h"

namespace archcore::arjlib {

// An ARJ archive at the start of the file, or behind an "MZ" program stub.
bool isArjArchive(const char *path);

// Extracts every current entry of the archive into destination; the result
// and the report are in outcome.
void extractArchive(const std::string &archive, const std::string &destination, const ExtractOptions &options,
                    Outcome &outcome);

} // namespace archcore::arjlib
