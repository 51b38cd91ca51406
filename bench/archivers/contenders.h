// The extractors compared: one of our libraries through its exported C
// function, and external programs. Each run extracts into a fresh folder.
#pragma once

#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace bench {

class Contender {
  public:
    virtual ~Contender() = default;
    virtual std::string name() const = 0;
    struct Run {
        double seconds = -1.0; // negative: the extraction failed
        long peakKb = 0;       // peak resident memory of the process that extracted
    };
    // Extracts archive into the empty folder out, in a child process.
    virtual Run extract(const std::filesystem::path &archive, const std::filesystem::path &out) = 0;
};

// Our library file (in the bin folder), its extraction export and option text.
std::unique_ptr<Contender> makeLibraryContender(const std::string &file, const std::string &exportName,
                                                const std::string &options);
// The child side of a library run: loads file, calls exportName with line,
// prints the seconds of the call; the exit code 0 when the call succeeded.
int runOneExtraction(const char *file, const char *exportName, const char *line);

// A shell command; {a} is replaced by the archive, {o} by the output folder.
std::unique_ptr<Contender> makeCommandContender(const std::string &name, const std::string &commandTemplate);

// The contenders of one case: ours (library, a file in the bin folder; when it
// is not built a line under title says so), then bsdtar and 7z (through
// sevenZipCommand) where they are installed.
std::vector<std::unique_ptr<Contender>> makeContenders(const std::string &title, const std::string &library,
                                                       const std::string &exportName,
                                                       const std::string &options,
                                                       const std::string &sevenZipCommand);

// The times and peak memory of every contender over several rounds.
struct Rounds {
    std::map<std::string, std::vector<double>> times;
    std::map<std::string, long> peakKb;
    bool failed = false; // a contender failed (said on a line of its own); the rounds stopped
};
// runs rounds, the contenders in rotating order, each extracting archive into
// a fresh folder under work/out (synced before and after, removed after).
Rounds runRounds(std::vector<std::unique_ptr<Contender>> &contenders, const std::filesystem::path &archive,
                 const std::filesystem::path &work, int runs, const std::string &title);
// One line per contender: its median, peak memory and every time.
void printRounds(const std::vector<std::unique_ptr<Contender>> &contenders, const Rounds &rounds);

// Shared by the benchmarks that use these contenders.

// The middle value of v (the upper of the two middle ones); -1 when empty.
double median(std::vector<double> v);

// The folder of this program, or the current folder when it cannot be read.
std::filesystem::path binFolder();

// Reads --work DIR and --runs N (at least 1) into work and runs, which hold
// the defaults. On any other argument prints "usage: PROGRAM usage" and
// returns false.
bool readWorkAndRuns(int argc, char **argv, const char *usage, std::filesystem::path &work, int &runs);

} // namespace bench
