// Many small files in every family: 30,000 files of 60 to 200 bytes in 300
// folders, made into a ZIP (zip), an LZH (jlha -lh5-), a tar and a tar.gz
// (GNU tar), an ARJ (arj) and a cabinet (gcab, MSZIP), each extracted by our
// library (through its exported function, each call in a fresh process of
// this program) and by every other program that reads the format (bsdtar,
// GNU tar, 7z, arj, gcab) into fresh folders on the same disk, medians of
// several rounds in rotating order. Prints the times side by side, ours /
// the fastest other (bar 0.90), and the memory growth of each: the peak on
// the 30,000 files less the peak on an archive of one file (ours at most
// 2 x bsdtar's growth, or 100 bytes an entry where bsdtar's is within that).
// Exit 1 when a bar is missed.
//
//   bench_smallfiles [--work DIR] [--runs N] [--only SUFFIX]
//
// --only zip|lzh|tar|tar.gz|arj|cab measures that family alone.
#include "bench/archivers/contenders.h"
#include "bench/archivers/corpus.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <random>
#include <string>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;
using namespace bench;

namespace {

// The corpus and the archives are kept between runs and not checked against these numbers. After a
// change the work folder has to be emptied, or the old files are measured and their memory is
// divided by the new kFiles.
constexpr int kFolders = 300;
constexpr int kFilesPerFolder = 100;
constexpr int kFiles = kFolders * kFilesPerFolder;
// Ours over the fastest other program, so ours may take at most 90 % of that program's time.
constexpr double kTimeBar = 0.90;
constexpr double kGrowthBar = 2.0;              // ours / bsdtar
// Over 30,000 files this allows 3,000,000 bytes, about 2.9 MB.
constexpr double kStreamingBytesPerEntry = 100; // where bsdtar's growth is within this

// count files of 60 to 200 bytes of text in folders of perFolder (made once).
void makeSmallFiles(const fs::path &root, int folders, int perFolder, uint32_t seed) {
    if (fs::exists(root / ".complete"))
        return;
    fs::remove_all(root);
    std::mt19937 rng(seed);
    static const char *const kWords[] = {"alpha",  "beta", "gamma", "delta", "report", "note",  "data",
                                         "figure", "plan", "memo",  "draft", "final",  "index", "list"};
    for (int f = 0; f < folders; ++f) {
        char folder[32];
        std::snprintf(folder, sizeof folder, "f%03d", f);
        fs::create_directories(root / folder);
        for (int i = 0; i < perFolder; ++i) {
            // rng() % 141 gives 0 to 140, hence 60 to 200 bytes. The loop below adds whole words
            // until the size is reached, and resize cuts the excess off the last one.
            const size_t size = 60 + rng() % 141;
            std::string text;
            while (text.size() < size) {
                text += kWords[rng() % (sizeof kWords / sizeof *kWords)];
                text += (rng() % 9 == 0) ? '\n' : ' ';
            }
            text.resize(size);
            char name[32];
            std::snprintf(name, sizeof name, "file%03d.txt", i);
            std::ofstream(root / folder / name, std::ios::binary)
                .write(text.data(), static_cast<std::streamsize>(text.size()));
        }
    }
    // Written last, so it exists only when the files before it were gone through. Its name does
    // not match f*, which keeps it out of the archives built with that pattern.
    std::ofstream(root / ".complete") << "done\n";
}

// Goes on behind the inserted text, so a replacement that contains the searched text is not
// replaced again. The searched text must not be empty, since that is found at each position and
// the loop would not end.
std::string replaceAll(std::string text, const std::string &from, const std::string &to) {
    for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
    return text;
}

// The name is the printed label and the key of the results; tool is the program looked for before
// the command is used.
struct Peer {
    std::string name;
    std::string tool;
    std::string command; // {a} the archive, {o} the output folder
};

// suffix is both the ending of the archive files and the word --only takes. tool builds the
// archive, and the family is skipped without it.
struct Family {
    std::string title;
    std::string suffix;
    std::string tool;
    std::string build; // in the source folder: {a} the archive; {f} what to put in
    std::string library, exportName, options;
    std::vector<Peer> peers;
};

struct Result {
    double median = -1;
    long peakKb = 0;
};

// Runs every contender on archive, rounds times in rotating order.
std::map<std::string, Result> measure(const fs::path &archive, std::vector<std::unique_ptr<Contender>> &who,
                                      const fs::path &work, int rounds) {
    std::map<std::string, std::vector<double>> times;
    std::map<std::string, Result> results;
    for (int round = 0; round < rounds; ++round) {
        for (size_t k = 0; k < who.size(); ++k) {
            // Each round starts one further on: with three contenders round 0 runs 0, 1, 2 and
            // round 1 runs 1, 2, 0, so the place in the order does not favour the same one each
            // time.
            Contender &c = *who[(k + static_cast<size_t>(round)) % who.size()];
            const fs::path out = work / "out" / c.name();
            fs::remove_all(out);
            fs::create_directories(out);
            // Settles the disk before the next start, so a contender does not pay for the files
            // the one before it wrote or deleted.
            sync();
            const Contender::Run run = c.extract(archive, out);
            fs::remove_all(out);
            sync();
            if (run.seconds < 0) {
                std::printf("    %s failed on %s\n", c.name().c_str(), archive.filename().c_str());
                continue;
            }
            times[c.name()].push_back(run.seconds);
            // The highest peak of the rounds is kept, while the time is their median.
            results[c.name()].peakKb = std::max(results[c.name()].peakKb, run.peakKb);
        }
    }
    for (auto &[name, list] : times)
        results[name].median = median(list);
    return results;
}

} // namespace

int main(int argc, char **argv) {
    // The mode for a single extraction in a process of its own. It comes before all other setup,
    // so the peak memory of that process holds nothing of the benchmark's own work.
    if (argc == 5 && !std::strcmp(argv[1], "--one"))
        return runOneExtraction(argv[2], argv[3], argv[4]);
    // Line buffering shows each line at once even when the output goes to a file or a pipe.
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    fs::path work = binFolder().parent_path() / "bench-smallfiles";
    int runs = 3;
    std::string only;
    std::vector<char *> args(argv, argv + argc);
    // Takes --only and its value out of the arguments, because readWorkAndRuns gets only what
    // remains. The bound i + 1 makes sure that a value follows.
    for (size_t i = 1; i + 1 < args.size(); ++i)
        if (!std::strcmp(args[i], "--only")) {
            only = args[i + 1];
            args.erase(args.begin() + static_cast<long>(i), args.begin() + static_cast<long>(i) + 2);
            break;
        }
    if (!readWorkAndRuns(static_cast<int>(args.size()), args.data(),
                         "[--work DIR] [--runs N] [--only SUFFIX]", work, runs))
        return 2;
    fs::create_directories(work);
    std::printf("work folder %s, %d rounds; %d files of 60-200 bytes in %d folders\n", work.c_str(), runs,
                kFiles, kFolders);
    std::fflush(stdout);
    makeSmallFiles(work / "many", kFolders, kFilesPerFolder, 7);
    // The archive of one file gives the memory a program needs just to start and open the format;
    // subtracted from the other peak, it leaves what grows with the entries.
    makeSmallFiles(work / "one", 1, 1, 8);
    // With TZ unset, glibc looks at /etc/localtime again on time conversions, which adds up over
    // thousands of entries. The final 0 keeps a value the user has set.
    setenv("TZ", ":/etc/localtime", 0);

    const std::string sevenZip = "7z x -y -o{o} {a} >/dev/null";
    // The values follow the order of Family's fields. 7z is absent from tar.gz because it would
    // unpack only the outer gzip layer and leave a .tar. The quoted '*' reaches arj itself instead
    // of the shell, so the marker file is excluded by name, and the empty input keeps arj from
    // waiting for an answer.
    const std::vector<Family> families = {
        {"ZIP",
         "zip",
         "zip",
         "zip -q -r {a} {f}",
         "libunzip32.so",
         "UnZip",
         "-x",
         {{"bsdtar", "bsdtar", "bsdtar -xf {a} -C {o}"}, {"7z", "7z", sevenZip}}},
        {"LZH -lh5-",
         "lzh",
         "jlha",
         "jlha ao5q {a} {f}",
         "libunlha32.so",
         "Unlha",
         "x -+",
         {{"bsdtar", "bsdtar", "bsdtar -xf {a} -C {o}"}, {"7z", "7z", sevenZip}}},
        {"tar",
         "tar",
         "tar",
         "tar -cf {a} {f}",
         "libtar32.so",
         "Tar",
         "-xfo",
         {{"bsdtar", "bsdtar", "bsdtar -xf {a} -C {o}"},
          {"GNU tar", "tar", "tar -xf {a} -C {o}"},
          {"7z", "7z", sevenZip}}},
        {"tar.gz",
         "tar.gz",
         "tar",
         "tar -czf {a} {f}",
         "libtar32.so",
         "Tar",
         "-xfo",
         {{"bsdtar", "bsdtar", "bsdtar -xf {a} -C {o}"}, {"GNU tar", "tar", "tar -xzf {a} -C {o}"}}},
        {"ARJ",
         "arj",
         "arj",
         "arj a -r -y -x.complete {a} '*' </dev/null",
         "libunarj32j.so",
         "Unarj",
         "x",
         {{"7z", "7z", sevenZip}, {"arj", "arj", "cd {o} && arj x -y {a} >/dev/null"}}},
        {"CAB (MSZIP)",
         "cab",
         "gcab",
         "gcab -c -z {a} {f}",
         "libcab32.so",
         "Cab",
         "-x",
         {{"bsdtar", "bsdtar", "bsdtar -xf {a} -C {o}"},
          {"gcab", "gcab", "gcab -x -C {o} {a}"},
          {"7z", "7z", sevenZip}}},
    };

    bool allWithin = true;
    std::vector<std::string> summary;
    for (const Family &family : families) {
        if (!only.empty() && family.suffix != only)
            continue;
        if (!haveProgram(family.tool)) {
            std::printf("%s: skipped, %s is not installed\n", family.title.c_str(), family.tool.c_str());
            continue;
        }
        std::map<std::string, fs::path> archives;
        bool built = true;
        for (const char *corpus : {"many", "one"}) {
            const fs::path archive = work / (std::string(corpus) + "." + family.suffix);
            archives[corpus] = archive;
            if (fs::exists(archive))
                continue;
            // The suffix stays at the end, as in many-part.zip, because archivers may go by the
            // ending or add their own. The rename below gives the final name only to a finished
            // archive.
            const fs::path partial = work / (std::string(corpus) + "-part." + family.suffix);
            fs::remove(partial);
            // gcab is given the files themselves; the other patterns name the folders and leave
            // the descent to the tool.
            const std::string what = family.tool == "gcab" ? "f*/*" : "f*";
            const std::string command =
                replaceAll(replaceAll(family.build, "{a}", "'" + partial.string() + "'"), "{f}", what);
            if (!runIn(work / corpus, command + " >/dev/null") || !fs::exists(partial)) {
                std::printf("%s: skipped, the %s archive could not be built\n", family.title.c_str(), corpus);
                built = false;
                break;
            }
            fs::rename(partial, archive);
        }
        if (!built)
            continue;
        std::vector<std::unique_ptr<Contender>> who;
        // Null when the library cannot be used; the other programs are then still measured, but
        // the family gets no verdict.
        if (auto ours = makeLibraryContender((binFolder() / family.library).string(), family.exportName,
                                             family.options))
            who.push_back(std::move(ours));
        for (const Peer &peer : family.peers)
            if (haveProgram(peer.tool))
                who.push_back(makeCommandContender(peer.name, peer.command));
        const auto many = measure(archives["many"], who, work, runs);
        // One round is enough here, since only the peak memory of this archive is used, not its
        // time.
        const auto one = measure(archives["one"], who, work, 1);

        std::printf("%s (%s, %.1f MB)\n", family.title.c_str(), archives["many"].filename().c_str(),
                    static_cast<double>(fs::file_size(archives["many"])) / 1e6);
        double best = -1;
        std::string bestName;
        for (const auto &c : who) {
            const Result &r = many.count(c->name()) ? many.at(c->name()) : Result{};
            // Without a figure for the one-file archive the base is 0, and the whole peak is
            // printed as growth.
            const long base = one.count(c->name()) ? one.at(c->name()).peakKb : 0;
            // A growth of 1,500 KB, for example, is 1,536,000 bytes over 30,000 files, or 51 bytes
            // an entry.
            std::printf("  %-8s median %.3f s  peak %6.1f MB  growth %6.2f MB (%5.0f bytes an entry)\n",
                        c->name().c_str(), r.median, r.peakKb / 1024.0, (r.peakKb - base) / 1024.0,
                        (r.peakKb - base) * 1024.0 / kFiles);
            if (c->name() != "ours" && r.median > 0 && (best < 0 || r.median < best)) {
                best = r.median;
                bestName = c->name();
            }
        }
        // Without a time for ours or for any other program there is nothing to compare: the family
        // adds no line to the summary and leaves the exit code as it is.
        if (!many.count("ours") || many.at("ours").median <= 0 || best <= 0)
            continue;
        // For example, 0.45 s against 0.60 s gives 0.75 and is within the bar; 0.57 s gives 0.95
        // and is above it.
        const double ratio = many.at("ours").median / best;
        const bool fast = ratio <= kTimeBar;
        char line[256];
        std::snprintf(line, sizeof line, "%-12s time   ours / %-7s = %.2f  %s %.2f", family.title.c_str(),
                      bestName.c_str(), ratio, fast ? "within" : "ABOVE", kTimeBar);
        summary.push_back(line);
        allWithin = allWithin && fast;
        // Memory is judged only where bsdtar ran on both archives, so a family without it among
        // its peers, such as ARJ, has the time bar alone.
        if (many.count("bsdtar") && one.count("bsdtar") && one.count("ours")) {
            const double ours = static_cast<double>(many.at("ours").peakKb - one.at("ours").peakKb) * 1024.0;
            const double bsdtar =
                static_cast<double>(many.at("bsdtar").peakKb - one.at("bsdtar").peakKb) * 1024.0;
            // When bsdtar hardly grows, twice its growth would be a limit close to zero and mostly
            // noise, so ours is held to the fixed 100 bytes an entry instead. If bsdtar grows by 5
            // MB, ours may grow by 10 MB.
            const bool streams = bsdtar <= kStreamingBytesPerEntry * kFiles;
            const bool small =
                streams ? ours <= kStreamingBytesPerEntry * kFiles : ours <= kGrowthBar * bsdtar;
            std::snprintf(line, sizeof line, "%-12s memory growth ours %.2f MB, bsdtar %.2f MB: %s (%s)",
                          family.title.c_str(), ours / 1048576.0, bsdtar / 1048576.0,
                          small ? "within" : "ABOVE",
                          streams ? "at most 100 bytes an entry" : "at most 2 x bsdtar's");
            summary.push_back(line);
            allWithin = allWithin && small;
        }
    }
    std::printf("\nratios:\n");
    // The verdicts were collected during the run, so they stand together here instead of between
    // the tables of the families.
    for (const std::string &line : summary)
        std::printf("  %s\n", line.c_str());
    return allWithin ? 0 : 1;
}
