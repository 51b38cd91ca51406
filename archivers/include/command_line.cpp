#include "archivers/include/command_line.h"

#include <algorithm>

namespace archcore {
namespace {

std::optional<CommandLine> fail(std::string *error, const char *why) {
    if (error)
        *error = why;
    return std::nullopt;
}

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

bool isIshOptionToken(std::string_view token) {
    if (token.empty() || (token[0] != '/' && token[0] != '-'))
        return false;
    return token.find('/', 1) == std::string_view::npos;
}

} // namespace

std::optional<CommandLine> parseStandardCommandLine(std::string_view text, std::string *error) {
    if (std::count(text.begin(), text.end(), '"') != 4)
        return fail(error, "the command line must hold the archive and the destination in double quotes, "
                           "and no name may contain a double quote");
    const size_t q1 = text.find('"');
    const size_t q2 = text.find('"', q1 + 1);
    const size_t q3 = text.find('"', q2 + 1);
    const size_t q4 = text.find('"', q3 + 1);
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

std::optional<CommandLine> parseIshCommandLine(std::string_view text, std::string *error) {
    static constexpr std::string_view marker = " /F=";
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
        if (!isIshOptionToken(token))
            break;
        line.switches.emplace_back(token);
        pos = end;
    }
    line.archive = std::string(head.substr(std::min(pos, head.size())));
    if (line.archive.empty())
        return fail(error, "the archive name is empty");
    if (line.destination.empty())
        return fail(error, "the destination is empty");
    return line;
}

} // namespace archcore
