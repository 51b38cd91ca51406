// An archiver library of the build, loaded from the bin folder and called
// through its exported C functions, as the program calls it.
#pragma once

#include <cstdint>
#include <string>

#include "archivers/include/archiver_api.h"
#include "tests/archivers_core/archiver_exports.h"

namespace archtest {

struct ExportNames {
    const char *file; // "libunlha32.so"
    const char *version;
    const char *background;
    const char *running;
    const char *check;
    const char *extract;
};

extern const ExportNames kUnlha32;
extern const ExportNames kCab32;

struct CallResult {
    int32_t code = -1;
    std::string output; // the output area up to its NUL
};

class ArchiverUnderTest {
  public:
    explicit ArchiverUnderTest(const ExportNames &names);
    ArchiverUnderTest(const ArchiverUnderTest &) = delete;
    ArchiverUnderTest &operator=(const ArchiverUnderTest &) = delete;

    bool loaded() const { return exports_.loaded(); }
    const std::string &loadError() const { return exports_.error; }

    uint16_t version() const { return exports_.version(); }
    int32_t setBackground(int32_t on) const { return exports_.background(on); }
    int32_t running() const { return exports_.running(); }
    int32_t check(const std::string &path) const { return exports_.check(path.c_str(), 1); }
    // Calls the extraction with a command line as given; size is the output area's.
    CallResult extract(const std::string &commandLine, uint32_t size = 256) const;
    // The standard form: options, the archive and the destination in quotes.
    CallResult extract(const std::string &options, const std::string &archive,
                       const std::string &destination) const;

  private:
    testutil::ArchiverExports<ArchiverExtractFn> exports_;
};

} // namespace archtest
