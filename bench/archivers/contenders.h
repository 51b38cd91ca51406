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
    // Extracts archive into the empty folder out; the seconds it took, or a
    // negative value when the extraction failed.
    virtual double extract(const std::filesystem::path &archive, const std::filesystem::path &out) = 0;
};

// Our library file (in the bin folder), its extraction export and option text.
std::unique_ptr<Contender> makeLibraryContender(const std::string &file, const std::string &exportName,
                                                const std::string &options);
// A shell command; {a} is replaced by the archive, {o} by the output folder.
std::unique_ptr<Contender> makeCommandContender(const std::string &name, const std::string &commandTemplate);

} // namespace bench
