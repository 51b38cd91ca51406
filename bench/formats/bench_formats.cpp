// The families read through libarchive: 7z (LZMA2) and tar in xz, zstd and
// bzip2, each as 144 MB of text in 60 files and as 30,000 small files,
// extracted through our libraries' exported functions (each call in a fresh
// process of this program) against bsdtar and 7z x, side by side, fresh
// folders on the same disk, median of several rounds. Prints ours / bsdtar
// (bar 1.00: the same decoder, our writer; exit 1 above it) and ours / 7z,
// with no bar (7-Zip's own LZMA decoder against liblzma's). RAR has no
// writer on a free system and is left out.
//
//   bench_formats [--work DIR] [--runs N]
#include "bench/archivers/contenders.h"
#include "bench/archivers/corpus.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;
using namespace bench;

namespace {

constexpr double kBar = 1.00; // ours / bsdtar

struct Case {
    std::string title;
    std::string archive; // file name under the work folder
    std::string source;  // the folder it is built from
    std::string buildCommand;
    std::string tool;
    std::string library, exportName, options;
    std::string sevenZip; // the 7z command template
};

} // namespace

int main(int argc, char **argv) {
    if (argc == 5 && !std::strcmp(argv[1], "--one"))
        return runOneExtraction(argv[2], argv[3], argv[4]);
    fs::path work = binFolder().parent_path() / "bench-archivers";
    int runs = 3;
    if (!readWorkAndRuns(argc, argv, "[--work DIR] [--runs N]", work, runs))
        return 2;
    fs::create_directories(work);
    std::printf("work folder %s, %d rounds\n", work.c_str(), runs);
    std::printf("making the text files (once)...\n");
    std::fflush(stdout);
    makeTextFiles(work / "large", 60, 144ull << 20, 1);
    makeTextFiles(work / "many30k", 30000, 30000ull * 2048, 5);
    setenv("TZ", ":/etc/localtime", 0);

    const std::string tarThrough7z = "7z x -so {a} | 7z x -si -ttar -y -o{o} >/dev/null";
    const std::vector<Case> cases = {
        {"7z LZMA2, 60 files, 144 MB", "large.7z", "large", "7z a -bd -m0=LZMA2 {a} d0*", "7z",
         "libun7zip32.so", "Un7Zip", "x", "7z x -y -o{o} {a} >/dev/null"},
        {"7z LZMA2, 30000 small files", "many30k.7z", "many30k", "7z a -bd -m0=LZMA2 {a} d0*", "7z",
         "libun7zip32.so", "Un7Zip", "x", "7z x -y -o{o} {a} >/dev/null"},
        {"tar.xz, 60 files, 144 MB", "large.tar.xz", "large", "XZ_OPT=-T0 tar -cJf {a} d0*", "xz",
         "libtar32.so", "Tar", "-xfo", tarThrough7z},
        {"tar.xz, 30000 small files", "many30k.tar.xz", "many30k", "XZ_OPT=-T0 tar -cJf {a} d0*", "xz",
         "libtar32.so", "Tar", "-xfo", tarThrough7z},
        {"tar.zst, 60 files, 144 MB", "large.tar.zst", "large", "tar --zstd -cf {a} d0*", "zstd",
         "libtar32.so", "Tar", "-xfo", tarThrough7z},
        {"tar.zst, 30000 small files", "many30k.tar.zst", "many30k", "tar --zstd -cf {a} d0*", "zstd",
         "libtar32.so", "Tar", "-xfo", tarThrough7z},
        {"tar.bz2, 60 files, 144 MB", "large.tar.bz2", "large", "tar -cjf {a} d0*", "bzip2", "libtar32.so",
         "Tar", "-xfo", tarThrough7z},
    };

    bool allWithin = true;
    std::vector<std::string> summary;
    for (const Case &c : cases) {
        if (!buildArchiveOnce(work, c.archive, c.source, c.buildCommand, c.tool, c.title))
            continue;
        const fs::path archive = work / c.archive;
        std::vector<std::unique_ptr<Contender>> contenders =
            makeContenders(c.title, c.library, c.exportName, c.options, c.sevenZip);
        const Rounds rounds = runRounds(contenders, archive, work, runs, c.title);
        if (rounds.failed) {
            allWithin = false;
            continue;
        }
        std::printf("%s (%s, %.1f MB)\n", c.title.c_str(), c.archive.c_str(),
                    static_cast<double>(fs::file_size(archive)) / 1e6);
        printRounds(contenders, rounds);
        const auto &times = rounds.times;
        if (!times.count("ours"))
            continue;
        const double ours = median(times.at("ours"));
        char line[256];
        if (times.count("bsdtar")) {
            const double ratio = ours / median(times.at("bsdtar"));
            const bool within = ratio <= kBar;
            allWithin = allWithin && within;
            std::snprintf(line, sizeof line, "%-30s ours / bsdtar = %.2f  %s %.2f", c.title.c_str(), ratio,
                          within ? "within" : "ABOVE", kBar);
            summary.push_back(line);
        }
        if (times.count("7z")) {
            std::snprintf(line, sizeof line, "%-30s ours / 7z     = %.2f", c.title.c_str(),
                          ours / median(times.at("7z")));
            summary.push_back(line);
        }
    }
    std::printf("\nratios:\n");
    for (const std::string &line : summary)
        std::printf("  %s\n", line.c_str());
    return allWithin ? 0 : 1;
}
