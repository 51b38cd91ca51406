// What the C functions of every library share: the busy flag, the background
// mode, and the frame of the check and extraction calls on a family's
// description (archive_family.h): parse the command line, open the input,
// answer what the core answers, run the family's reader in a session, write
// the report into the output area, never throw.
//
// A front-end describes its family and exports its functions with one macro,
// under the names its list in archivers/include/archiver_exports.h gives:
//
//   constexpr archcore::ArchiveFamily kZip{.kind = "a ZIP archive",
//       .form = archcore::CommandForm::Standard, .version = 100,
//       .options = options, .bid = bid, .reader = reader};
//   ARCHCORE_EXPORT_LIBRARY(kZip, Standard, ARCHIVER_EXPORTS_UNZIP32)
//
// The second argument is the family's command form, which also decides the
// extraction export's signature (Ish: no owner window); a family without a
// check export (TAR32) has none in its list.
//
// Each library links its own copy of the core with hidden symbols, so the
// busy flag is per library.
#pragma once

#include "archivers/core/archive_family.h"
#include "archivers/core/outcome.h"
#include "archivers/core/progress.h"
#include "archivers/include/archiver_api.h"
#include "archivers/include/archiver_exports.h"
#include "archivers/include/command_line.h"

#include <atomic>
#include <cstdint>

namespace archcore {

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

// The whole extraction call of a family: busy flag held, the command line
// parsed in the family's form and its switches turned into options (a bad
// one gives ARC_ERROR_BAD_COMMAND), the input opened, the core's answers
// given, the reader run in a session on the destination; exceptions become
// ARC_ERROR_INTERNAL; the report is written into output (cut to size).
int32_t runFamilyExtraction(const ArchiveFamily &family, const char *commandLine, char *output,
                            uint32_t size);
// 1 when the family bids Yes on the file, 0 otherwise (also for a null or
// empty path, a file that cannot be opened and a zero-byte file).
int32_t runFamilyCheck(const ArchiveFamily &family, const char *path, int32_t mode);

} // namespace archcore

#define ARCHCORE_EXPORT_LIBRARY(family, Form, Exports) Exports(ARCHCORE_EXPORT_FUNCTIONS_, family, Form)

#define ARCHCORE_EXPORT_FUNCTIONS_(family, Form, VersionName, BackgroundName, RunningName, ExtractName,      \
                                   ProgressName, ...)                                                        \
    static_assert((family).form == archcore::CommandForm::Form, "the family's command form");                \
    extern "C" ARCHIVER_EXPORT uint16_t ARCHIVER_CALL VersionName(void) {                                    \
        return (family).version;                                                                             \
    }                                                                                                        \
    extern "C" ARCHIVER_EXPORT int32_t ARCHIVER_CALL BackgroundName(int32_t on) {                            \
        return archcore::setBackgroundMode(on);                                                              \
    }                                                                                                        \
    extern "C" ARCHIVER_EXPORT int32_t ARCHIVER_CALL RunningName(void) {                                     \
        return archcore::libraryBusyFlag().busy() ? 1 : 0;                                                   \
    }                                                                                                        \
    ARCHCORE_EXTRACT_EXPORT_##Form(ExtractName, family) ARCHCORE_EXPORT_PROGRESS(ProgressName)               \
        __VA_OPT__(ARCHCORE_CHECK_EXPORT_(__VA_ARGS__, family))

#define ARCHCORE_EXTRACT_EXPORT_Standard(ExtractName, family)                                                \
    extern "C" ARCHIVER_EXPORT int32_t ARCHIVER_CALL ExtractName(intptr_t owner, const char *commandLine,    \
                                                                 char *output, uint32_t size) {              \
        (void)owner;                                                                                         \
        return archcore::runFamilyExtraction((family), commandLine, output, size);                           \
    }

#define ARCHCORE_EXTRACT_EXPORT_Ish(ExtractName, family)                                                     \
    extern "C" ARCHIVER_EXPORT int32_t ARCHIVER_CALL ExtractName(const char *commandLine, char *output,      \
                                                                 uint32_t size) {                            \
        return archcore::runFamilyExtraction((family), commandLine, output, size);                           \
    }

#define ARCHCORE_CHECK_EXPORT_(CheckName, family)                                                            \
    extern "C" ARCHIVER_EXPORT int32_t ARCHIVER_CALL CheckName(const char *path, int32_t mode) {             \
        return archcore::runFamilyCheck((family), path, mode);                                               \
    }
