// The benchmark's data: text files made from a fixed seed, and the archives
// built from them with the format tools (GNU tar and gzip, Info-ZIP zip, jlha).
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>

namespace bench {

// count files of text totalling about totalBytes under folder (made once).
void makeTextFiles(const std::filesystem::path &folder, int count, uint64_t totalBytes, uint32_t seed);

// Runs a shell command in folder; false when it fails.
bool runIn(const std::filesystem::path &folder, const std::string &command);

// Whether a program is on the PATH.
bool haveProgram(const std::string &name);

} // namespace bench
