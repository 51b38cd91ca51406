// The switches CAB32 takes in front of the archive and the destination
// (docs/archivers.md, section CAB32).
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "archivers/core/extract_session.h"

namespace archcore::cab {

// One command, "-x" (extract with folders) or "-e" (without folders), and the
// switches "-n" (keep existing files: the default) and "-o" (overwrite them),
// the last of which decides. Letters may be joined ("-xn"). Case matters.
// Nothing: why says what is wrong.
std::optional<ExtractOptions> parseSwitches(const std::vector<std::string> &tokens, std::string &why);

} // namespace archcore::cab
