/*
 * Turns switch tokens into ExtractOptions. The core parser splits them into letters, and one pass
 * over these counts the commands and sets the options in the order given.
 */
#include "archivers/cab32/cab_switches.h"

#include "archivers/core/switches.h"

namespace archcore::cab {

std::optional<ExtractOptions> parseSwitches(const std::vector<std::string> &tokens, std::string &why) {
    const SwitchGrammar grammar{"xeno", {}, false};
    std::string error;
    const std::optional<Switches> parsed = archcore::parseSwitches(tokens, grammar, &error);
    if (!parsed) {
        why = error;
        return std::nullopt;
    }
    int commands = 0;
    ExtractOptions options;
    for (char letter : parsed->letters) {
        switch (letter) {
        case 'x':
            ++commands;
            options.junkPaths = false;
            break;
        case 'e':
            ++commands;
            options.junkPaths = true;
            break;
        case 'n':
            options.overwrite = false;
            break;
        case 'o':
            options.overwrite = true;
            break;
        default:
            break;
        }
    }
    // Repeats count too, so "-xx" is refused like "-xe". The overwrite letters are not counted: in
    // "-xon" the n comes last and leaves overwrite false.
    if (commands != 1) {
        why = commands == 0 ? "no command: give -x (extract with folders) or -e (without folders)"
                            : "more than one command";
        return std::nullopt;
    }
    return options;
}

} // namespace archcore::cab
