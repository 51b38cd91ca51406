// Extraction of one LZH archive (also behind a program stub) through the
// shared writer.
#pragma once

#include <string>

#include "archivers/core/extract_session.h"
#include "archivers/core/outcome.h"

namespace archcore::lzh {

// Extracts every entry of archive into destination. The outcome collects
// what happened; its code() is the call's result.
void extractArchive(const std::string &archive, const std::string &destination, const ExtractOptions &options,
                    Outcome &outcome);

// Whether path holds an LZH archive: its first header (or, behind an "MZ" or
// "HU" stub, a validated header) is read; the file is not decoded.
bool isLzhArchive(const std::string &path);

} // namespace archcore::lzh
