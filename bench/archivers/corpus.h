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

// Builds work/archive once from the folder work/source with a shell command
// in which {a} stands for the archive (made under another name and renamed
// when complete); false, with a line saying why, when tool is missing or the
// build fails. title names the case in that line.
bool buildArchiveOnce(const std::filesystem::path &work, const std::string &archive,
                      const std::string &source, const std::string &command, const std::string &tool,
                      const std::string &title);

} // namespace bench
