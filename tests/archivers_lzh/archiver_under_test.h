// An archiver library of the build, loaded from the bin folder and called
// through its exported C functions, as the program calls it.
#pragma once

#include <cstdint>
#include <string>

#include "archivers/include/archiver_api.h"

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
    ~ArchiverUnderTest();
    ArchiverUnderTest(const ArchiverUnderTest &) = delete;
    ArchiverUnderTest &operator=(const ArchiverUnderTest &) = delete;

    bool loaded() const { return extract_ != nullptr; }
    const std::string &loadError() const { return error_; }

    uint16_t version() const { return version_(); }
    int32_t setBackground(int32_t on) const { return background_(on); }
    int32_t running() const { return running_(); }
    int32_t check(const std::string &path) const { return check_(path.c_str(), 1); }
    // Calls the extraction with a command line as given; size is the output area's.
    CallResult extract(const std::string &commandLine, uint32_t size = 256) const;
    // The standard form: options, the archive and the destination in quotes.
    CallResult extract(const std::string &options, const std::string &archive,
                       const std::string &destination) const;

  private:
    void *handle_ = nullptr;
    std::string error_;
    ArchiverVersionFn version_ = nullptr;
    ArchiverBackgroundFn background_ = nullptr;
    ArchiverRunningFn running_ = nullptr;
    ArchiverCheckFn check_ = nullptr;
    ArchiverExtractFn extract_ = nullptr;
};

} // namespace archtest
