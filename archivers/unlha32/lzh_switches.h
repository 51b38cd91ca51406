// The command and switches UNLHA32 takes in front of the archive and the
// destination (docs/archivers.md, section UNLHA32).
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "archivers/core/extract_session.h"

namespace archcore::lzh {

// One command, "x" (with folders) or "e" (without), and the switches "-+" (the built-in
// settings: folders as the command says, existing files kept) and "-o"
// (overwrite existing files) in any number and order; the last of "-+" and "-o"
// decides. Case matters. Nothing: why says what is wrong.
std::optional<ExtractOptions> parseSwitches(const std::vector<std::string> &switches, std::string &why);

} // namespace archcore::lzh
