// Extracting Deflate64 (method 9) ZIPs made by 7z -mm=Deflate64 from 144 MB of
// text: in 60 files (as the other archive benchmarks), and in one file, which
// no reader can split between threads. Our UNZIP32 through its exported
// function against 7z x, fresh folders on the same disk, rounds alternating,
// medians. Prints ours / 7z; the bar is 1.00 (exit 1 above it).
//
//   bench_deflate64 [--work DIR] [--runs N]
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

#include "bench/archivers/contenders.h"
#include "bench/archivers/corpus.h"

namespace fs = std::filesystem;
using namespace bench;

namespace {

constexpr double kBar = 1.00;

} // namespace

int main(int argc, char **argv) {
    // The child side of a library run (each call in a fresh process).
    if (argc == 5 && !std::strcmp(argv[1], "--one"))
        return runOneExtraction(argv[2], argv[3], argv[4]);
    // From build/bin this is build/bench-deflate64, unless --work names another folder.
    fs::path work = binFolder().parent_path() / "bench-deflate64";
    int runs = 5;
    if (!readWorkAndRuns(argc, argv, "[--work DIR] [--runs N]", work, runs))
        return 2;
    if (!haveProgram("7z")) {
        std::printf("7z (p7zip-full) is not installed: nothing to compare with (make bench-deps)\n");
        return 2;
    }
    fs::create_directories(work);
    std::printf("work folder %s, %d rounds\nmaking the text files (once)...\n", work.c_str(), runs);
    // Making the text takes a while, and buffered output would otherwise show the message only
    // later.
    std::fflush(stdout);
    makeTextFiles(work / "large", 60, 144ull << 20, 1); // the text of the other 144 MB benchmarks
    makeTextFiles(work / "single", 1, 144ull << 20, 1);

    struct Case {
        std::string title, archive, source;
    };
    const Case cases[] = {{"Deflate64 ZIP, 60 files, 144 MB", "large64.zip", "large"},
                          {"Deflate64 ZIP, 1 file, 144 MB", "single64.zip", "single"}};
    bool allWithin = true;
    std::vector<std::string> summary;
    for (const Case &c : cases) {
        const fs::path archive = work / c.archive;
        if (!fs::exists(archive)) {
            std::printf("building %s with 7z -mm=Deflate64...\n", c.archive.c_str());
            std::fflush(stdout);
            // Built under another name and renamed when complete, so that an interrupted build is
            // not taken for a finished archive on the next run.
            const fs::path partial = work / (c.archive + ".part.zip");
            // 7z a adds to an archive that already exists, so a leftover has to go first.
            fs::remove(partial);
            // The pattern d0* matches the folders d00 to d09 and leaves out the .complete marker.
            if (!runIn(work / c.source,
                       "7z a -bd -tzip -mm=Deflate64 '" + partial.string() + "' d0* >/dev/null") ||
                !fs::exists(partial)) {
                std::printf("%s: skipped, the archive could not be built\n", c.title.c_str());
                // A case that could not be built or run counts against the exit code, though it
                // gets no line in the summary.
                allWithin = false;
                continue;
            }
            fs::rename(partial, archive);
        }
        std::vector<std::unique_ptr<Contender>> contenders;
        auto ours = makeLibraryContender((binFolder() / "libunzip32.so").string(), "UnZip", "-x");
        if (!ours) {
            std::printf("libunzip32.so is not built\n");
            return 2;
        }
        // The order matters: our library must be contender 0 and 7z contender 1, because the ratio
        // below divides times[0] by times[1].
        contenders.push_back(std::move(ours));
        contenders.push_back(makeCommandContender("7z", "7z x -y -o{o} {a}"));
        std::vector<double> times[2];
        bool failed = false;
        for (int round = 0; round < runs && !failed; ++round) {
            for (size_t k = 0; k < contenders.size(); ++k) {
                // Swaps who goes first: round 0 runs 0 then 1, round 1 runs 1 then 0. Neither
                // always gets the place after the other.
                const size_t who = (k + static_cast<size_t>(round)) % contenders.size();
                const fs::path out = work / "out" / contenders[who]->name();
                fs::remove_all(out);
                fs::create_directories(out);
                // Writes out what is still pending from the cleanup and earlier work, so that it
                // does not slow the timed run.
                sync();
                const double seconds = contenders[who]->extract(archive, out).seconds;
                // Done after the time is taken: the figure leaves out this final flush, and the
                // next contender does not pay for it.
                sync();
                fs::remove_all(out);
                // One failure ends the whole case, so a case that is reported has exactly runs
                // times for each contender.
                if (seconds < 0) {
                    std::printf("%s: %s failed\n", c.title.c_str(), contenders[who]->name().c_str());
                    failed = true;
                    break;
                }
                times[who].push_back(seconds);
            }
        }
        if (failed) {
            allWithin = false;
            continue;
        }
        std::printf("%s (%s, %.1f MB)\n", c.title.c_str(), c.archive.c_str(),
                    static_cast<double>(fs::file_size(archive)) / 1e6);
        for (size_t who = 0; who < 2; ++who) {
            std::printf("  %-5s median %.3f s  (", contenders[who]->name().c_str(), median(times[who]));
            for (double t : times[who])
                std::printf(" %.3f", t);
            std::printf(" )\n");
        }
        const double ratio = median(times[0]) / median(times[1]);
        // Compares the unrounded ratio: 1.004 is printed as 1.00 but still marked ABOVE 1.00.
        const bool within = ratio <= kBar;
        allWithin = allWithin && within;
        char line[256];
        std::snprintf(line, sizeof line, "%-34s ours / 7z = %.2f  %s", c.title.c_str(), ratio,
                      within ? "within 1.00" : "ABOVE 1.00");
        summary.push_back(line);
    }
    // The ratios are repeated together at the end, after the per-round times of all cases.
    std::printf("\nratios (bar %.2f):\n", kBar);
    for (const std::string &line : summary)
        std::printf("  %s\n", line.c_str());
    return allWithin ? 0 : 1;
}
