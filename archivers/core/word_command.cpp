/*
 * Turns command tokens into ExtractOptions: parseSwitches() sorts them into words and letters,
 * exactly one word must remain, and the letters then settle overwriting.
 */
#include "archivers/core/word_command.h"

#include "archivers/core/switches.h"

namespace archcore {

std::optional<ExtractOptions> parseWordCommand(const std::vector<std::string> &tokens, std::string &why) {
    const SwitchGrammar grammar{"+o", {"x", "e"}, false};
    std::string error;
    const std::optional<Switches> parsed = parseSwitches(tokens, grammar, &error);
    if (!parsed) {
        why = error;
        return std::nullopt;
    }
    // Repeated words are kept by the parser, so "x x" is refused too.
    if (parsed->words.size() != 1) {
        why = parsed->words.empty() ? "no command: give x (extract with folders) or e (without folders)"
                                    : "more than one command";
        return std::nullopt;
    }
    ExtractOptions options;
    options.junkPaths = parsed->words.front() == "e";
    // Each letter replaces the one before: "-+o" ends with true, "-o+" with false.
    for (char letter : parsed->letters)
        options.overwrite = letter == 'o';
    return options;
}

} // namespace archcore
