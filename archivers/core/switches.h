// Switch parsing shared by the libraries. A family describes the letters and
// command words it knows; the option tokens of a command line are checked
// against them, and anything unknown is a bad command line.
//   "-abc" or "/abc": each letter after the prefix is a switch letter
//   "x" (bare): a command word when listed in words, otherwise, with
//              bareLetters, a cluster of switch letters (tar style "xfo")
// Letters are case-sensitive ("G" is not "g").
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace archcore {

struct SwitchGrammar {
    std::string_view letters;            // every switch letter the family knows
    std::vector<std::string_view> words; // bare command words ("x", "e")
    bool bareLetters = false;            // bare tokens may be letter clusters
};

struct Switches {
    std::string letters;            // the switch letters given, in order
    std::vector<std::string> words; // the command words given, in order
    bool has(char letter) const { return letters.find(letter) != std::string::npos; }
    bool hasWord(std::string_view word) const;
};

// Nothing when a token is unknown; error then names it.
std::optional<Switches> parseSwitches(const std::vector<std::string> &tokens, const SwitchGrammar &grammar,
                                      std::string *error = nullptr);

} // namespace archcore
