#include "tests/archivers_lzh/archiver_under_test.h"

#include <cstring>
#include <dlfcn.h>
#include <vector>

namespace archtest {

const ExportNames kUnlha32{"libunlha32.so",   "UnlhaGetVersion",   "UnlhaSetBackGroundMode",
                           "UnLhaGetRunning", "UnlhaCheckArchive", "Unlha"};
const ExportNames kCab32{"libcab32.so",   "CabGetVersion",   "CabSetBackGroundMode",
                         "CabGetRunning", "CabCheckArchive", "Cab"};

ArchiverUnderTest::ArchiverUnderTest(const ExportNames &names) {
    const std::string path = std::string(PELIMOOR_BIN_DIR) + "/" + names.file;
    handle_ = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle_) {
        error_ = dlerror();
        return;
    }
    auto bind = [&](const char *name) {
        void *symbol = dlsym(handle_, name);
        if (!symbol)
            error_ += std::string("missing export ") + name + "; ";
        return symbol;
    };
    version_ = reinterpret_cast<ArchiverVersionFn>(bind(names.version));
    background_ = reinterpret_cast<ArchiverBackgroundFn>(bind(names.background));
    running_ = reinterpret_cast<ArchiverRunningFn>(bind(names.running));
    check_ = reinterpret_cast<ArchiverCheckFn>(bind(names.check));
    extract_ = reinterpret_cast<ArchiverExtractFn>(bind(names.extract));
    if (!error_.empty())
        extract_ = nullptr;
}

ArchiverUnderTest::~ArchiverUnderTest() {
    if (handle_)
        dlclose(handle_);
}

CallResult ArchiverUnderTest::extract(const std::string &commandLine, uint32_t size) const {
    // One byte past the area shows whether the library kept to its size.
    std::vector<char> area(size + 1, '\x7f');
    CallResult result;
    result.code = extract_(0, commandLine.c_str(), area.data(), size);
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
