// Deflate at full speed: the 144 MB of text in 60 files of the archivers
// benchmark as .tar.gz (GNU tar), ZIP (zip) and an MSZIP cabinet (gcab -z),
// extracted through TAR32, UNZIP32 and CAB32's exported functions against
// bsdtar, GNU tar and 7z into fresh folders on the same disk, and the .tar.gz
// decompressed by `igzip -dc` to /dev/null (the inflate limit). ZIP also with
// our library held to one core against bsdtar and `7z -mmt=1`. Rounds rotate
// the order; prints medians and the ratios against their bars (exit 1 when
// one is missed):
//   tar.gz  ours / faster of bsdtar and GNU tar <= 0.50, ours / igzip -dc <= 1.30
//   ZIP     ours / faster of bsdtar and 7z <= 0.30, ours on one core / faster of bsdtar and 7z -mmt=1 <= 0.60
//   CAB     ours / faster of bsdtar and 7z, printed only (no bar)
//
//   bench_inflate [--work DIR] [--runs N]
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <memory>
#include <sched.h>
#include <string>
#include <unistd.h>
#include <vector>

#include "bench/archivers/contenders.h"
#include "bench/archivers/corpus.h"

namespace fs = std::filesystem;
using namespace bench;

namespace {

// Our library with its process (and so every worker it starts) held to one
// processor: the library's time on a single core. The child process that
// runs the library inherits the affinity.
class OneCore final : public Contender {
  public:
    explicit OneCore(std::unique_ptr<Contender> inner) : inner_(std::move(inner)) {}
    std::string name() const override { return "ours-1"; }
    Run extract(const fs::path &archive, const fs::path &out) override {
        cpu_set_t all, one;
        sched_getaffinity(0, sizeof all, &all);
        CPU_ZERO(&one);
        for (int c = 0; c < CPU_SETSIZE; ++c)
            if (CPU_ISSET(c, &all)) {
                CPU_SET(c, &one);
                break;
            }
        sched_setaffinity(0, sizeof one, &one);
        const Run run = inner_->extract(archive, out);
        sched_setaffinity(0, sizeof all, &all);
        return run;
    }

  private:
    std::unique_ptr<Contender> inner_;
};

struct Bar {
    std::string ours;
    std::vector<std::string> others; // the faster of these
    double limit;                    // infinity: the ratio is printed, with no bar
};

struct Case {
    std::string title, archive, buildCommand, tool;
    std::vector<std::unique_ptr<Contender>> contenders;
    std::vector<Bar> bars;
};

bool ensureArchive(const fs::path &work, const Case &c) {
    const fs::path archive = work / c.archive;
    if (fs::exists(archive))
        return true;
    if (!haveProgram(c.tool)) {
        std::printf("%s: skipped, %s is not installed\n", c.title.c_str(), c.tool.c_str());
        return false;
    }
    std::printf("building %s...\n", c.archive.c_str());
    std::fflush(stdout);
    const fs::path partial = work / (c.archive + ".part");
    fs::remove(partial);
    if (!runIn(work / "large", c.buildCommand + " '" + partial.string() + "' d0* >/dev/null") ||
        !fs::exists(partial)) {
        std::printf("%s: skipped, the archive could not be built\n", c.title.c_str());
        return false;
    }
    fs::rename(partial, archive);
    return true;
}

} // namespace

int main(int argc, char **argv) {
    // The child side of one of our library's runs (see contenders.h).
    if (argc == 5 && !std::strcmp(argv[1], "--one"))
        return runOneExtraction(argv[2], argv[3], argv[4]);
    fs::path work = binFolder().parent_path() / "bench-archivers";
    int runs = 5;
    if (!readWorkAndRuns(argc, argv, "[--work DIR] [--runs N]", work, runs))
        return 2;
    fs::create_directories(work);
    std::printf("work folder %s, %d rounds, %ld processors\n", work.c_str(), runs,
                sysconf(_SC_NPROCESSORS_ONLN));
    std::printf("making the text files (once)...\n");
    std::fflush(stdout);
    makeTextFiles(work / "large", 60, 144ull << 20, 1);

    std::vector<Case> cases(2);
    cases[0].title = "tar.gz, 60 files, 144 MB";
    cases[0].archive = "large.tar.gz";
    cases[0].buildCommand = "tar -czf";
    cases[0].tool = "tar";
    if (auto ours = makeLibraryContender((binFolder() / "libtar32.so").string(), "Tar", "-xfo"))
        cases[0].contenders.push_back(std::move(ours));
    cases[0].contenders.push_back(makeCommandContender("bsdtar", "bsdtar -xf {a} -C {o}"));
    cases[0].contenders.push_back(makeCommandContender("gnutar", "tar -xzf {a} -C {o}"));
    cases[0].contenders.push_back(makeCommandContender("igzip", "igzip -dc {a}"));
    cases[0].bars = {{"ours", {"bsdtar", "gnutar"}, 0.50}, {"ours", {"igzip"}, 1.30}};

    cases[1].title = "ZIP (deflate), 60 files, 144 MB";
    cases[1].archive = "large.zip";
    cases[1].buildCommand = "zip -q -r";
    cases[1].tool = "zip";
    const std::string unzip = (binFolder() / "libunzip32.so").string();
    if (auto ours = makeLibraryContender(unzip, "UnZip", "-x"))
        cases[1].contenders.push_back(std::move(ours));
    if (auto ours = makeLibraryContender(unzip, "UnZip", "-x"))
        cases[1].contenders.push_back(std::make_unique<OneCore>(std::move(ours)));
    cases[1].contenders.push_back(makeCommandContender("bsdtar", "bsdtar -xf {a} -C {o}"));
    cases[1].contenders.push_back(makeCommandContender("7z", "7z x -y -o{o} {a}"));
    cases[1].contenders.push_back(makeCommandContender("7z-mmt1", "7z x -mmt=1 -y -o{o} {a}"));
    cases[1].bars = {{"ours", {"bsdtar", "7z"}, 0.30}, {"ours-1", {"bsdtar", "7z-mmt1"}, 0.60}};

    // One folder of 144 MB: a single stream that no reader can split.
    Case cab;
    cab.title = "CAB (MSZIP), 60 files, 144 MB";
    cab.archive = "large.cab";
    cab.buildCommand = "gcab -c -z";
    cab.tool = "gcab";
    if (auto ours = makeLibraryContender((binFolder() / "libcab32.so").string(), "Cab", "-x -n"))
        cab.contenders.push_back(std::move(ours));
    cab.contenders.push_back(makeCommandContender("bsdtar", "bsdtar -xf {a} -C {o}"));
    cab.contenders.push_back(makeCommandContender("7z", "7z x -y -o{o} {a}"));
    cab.bars = {{"ours", {"bsdtar", "7z"}, INFINITY}};
    cases.push_back(std::move(cab));

    bool allWithin = true;
    std::vector<std::string> summary;
    for (Case &c : cases) {
        if (!ensureArchive(work, c))
            continue;
        const fs::path archive = work / c.archive;
        std::map<std::string, std::vector<double>> times;
        bool failed = false;
        for (int round = 0; round < runs && !failed; ++round) {
            for (size_t k = 0; k < c.contenders.size(); ++k) {
                Contender &who = *c.contenders[(k + static_cast<size_t>(round)) % c.contenders.size()];
                const fs::path out = work / "out" / who.name();
                fs::remove_all(out);
                fs::create_directories(out);
                sync();
                const double seconds = who.extract(archive, out).seconds;
                sync();
                fs::remove_all(out);
                if (seconds < 0) {
                    std::printf("%s: %s failed\n", c.title.c_str(), who.name().c_str());
                    failed = true;
                    break;
                }
                times[who.name()].push_back(seconds);
            }
        }
        if (failed) {
            allWithin = false;
            continue;
        }
        std::printf("%s (%s, %.1f MB)\n", c.title.c_str(), c.archive.c_str(),
                    static_cast<double>(fs::file_size(archive)) / 1e6);
        for (const auto &who : c.contenders) {
            std::printf("  %-8s median %.3f s  (", who->name().c_str(), median(times[who->name()]));
            for (double t : times[who->name()])
                std::printf(" %.3f", t);
            std::printf(" )\n");
        }
        for (const Bar &bar : c.bars) {
            if (!times.count(bar.ours))
                continue;
            double best = -1.0;
            std::string bestName;
            for (const std::string &other : bar.others) {
                const double m = median(times[other]);
                if (m > 0 && (best < 0 || m < best)) {
                    best = m;
                    bestName = other;
                }
            }
            if (best <= 0)
                continue;
            const double ratio = median(times[bar.ours]) / best;
            const bool within = ratio <= bar.limit;
            allWithin = allWithin && within;
            char line[256];
            if (std::isinf(bar.limit))
                std::snprintf(line, sizeof line, "%-32s %s / %s = %.2f  (no bar)", c.title.c_str(),
                              bar.ours.c_str(), bestName.c_str(), ratio);
            else
                std::snprintf(line, sizeof line, "%-32s %s / %s = %.2f  %s %.2f", c.title.c_str(),
                              bar.ours.c_str(), bestName.c_str(), ratio, within ? "within" : "ABOVE",
                              bar.limit);
            summary.push_back(line);
        }
    }
    std::printf("\nratios:\n");
    for (const std::string &line : summary)
        std::printf("  %s\n", line.c_str());
    return allWithin ? 0 : 1;
}
