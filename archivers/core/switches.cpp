/*
 * Checks option tokens against a family's grammar and collects their letters and words separately,
 * each in the order given and with repeats kept. parseSwitches() gives up at the first token or
 * letter the grammar lacks, so a caller gets a fully checked result or nothing.
 */
#include "archivers/core/switches.h"

#include <algorithm>

namespace archcore {

bool Switches::hasWord(std::string_view word) const {
    return std::find(words.begin(), words.end(), word) != words.end();
}

std::optional<Switches> parseSwitches(const std::vector<std::string> &tokens, const SwitchGrammar &grammar,
                                      std::string *error) {
    auto unknown = [&](const std::string &token, const std::string &what) -> std::optional<Switches> {
        if (error)
            *error = "unknown switch \"" + token + "\"" + (what.empty() ? "" : " (" + what + ")");
        return std::nullopt;
    };
    Switches result;
    for (const std::string &token : tokens) {
        // Empty tokens are passed over, not refused.
        if (token.empty())
            continue;
        std::string_view letters;
        // The prefix is tested before the word list, so "-x" is read as the letter x even where x
        // is also a command word.
        if (token[0] == '-' || token[0] == '/') {
            letters = std::string_view(token).substr(1);
            if (letters.empty())
                return unknown(token, "no letter after the prefix");
        } else if (std::find(grammar.words.begin(), grammar.words.end(), token) != grammar.words.end()) {
            result.words.push_back(token);
            continue;
        } else if (grammar.bareLetters) {
            letters = token;
        } else {
            return unknown(token, "");
        }
        for (char c : letters) {
            if (grammar.letters.find(c) == std::string_view::npos)
                return unknown(token, std::string("letter '") + c + "'");
            result.letters.push_back(c);
        }
    }
    return result;
}

} // namespace archcore
