// Extracting a large tar.gz, ZIP and LZH (-lh5-) of 144 MB of text in 60
// files, an LZH of 1000 small files, and many small files (a ZIP of 20,000,
// a Zip64 archive of 70,000 entries, a tar.gz of 20,000): our libraries
// through their exported functions (each call in a fresh process of this
// program) against bsdtar and 7z, side by side, fresh folders on the same disk, median of several
// rounds. Prints ours / best of the others (bar 1.05, and 1.00 for the many
// small files) and each one's peak memory (for the many small files, ours at
// most 2 x bsdtar's); exit 1 when a bar is missed.
//
//   bench_archivers [--work DIR] [--runs N]
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

#include "bench/archivers/contenders.h"
#include "bench/archivers/corpus.h"

namespace fs = std::filesystem;
using namespace bench;

namespace {

constexpr double kBar = 1.05;
constexpr double kSmallFilesBar = 1.00;
constexpr double kMemoryBar = 2.0; // ours / bsdtar, peak resident memory

struct Case {
    std::string title;
    std::string archive;      // file name under the work folder
    std::string source;       // the folder it is built from
    std::string buildCommand; // run inside the source folder; {a} the archive
    std::string tool;         // program the build needs
    std::string library;      // our library file
    std::string exportName;
    std::string options;    // our option text
    std::string sevenZip;   // the 7z command template
    double bar = kBar;      // ours / best of the others, at most
    bool memoryBar = false; // ours at most kMemoryBar x bsdtar's peak memory
};

} // namespace

int main(int argc, char **argv) {
    if (argc == 5 && !std::strcmp(argv[1], "--one"))
        return runOneExtraction(argv[2], argv[3], argv[4]);
    fs::path work = binFolder().parent_path() / "bench-archivers";
    int runs = 5;
    if (!readWorkAndRuns(argc, argv, "[--work DIR] [--runs N]", work, runs))
        return 2;
    fs::create_directories(work);
    std::printf("work folder %s, %d rounds\n", work.c_str(), runs);
    std::printf("making the text files (once)...\n");
    std::fflush(stdout);
    makeTextFiles(work / "large", 60, 144ull << 20, 1);
    makeTextFiles(work / "small", 1000, 8ull << 20, 2);
    makeTextFiles(work / "many", 20000, 20000ull * 2048, 3);
    makeTextFiles(work / "huge", 70000, 70000ull * 512, 4);
    // Every contender converts times in the same zone, read once (as the
    // program itself does), not once per entry.
    setenv("TZ", ":/etc/localtime", 0);

    const std::vector<Case> cases = {
        {"tar.gz, 60 files, 144 MB", "large.tar.gz", "large", "tar -czf {a} d0*", "tar", "libtar32.so", "Tar",
         "-xfo", "7z x -so {a} | 7z x -si -ttar -y -o{o}"},
        {"ZIP, 60 files, 144 MB", "large.zip", "large", "zip -q -r {a} d0*", "zip", "libunzip32.so", "UnZip",
         "-x", "7z x -y -o{o} {a}"},
        {"LZH -lh5-, 60 files, 144 MB", "large.lzh", "large", "jlha ao5q {a} d0*", "jlha", "libunlha32.so",
         "Unlha", "x -+", "7z x -y -o{o} {a}"},
        {"LZH -lh5-, 1000 small files", "small.lzh", "small", "jlha ao5q {a} d0*", "jlha", "libunlha32.so",
         "Unlha", "x -+", "7z x -y -o{o} {a}"},
        {"ZIP, 20000 small files", "many.zip", "many", "zip -q -r {a} d0*", "zip", "libunzip32.so", "UnZip",
         "-x", "7z x -y -o{o} {a}", kSmallFilesBar, true},
        {"Zip64, 70000 entries", "huge.zip", "huge", "zip -q -r {a} d0*", "zip", "libunzip32.so", "UnZip",
         "-x", "7z x -y -o{o} {a}", kSmallFilesBar, true},
        {"tar.gz, 20000 small files", "many.tar.gz", "many", "tar -czf {a} d0*", "tar", "libtar32.so", "Tar",
         "-xfo", "7z x -so {a} | 7z x -si -ttar -y -o{o}", kSmallFilesBar, true},
    };

    bool allWithin = true;
    std::vector<std::string> summary;
    for (const Case &c : cases) {
        if (!buildArchiveOnce(work, c.archive, c.source, c.buildCommand, c.tool, c.title))
            continue;
        const fs::path archive = work / c.archive;
        std::vector<std::unique_ptr<Contender>> contenders =
            makeContenders(c.title, c.library, c.exportName, c.options, c.sevenZip);

        Rounds rounds = runRounds(contenders, archive, work, runs, c.title);
        if (rounds.failed) {
            allWithin = false;
            continue;
        }
        auto &times = rounds.times;
        auto &peakKb = rounds.peakKb;
        std::printf("%s (%s, %.1f MB)\n", c.title.c_str(), c.archive.c_str(),
                    static_cast<double>(fs::file_size(archive)) / 1e6);
        printRounds(contenders, rounds);
        double best = -1.0;
        std::string bestName;
        for (const auto &who : contenders) {
            const double m = median(times[who->name()]);
            if (who->name() != "ours" && (best < 0 || m < best)) {
                best = m;
                bestName = who->name();
            }
        }
        if (times.count("ours") && best > 0) {
            const double ratio = median(times["ours"]) / best;
            const bool within = ratio <= c.bar;
            allWithin = allWithin && within;
            char line[256];
            std::snprintf(line, sizeof line, "%-30s ours / %s = %.2f  %s %.2f", c.title.c_str(),
                          bestName.c_str(), ratio, within ? "within" : "ABOVE", c.bar);
            summary.push_back(line);
            if (c.memoryBar && peakKb["bsdtar"] > 0) {
                const double memory =
                    static_cast<double>(peakKb["ours"]) / static_cast<double>(peakKb["bsdtar"]);
                const bool small = memory <= kMemoryBar;
                allWithin = allWithin && small;
                std::snprintf(line, sizeof line, "%-30s peak memory ours / bsdtar = %.2f  %s %.2f",
                              c.title.c_str(), memory, small ? "within" : "ABOVE", kMemoryBar);
                summary.push_back(line);
            }
        }
    }
    std::printf("\nratios:\n");
    for (const std::string &line : summary)
        std::printf("  %s\n", line.c_str());
    return allWithin ? 0 : 1;
}
