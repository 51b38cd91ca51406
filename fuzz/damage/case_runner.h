// One extraction call in a child process, so that a crash, a sanitizer
// report or a hang is seen and the run goes on.
#pragma once
#include "fuzz/damage/family_table.h"

#include <cstdint>
#include <filesystem>
#include <string>

namespace damage {

struct LoadedLibrary {
    void *handle = nullptr;
    void *extract = nullptr;
    void *check = nullptr;
};

// Opens the family's library from `binDir`; the error text is empty on success.
std::string loadLibrary(const Family &family, const std::filesystem::path &binDir, LoadedLibrary &lib);

struct CaseResult {
    bool finished = false; // the child reported its results and exited normally
    bool timedOut = false;
    int exitStatus = 0;      // when it exited
    int signal = 0;          // when a signal ended it
    int32_t checkValue = -1; // -1 when the family has no check call
    int32_t code = 0;
    std::string output;      // the library's output area
    std::string diagnostics; // what the child wrote on stderr
};

// Runs the check call and then the extraction call in a child whose working
// folder is `cwd`; stderr goes to `stderrFile`.
CaseResult runCase(const Family &family, const LoadedLibrary &lib, const std::filesystem::path &archive,
                   const std::string &commandLine, const std::filesystem::path &cwd,
                   const std::filesystem::path &stderrFile, int timeoutSeconds);

} // namespace damage
