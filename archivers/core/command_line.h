// Parsing of the command lines that the program hands to the archiver libraries.
// The engine parses a command line back with these same functions before it
// calls a library, so that no name can change what a command names.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace archcore {

struct CommandLine {
    std::vector<std::string> switches; // option tokens in the order written
    std::string archive;               // as written, without quotes
    std::string destination;           // as written, without quotes
};

// Standard and single-file forms: option tokens separated by spaces, then the
// archive and the destination, each between double quotes. Nothing is escaped.
std::optional<CommandLine> parseStandardCommandLine(std::string_view text, std::string *error = nullptr);

// ISH form: option tokens, a space, the archive without quotes, " /F=", the
// destination without quotes. The destination is what follows the last " /F=".
std::optional<CommandLine> parseIshCommandLine(std::string_view text, std::string *error = nullptr);

} // namespace archcore
