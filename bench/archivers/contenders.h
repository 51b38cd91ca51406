// The extractors compared: one of our libraries through its exported C
// function, and external programs. Each run extracts into a fresh folder.
#pragma once

#include <filesystem>
#include <memory>
#include <string>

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

} // namespace bench
