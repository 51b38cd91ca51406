/*
 * Splits an archiver's command line into switches, archive and destination, in one of two
 * syntaxes. The standard form relies on double quotes around both names; the ISH form has no
 * quotes, so it finds the destination by its marker and decides word by word where the switches
 * end. Both return nothing and give a reason when the text does not fit or a name is empty.
 */
#include "archivers/include/command_line.h"

#include <algorithm>

#include <sys/stat.h>

namespace archcore {
namespace {

// error may be null when the caller does not want the reason.
std::optional<CommandLine> fail(std::string *error, const char *why) {
    if (error)
        *error = why;
    return std::nullopt;
}

// Runs of spaces produce no empty tokens.
std::vector<std::string> splitTokens(std::string_view text) {
    std::vector<std::string> tokens;
    size_t pos = 0;
    while (pos < text.size()) {
        size_t end = text.find(' ', pos);
        if (end == std::string_view::npos)
            end = text.size();
        if (end > pos)
            tokens.emplace_back(text.substr(pos, end - pos));
        pos = end + 1;
    }
    return tokens;
}

// "/m", "-o", "/MO": a "/" or "-" and switch letters only. A path has a
// second "/" or a "." (every queued ISH archive ends in ".ish" or ".log").
bool isIshOptionToken(std::string_view token) {
    if (token.size() < 2 || (token[0] != '/' && token[0] != '-'))
        return false;
    return std::all_of(token.begin() + 1, token.end(),
                       [](char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); });
}

// True for anything that exists and is not a directory, links being followed. The copy supplies
// the terminating null that a string_view lacks.
bool namesFile(std::string_view path) {
    struct stat st;
    return ::stat(std::string(path).c_str(), &st) == 0 && !S_ISDIR(st.st_mode);
}

} // namespace

std::optional<CommandLine> parseStandardCommandLine(std::string_view text, std::string *error) {
    // With exactly four quotes, the four searches below cannot fail, and a quote inside a name is
    // refused rather than misread.
    if (std::count(text.begin(), text.end(), '"') != 4)
        return fail(error, "the command line must hold the archive and the destination in double quotes, "
                           "and no name may contain a double quote");
    const size_t q1 = text.find('"');
    const size_t q2 = text.find('"', q1 + 1);
    const size_t q3 = text.find('"', q2 + 1);
    const size_t q4 = text.find('"', q3 + 1);
    // A quote at position 0 is fine: there are simply no switches.
    if (q1 > 0 && text[q1 - 1] != ' ')
        return fail(error, "the option text must be followed by a space");
    if (q3 != q2 + 2 || text[q2 + 1] != ' ')
        return fail(error, "the archive and the destination must be separated by one space");
    if (q4 != text.size() - 1)
        return fail(error, "nothing may follow the destination");
    CommandLine line;
    line.switches = splitTokens(text.substr(0, q1));
    line.archive = std::string(text.substr(q1 + 1, q2 - q1 - 1));
    line.destination = std::string(text.substr(q3 + 1, q4 - q3 - 1));
    if (line.archive.empty())
        return fail(error, "the archive name is empty");
    if (line.destination.empty())
        return fail(error, "the destination is empty");
    return line;
}

// For "/m a b.ish /F=out dir" the switch is "/m", the archive "a b.ish" and the destination "out
// dir": both names may hold spaces. The result can depend on which files exist.
std::optional<CommandLine> parseIshCommandLine(std::string_view text, std::string *error) {
    static constexpr std::string_view marker = " /F=";
    // The last marker counts, so the archive name may contain " /F=" but the destination cannot.
    const size_t at = text.rfind(marker);
    if (at == std::string_view::npos)
        return fail(error, "the command line has no \" /F=\" before the destination");
    CommandLine line;
    line.destination = std::string(text.substr(at + marker.size()));
    const std::string_view head = text.substr(0, at);
    size_t pos = 0;
    while (pos < head.size()) {
        if (head[pos] == ' ') {
            ++pos;
            continue;
        }
        size_t end = head.find(' ', pos);
        if (end == std::string_view::npos)
            end = head.size();
        const std::string_view token = head.substr(pos, end - pos);
        // A file in the root whose name looks like a switch ("/data x.ish",
        // "/readme") is still that file.
        if (!isIshOptionToken(token) || (token[0] == '/' && namesFile(head.substr(pos))))
            break;
        // Reached only by words that are switches; the first other word starts the archive name,
        // which runs to the marker.
        line.switches.emplace_back(token);
        pos = end;
    }
    line.archive = std::string(head.substr(std::min(pos, head.size())));
    // Also catches a line that holds nothing but switches before the marker.
    if (line.archive.empty())
        return fail(error, "the archive name is empty");
    if (line.destination.empty())
        return fail(error, "the destination is empty");
    return line;
}

} // namespace archcore
