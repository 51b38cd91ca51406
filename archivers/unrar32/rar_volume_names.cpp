/*
 * Works out the names of a RAR set's volumes from a path's text alone, opening no file. Both
 * public functions rely on partDigits to find the number in a ".partN.rar" name. volumeName tries
 * that scheme first and turns to the letter-and-two-digits extensions only when no such number is
 * found.
 */
#include "archivers/unrar32/rar_volume_names.h"

#include <cctype>
#include <cstdio>

namespace unrar32 {
namespace {

// Only text is folded to lower case, so tail must be given in lower case.
bool endsWithCase(const std::string &text, const std::string &tail) {
    if (text.size() < tail.size())
        return false;
    for (size_t i = 0; i < tail.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(text[text.size() - tail.size() + i])) != tail[i])
            return false;
    return true;
}

// Where the digits of ".partN.rar" start, and how many there are.
bool partDigits(const std::string &path, size_t &start, size_t &count) {
    if (!endsWithCase(path, ".rar"))
        return false;
    const size_t end = path.size() - 4;
    size_t first = end;
    while (first > 0 && std::isdigit(static_cast<unsigned char>(path[first - 1])))
        --first;
    if (first == end || first < 5 || !endsWithCase(path.substr(0, first), ".part"))
        return false;
    start = first;
    count = end - first;
    // Nine digits at most keep std::stoul in range even where unsigned long has 32 bits.
    return count <= 9;
}

} // namespace

unsigned long partNumber(const std::string &path) {
    size_t start = 0, count = 0;
    if (!partDigits(path, start, count))
        return 0;
    return std::stoul(path.substr(start, count));
}

std::string volumeName(const std::string &path, size_t index) {
    size_t start = 0, count = 0;
    if (partDigits(path, start, count)) {
        const unsigned long number = std::stoul(path.substr(start, count)) + index;
        char digits[24];
        std::snprintf(digits, sizeof digits, "%0*lu", static_cast<int>(count), number);
        // The number may not outgrow its width: part09 is followed by part10, but part9 has no
        // next name.
        if (std::string(digits).size() > count)
            return {};
        return path.substr(0, start) + digits + path.substr(start + count);
    }
    if (!endsWithCase(path, ".rar"))
        return {};
    // x.rar, then x.r00 ... x.r99, x.s00 ... x.z99; in the letter case of "rar".
    const size_t n = index - 1;
    // Nine letters, r to z, with 100 numbers each make 900 names: index 101 gives n = 100, hence
    // s00. Index 0 wraps n to a huge value and ends here too.
    if (n >= 900)
        return {};
    const bool upper = path[path.size() - 3] == 'R';
    char tail[4];
    std::snprintf(tail, sizeof tail, "%c%02zu", static_cast<char>((upper ? 'R' : 'r') + n / 100), n % 100);
    return path.substr(0, path.size() - 3) + tail;
}

} // namespace unrar32
