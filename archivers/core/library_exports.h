// What each library's five C functions share: the busy flag, the background
// mode, and the frame of an extraction call (parse the command line, run the
// family's handler, write the report into the output area, never throw).
//
// A front-end exports its functions with the macros at the end:
//
//   static int32_t extract(const archcore::CommandLine &line, archcore::Outcome &outcome);
//   static bool check(const char *path);
//   ARCHCORE_EXPORT_COMMON(TarGetVersion, TarSetBackGroundMode, TarGetRunning, 100)
//   ARCHCORE_EXPORT_CHECK(UnZipCheckArchive, check)
//   ARCHCORE_EXPORT_EXTRACT(Tar, archcore::CommandForm::Standard, extract)
//   ARCHCORE_EXPORT_EXTRACT_NO_OWNER(IshEx, archcore::CommandForm::Ish, extract)
//   ARCHCORE_EXPORT_PROGRESS(TarSetProgress)               (progress.h)
//
// Each library links its own copy of the core with hidden symbols, so the
// busy flag is per library.
#pragma once

#include "archivers/core/outcome.h"
#include "archivers/core/progress.h"
#include "archivers/include/archiver_api.h"
#include "archivers/include/command_line.h"

#include <atomic>
#include <cstdint>

namespace archcore {

enum class CommandForm { Standard, Ish };

// Counts the extraction calls in flight; calls may come from worker threads.
class BusyFlag {
  public:
    void enter() { count_.fetch_add(1, std::memory_order_acq_rel); }
    void leave() { count_.fetch_sub(1, std::memory_order_acq_rel); }
    bool busy() const { return count_.load(std::memory_order_acquire) > 0; }

  private:
    std::atomic<int> count_{0};
};

BusyFlag &libraryBusyFlag();
int32_t setBackgroundMode(int32_t on);
bool backgroundMode();

using ExtractHandler = int32_t (*)(const CommandLine &line, Outcome &outcome);
using CheckHandler = bool (*)(const char *path);

// The whole extraction call: busy flag held, command line parsed in the given
// form (a bad one gives ARC_ERROR_BAD_COMMAND), handler run with exceptions
// turned into ARC_ERROR_INTERNAL, report written into output (cut to size).
// The handler returns its result code; normally outcome.code().
int32_t runExtraction(CommandForm form, const char *commandLine, char *output, uint32_t size,
                      ExtractHandler handler);
// 1 when the handler accepts the file, 0 otherwise (also for a null path).
int32_t runCheck(const char *path, int32_t mode, CheckHandler handler);

} // namespace archcore

#define ARCHCORE_EXPORT_COMMON(VersionName, BackgroundName, RunningName, versionValue)                       \
    extern "C" ARCHIVER_EXPORT uint16_t ARCHIVER_CALL VersionName(void) {                                    \
        return (versionValue);                                                                               \
    }                                                                                                        \
    extern "C" ARCHIVER_EXPORT int32_t ARCHIVER_CALL BackgroundName(int32_t on) {                            \
        return archcore::setBackgroundMode(on);                                                              \
    }                                                                                                        \
    extern "C" ARCHIVER_EXPORT int32_t ARCHIVER_CALL RunningName(void) {                                     \
        return archcore::libraryBusyFlag().busy() ? 1 : 0;                                                   \
    }

#define ARCHCORE_EXPORT_CHECK(CheckName, handler)                                                            \
    extern "C" ARCHIVER_EXPORT int32_t ARCHIVER_CALL CheckName(const char *path, int32_t mode) {             \
        return archcore::runCheck(path, mode, (handler));                                                    \
    }

#define ARCHCORE_EXPORT_EXTRACT(ExtractName, form, handler)                                                  \
    extern "C" ARCHIVER_EXPORT int32_t ARCHIVER_CALL ExtractName(intptr_t owner, const char *commandLine,    \
                                                                 char *output, uint32_t size) {              \
        (void)owner;                                                                                         \
        return archcore::runExtraction((form), commandLine, output, size, (handler));                        \
    }

#define ARCHCORE_EXPORT_EXTRACT_NO_OWNER(ExtractName, form, handler)                                         \
    extern "C" ARCHIVER_EXPORT int32_t ARCHIVER_CALL ExtractName(const char *commandLine, char *output,      \
                                                                 uint32_t size) {                            \
        return archcore::runExtraction((form), commandLine, output, size, (handler));                        \
    }
