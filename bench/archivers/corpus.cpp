/*
 * Prepares the benchmark's input on disk. makeTextFiles writes the text folders, which must exist
 * before buildArchiveOnce packs one of them by changing into it through runIn. Both can be
 * repeated cheaply: a finished result is known by a marker file or by the archive's final name,
 * and a half-made one is discarded. Commands are passed to the shell as text, so callers do their
 * own quoting.
 */
#include "bench/archivers/corpus.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <random>
#include <vector>

namespace bench {
namespace fs = std::filesystem;

void makeTextFiles(const fs::path &folder, int count, uint64_t totalBytes, uint32_t seed) {
    // The marker does not record the arguments: a new count, size or seed has no effect until the
    // folder is deleted.
    if (fs::exists(folder / ".complete"))
        return;
    fs::remove_all(folder);
    fs::create_directories(folder);
    // A vocabulary with Zipf-like frequencies gives text that compresses
    // about as well as prose does.
    std::mt19937 rng(seed);
    std::vector<std::string> words;
    for (int i = 0; i < 20000; ++i) {
        std::string w;
        const int len = 2 + static_cast<int>(rng() % 9);
        for (int k = 0; k < len; ++k)
            w.push_back(static_cast<char>('a' + rng() % 26));
        words.push_back(w);
    }
    std::vector<double> weights;
    // The first word is drawn twice as often as the second and 20000 times as often as the last.
    for (int i = 0; i < 20000; ++i)
        weights.push_back(1.0 / (i + 1));
    std::discrete_distribution<int> pick(weights.begin(), weights.end());
    const uint64_t perFile = totalBytes / static_cast<uint64_t>(count);
    for (int f = 0; f < count; ++f) {
        char name[64];
        // File 37 becomes d07/text0037.txt. The ten folders d00 to d09 match the d0* of the build
        // commands, which leaves .complete out of the archives.
        std::snprintf(name, sizeof name, "d%02d/text%04d.txt", f % 10, f);
        fs::create_directories((folder / name).parent_path());
        std::string text;
        text.reserve(perFile + 128);
        std::string line;
        while (text.size() < perFile) {
            line.clear();
            // Words are at most 10 letters, so a line ends at 70 to 80 characters, within the 128
            // spare bytes reserved.
            while (line.size() < 70)
                line += words[static_cast<size_t>(pick(rng))] + ' ';
            line.back() = '\n';
            text += line;
        }
        text.resize(perFile);
        std::ofstream(folder / name, std::ios::binary)
            .write(text.data(), static_cast<std::streamsize>(text.size()));
    }
    std::ofstream(folder / ".complete") << "done\n";
}

bool runIn(const fs::path &folder, const std::string &command) {
    const std::string line = "cd '" + folder.string() + "' && " + command;
    return std::system(line.c_str()) == 0;
}

bool haveProgram(const std::string &name) {
    const std::string line = "command -v " + name + " >/dev/null 2>&1";
    return std::system(line.c_str()) == 0;
}

bool buildArchiveOnce(const fs::path &work, const std::string &archive, const std::string &source,
                      const std::string &command, const std::string &tool, const std::string &title) {
    if (fs::exists(work / archive))
        return true;
    if (!haveProgram(tool)) {
        std::printf("%s: skipped, %s is not installed\n", title.c_str(), tool.c_str());
        return false;
    }
    std::printf("building %s...\n", archive.c_str());
    std::fflush(stdout);
    // A prefix keeps the extension intact for tools that choose the format by it.
    const fs::path partial = work / ("part-" + archive);
    fs::remove(partial);
    std::string line = command;
    const std::string quoted = "'" + partial.string() + "'";
    for (size_t at = line.find("{a}"); at != std::string::npos; at = line.find("{a}", at + quoted.size()))
        line.replace(at, 3, quoted);
    if (!runIn(work / source, line + " >/dev/null") || !fs::exists(partial)) {
        std::printf("%s: skipped, the archive could not be built\n", title.c_str());
        return false;
    }
    fs::rename(partial, work / archive);
    return true;
}

} // namespace bench
