// What an extraction left on disk: the files with a hash of their content, and
// anything that must never be there (temporary names, links that lead out of
// the destination, special files).
#pragma once
#include <cstdint>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace damage {

struct TreeReport {
    std::map<std::string, uint64_t> files; // path relative to the root -> content hash
    std::vector<std::string> problems;
};

TreeReport inspectTree(const std::filesystem::path &root);

// The names directly inside `dir` (empty when it does not exist).
std::set<std::string> listNames(const std::filesystem::path &dir);

uint64_t hashFile(const std::filesystem::path &file);

} // namespace damage
