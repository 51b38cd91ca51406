// The exported C functions of UNARJ32J (libunarj32j.so).
#include "archivers/core/library_exports.h"
#include "archivers/core/word_command.h"
#include "archivers/unarj32j/arj_extract.h"

namespace {

int32_t extractArj(const archcore::CommandLine &line, archcore::Outcome &outcome) {
    std::string why;
    const std::optional<archcore::ExtractOptions> options = archcore::parseWordCommand(line.switches, why);
    if (!options) {
        outcome.failed(ARC_ERROR_BAD_COMMAND, "", why);
        return outcome.code();
    }
    archcore::arjlib::extractArchive(line.archive, line.destination, *options, outcome);
    return outcome.code();
}

bool checkArj(const char *path) {
    return archcore::arjlib::isArjArchive(path);
}

} // namespace

ARCHCORE_EXPORT_COMMON(UnarjGetVersion, UnarjSetBackGroundMode, UnarjGetRunning, 100)
ARCHCORE_EXPORT_CHECK(UnarjCheckArchive, checkArj)
ARCHCORE_EXPORT_EXTRACT(Unarj, archcore::CommandForm::Standard, extractArj)
ARCHCORE_EXPORT_PROGRESS(UnarjSetProgress)
