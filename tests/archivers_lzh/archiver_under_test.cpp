/*
 * Runs an archiver library through its exported C functions and returns the code and output text
 * as one result. The quoted-path overload builds a command line and hands it to the general one,
 * which also watches for writes past the output area.
 */
#include "tests/archivers_lzh/archiver_under_test.h"

#include <cstring>
#include <vector>

namespace archtest {

// The names are used to look up the exports, so their uneven letter case matters.
const ExportNames kUnlha32{"libunlha32.so",   "UnlhaGetVersion",   "UnlhaSetBackGroundMode",
                           "UnLhaGetRunning", "UnlhaCheckArchive", "Unlha"};
const ExportNames kCab32{"libcab32.so",   "CabGetVersion",   "CabSetBackGroundMode",
                         "CabGetRunning", "CabCheckArchive", "Cab"};

ArchiverUnderTest::ArchiverUnderTest(const ExportNames &names)
    : exports_(names.file, names.version, names.background, names.running, names.check, names.extract) {}

CallResult ArchiverUnderTest::extract(const std::string &commandLine, uint32_t size) const {
    // One byte past the area shows whether the library kept to its size.
    std::vector<char> area(size + 1, '\x7f');
    // A changed guard byte replaces the output with a marker text. Otherwise strnlen bounds the
    // read, even if the area holds no terminator.
    CallResult result;
    result.code = exports_.extract(0, commandLine.c_str(), area.data(), size);
    if (area[size] != '\x7f')
        result.output = "<<output area overrun>>";
    else if (size > 0)
        result.output.assign(area.data(), strnlen(area.data(), size));
    return result;
}

CallResult ArchiverUnderTest::extract(const std::string &options, const std::string &archive,
                                      const std::string &destination) const {
    return extract(options + " \"" + archive + "\" \"" + destination + "\"");
}

} // namespace archtest
