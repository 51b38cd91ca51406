// The command and switches UNARJ32J takes in front of the archive and the
// destination (docs/archivers.md, section UNARJ32J).
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "archivers/core/extract_session.h"

namespace archcore::arjlib {

// One command, "x" (with folders) or "e" (without), and the switches "-+"
// (the built-in settings: existing files kept) and "-o" (overwrite existing
// files), in any number and order; the last of them decides. Case matters.
// Nothing: why says what is wrong.
std::optional<ExtractOptions> parseSwitches(const std::vector<std::string> &switches, std::string &why);

} // namespace archcore::arjlib
