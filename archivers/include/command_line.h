// Parsing of the command lines that the program hands to the archiver libraries.
// The engine parses a command line back with these same functions before it
// calls a library, so that no name can change what a command names.
//
// Rules (nothing in a command line is escaped):
// - Standard and single-file forms: [option text] "ARCHIVE" "DESTINATION".
//   The line holds exactly four double quotes. The text before the first
//   quote is the option text; it is empty or ends in a space. The archive and
//   the destination are separated by exactly one space, and the closing quote
//   of the destination ends the line. A name that contains a double quote adds
//   a fifth quote, so the parse fails instead of naming something else.
// - ISH form: [option tokens] ARCHIVE /F=DESTINATION. The destination is what
//   follows the last " /F=". Before it, the option tokens are the leading
//   space-separated tokens made of a "/" or "-" and letters only ("/m", "-o");
//   everything after them is the archive, spaces included. A path holds a
//   second "/" or a "." and so is never an option ("/rootlevel.ish" in the
//   POSIX root is the archive), and so is a "/" token from which the rest
//   names an existing file ("/data x.ish", "/readme").
// - In every form the archive and the destination must not be empty.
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
