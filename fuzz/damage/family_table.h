// The archiver families under test: which library, which exported calls, the
// default option text, and how the command line names archive and destination.
#pragma once
#include <filesystem>
#include <string>
#include <vector>

namespace damage {

struct Family {
    std::string name;     // the fixture folder under tests/data
    std::string library;  // file name in the folder of the executables
    std::string extract;  // exported extraction call
    std::string check;    // exported check call, empty when there is none
    bool noOwner = false; // the extraction call takes no owner argument
    bool ishForm = false; // OPTIONS ARCHIVE /F=DESTINATION
};

const std::vector<Family> &families();
const Family *findFamily(const std::string &name);

// What one extraction call is given.
struct CallPlan {
    std::string commandLine;
    std::filesystem::path outputFile; // set for the single-file form
};

// The command line for `archive` extracted into the folder `dest` with the
// family's default option text (a single .gz or .Z goes to a file in `dest`).
CallPlan planCall(const Family &family, const std::filesystem::path &archive,
                  const std::filesystem::path &dest);

// Whether every entry's content is covered by a checksum, so that damage to it
// must be noticed. Plain tar and compress data carry none.
bool contentIsChecked(const Family &family, const std::filesystem::path &fixture);

} // namespace damage
