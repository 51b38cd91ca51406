// Extraction speed of a large method-1 ARJ archive: libunarj32j.so (through
// its exported Unarj call, files written to disk) against `7z x` and
// `arj x` on the same archive, interleaved, medians of several rounds.
//
//   arj_bench [work folder] [rounds]
//
// The work folder gets a generated text (about 144 MB) and its archive made
// with `arj a -m1` on the first run; later runs reuse them.
#include <dlfcn.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "archivers/include/archiver_api.h"

namespace fs = std::filesystem;

namespace {

constexpr uint64_t kTextBytes = 144'000'000;

// Prose-like text: words drawn with Zipf-like frequencies from a fixed
// vocabulary, sentences and lines of varying length. Deterministic.
void writeText(const fs::path &path) {
    // The fixed seed makes the text repeatable, so that times from separate work folders can be
    // compared.
    std::mt19937_64 rng(20240229);
    const char *syllables[] = {"ka",  "ki", "ku", "ke", "ko",  "sa",  "shi", "su", "se", "so",  "ta",  "chi",
                               "tsu", "te", "to", "na", "ni",  "nu",  "ne",  "no", "ha", "hi",  "fu",  "he",
                               "ho",  "ma", "mi", "mu", "me",  "mo",  "ya",  "yu", "yo", "ra",  "ri",  "ru",
                               "re",  "ro", "wa", "n",  "the", "and", "of",  "in", "is", "was", "for", "on"};
    const size_t syllableCount = sizeof syllables / sizeof syllables[0];
    // Each word joins one to four syllables. The same word may come up twice, which only makes it
    // more frequent.
    std::vector<std::string> words(40000);
    for (auto &w : words) {
        const int n = 1 + static_cast<int>(rng() % 4);
        for (int i = 0; i < n; ++i)
            w += syllables[rng() % syllableCount];
    }
    // Zipf-like: index = floor(N^u) - 1 for uniform u.
    std::uniform_real_distribution<double> uniform(0.0, 1.0);
    const double logN = std::log(static_cast<double>(words.size()));
    std::string out;
    // The loop below finishes its last sentence and so runs past kTextBytes. A sentence has at
    // most 16 words of 12 letters with 2 characters after each, 224 bytes, so the spare 256 avoid
    // a reallocation.
    out.reserve(kTextBytes + 256);
    while (out.size() < kTextBytes) {
        const int count = 6 + static_cast<int>(rng() % 11);
        for (int i = 0; i < count; ++i) {
            // With 40000 words, u = 0 gives index 0, u = 0.5 gives about 199 and u near 1 gives
            // about 39999. Half of all draws thus fall on the first 200 or so words. The
            // exponential is at least 1, so the subtraction cannot wrap.
            size_t index = static_cast<size_t>(std::exp(uniform(rng) * logN)) - 1;
            // Keeps a result rounded up at the top end inside the vocabulary.
            index = std::min(index, words.size() - 1);
            // A copy, because the capital letter below must not stay in the vocabulary.
            std::string w = words[index];
            // Works because every syllable starts with a lower-case ASCII letter: "ka" becomes
            // "Ka".
            if (i == 0)
                w[0] = static_cast<char>(w[0] - 'a' + 'A');
            out += w;
            out += i + 1 == count ? ".\n" : (rng() % 9 == 0 ? ", " : " ");
        }
    }
    std::ofstream(path, std::ios::binary).write(out.data(), static_cast<std::streamsize>(out.size()));
}

double seconds(std::chrono::steady_clock::time_point from) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - from).count();
}

// Averages the two middle values of an even count: 1, 2, 3 and 10 give 2.5. v must not be empty;
// main keeps to this, since rounds is at least 1 and a program's times are used only if it was
// found.
double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.size() % 2 ? v[v.size() / 2] : (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2;
}

std::string quoted(const fs::path &p) {
    return "'" + p.string() + "'";
}

// Returns the status of std::system, not a plain exit code, so callers only compare it with 0.
int run(const std::string &command) {
    return std::system(command.c_str());
}

} // namespace

int main(int argc, char **argv) {
    // The library is looked for beside this program, while the default work folder lies next to
    // the program's folder: build/bin leads to build/bench-arj-work.
    const fs::path self = fs::canonical("/proc/self/exe").parent_path();
    const fs::path work = argc > 1 ? fs::path(argv[1]) : self.parent_path() / "bench-arj-work";
    const int rounds = argc > 2 ? std::max(1, std::atoi(argv[2])) : 5;
    fs::create_directories(work);
    const fs::path text = work / "novel.txt";
    const fs::path archive = work / "bigtext-m1.arj";

    // Only the archive decides whether anything is made. If the text was deleted since, it is not
    // written again and its size is shown as 0.
    if (!fs::exists(archive)) {
        std::printf("making %s ...\n", archive.c_str());
        writeText(text);
        // Changing into the work folder first lets arj store the bare name novel.txt, without a
        // path.
        if (run("cd " + quoted(work) + " && arj a -m1 -y -i " + quoted(archive.filename()) +
                " novel.txt >/dev/null") != 0) {
            std::fprintf(stderr, "arj failed (is the Debian package arj installed?)\n");
            return 1;
        }
    }
    const uint64_t original = fs::exists(text) ? fs::file_size(text) : 0;
    std::printf("archive: %s, %.1f MB holding %.1f MB\n", archive.c_str(), fs::file_size(archive) / 1e6,
                original / 1e6);

    void *lib = dlopen((self / "libunarj32j.so").c_str(), RTLD_NOW);
    if (!lib) {
        std::fprintf(stderr, "cannot load libunarj32j.so: %s\n", dlerror());
        return 1;
    }
    const auto unarj = reinterpret_cast<ArchiverExtractFn>(dlsym(lib, "Unarj"));
    if (!unarj)
        return 1;
    const bool have7z = run("command -v 7z >/dev/null") == 0;
    const bool haveArj = run("command -v arj >/dev/null") == 0;

    std::vector<double> ours, sevenZip, arjTimes;
    for (int round = 0; round < rounds; ++round) {
        const fs::path out = work / "out";
        fs::remove_all(out);
        fs::create_directories(out);
        const std::string line = "x -+ \"" + archive.string() + "\" \"" + out.string() + "/\"";
        char output[256] = {};
        // Only the call itself is timed here; loading the library came before the rounds. The
        // times of the two programs below include starting a shell and the program.
        auto start = std::chrono::steady_clock::now();
        const int32_t code = unarj(0, line.c_str(), output, sizeof output);
        ours.push_back(seconds(start));
        if (code != 0) {
            std::fprintf(stderr, "Unarj failed with %d: %s\n", code, output);
            return 1;
        }
        fs::remove_all(out);

        if (have7z) {
            fs::create_directories(out);
            start = std::chrono::steady_clock::now();
            run("7z x -y -o" + quoted(out) + " " + quoted(archive) + " >/dev/null");
            sevenZip.push_back(seconds(start));
            fs::remove_all(out);
        }
        if (haveArj) {
            fs::create_directories(out);
            start = std::chrono::steady_clock::now();
            // arj is given no output folder and extracts into the current one, hence the cd.
            run("cd " + quoted(out) + " && arj x -y -i " + quoted(archive) + " >/dev/null");
            arjTimes.push_back(seconds(start));
            fs::remove_all(out);
        }
    }
    const double mine = median(ours);
    struct rusage usage {};
    // The peak covers the whole life of this process. In a run that also made the archive it
    // includes the text of over 144 MB held in memory by writeText.
    getrusage(RUSAGE_SELF, &usage);
    std::printf("libunarj32j  median %.3f s (%d rounds), peak RSS of this process %.1f MB\n", mine, rounds,
                usage.ru_maxrss / 1024.0);
    bool overBar = false;
    if (have7z) {
        const double t = median(sevenZip);
        std::printf("7z x         median %.3f s   ours / 7z  = %.3f (bar: 1.05)\n", t, mine / t);
        // Only the ratio to 7z decides the exit code: 2.2 s against 2.0 s is 1.10 and gives 1.
        // Without 7z the result is 0, and the ratio to arj is only printed.
        overBar = mine / t > 1.05;
    }
    if (haveArj) {
        const double t = median(arjTimes);
        std::printf("arj x        median %.3f s   ours / arj = %.3f\n", t, mine / t);
    }
    return overBar ? 1 : 0;
}
