// The command line of the libraries that take a bare command word in front of
// the archive and the destination (UNLHA32, UNARJ32J).
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "archivers/core/extract_session.h"

namespace archcore {

// One command, "x" (with folders) or "e" (without), and the switches "-+"
// (the built-in settings: existing files kept) and "-o" (overwrite existing
// files) in any number and order; the last of "-+" and "-o" decides. Case
// matters. Nothing: why says what is wrong.
std::optional<ExtractOptions> parseWordCommand(const std::vector<std::string> &switches, std::string &why);

} // namespace archcore
