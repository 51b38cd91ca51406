// The exported C functions of UNLHA32 (libunlha32.so).
#include "archivers/core/library_exports.h"
#include "archivers/core/word_command.h"
#include "archivers/unlha32/lzh_extract.h"

namespace {

int32_t extractLzh(const archcore::CommandLine &line, archcore::Outcome &outcome) {
    std::string why;
    const std::optional<archcore::ExtractOptions> options = archcore::parseWordCommand(line.switches, why);
    if (!options) {
        outcome.failed(ARC_ERROR_BAD_COMMAND, "", why);
        return outcome.code();
    }
    archcore::lzh::extractArchive(line.archive, line.destination, *options, outcome);
    return outcome.code();
}

bool checkLzh(const char *path) {
    return archcore::lzh::isLzhArchive(path);
}

} // namespace

ARCHCORE_EXPORT_COMMON(UnlhaGetVersion, UnlhaSetBackGroundMode, UnLhaGetRunning, 100)
ARCHCORE_EXPORT_CHECK(UnlhaCheckArchive, checkLzh)
ARCHCORE_EXPORT_EXTRACT(Unlha, archcore::CommandForm::Standard, extractLzh)
ARCHCORE_EXPORT_PROGRESS(UnlhaSetProgress)
