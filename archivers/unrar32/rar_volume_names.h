// The names of the volumes of a RAR set after its first, in the two schemes
// in use: x.part1.rar, x.part2.rar, ... (the number's width kept) and x.rar,
// x.r00, x.r01, ..., x.r99, x.s00, ...
#pragma once

#include <cstddef>
#include <string>

namespace unrar32 {

// The number N of a name ending in ".partN.rar" (any letter case), 0 when it has none.
unsigned long partNumber(const std::string &path);

// The name of the index-th volume after the one at path (index 1 is the
// next); empty when the name follows neither scheme or the scheme runs out.
std::string volumeName(const std::string &path, size_t index);

} // namespace unrar32
