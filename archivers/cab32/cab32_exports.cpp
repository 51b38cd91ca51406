// The exported C functions of CAB32 (libcab32.so).
#include "archivers/cab32/cab_extract.h"
#include "archivers/cab32/cab_switches.h"
#include "archivers/core/library_exports.h"

namespace {

int32_t extractCab(const archcore::CommandLine &line, archcore::Outcome &outcome) {
    std::string why;
    const std::optional<archcore::ExtractOptions> options = archcore::cab::parseSwitches(line.switches, why);
    if (!options) {
        outcome.failed(ARC_ERROR_BAD_COMMAND, "", why);
        return outcome.code();
    }
    archcore::cab::extractCabinet(line.archive, line.destination, *options, outcome);
    return outcome.code();
}

bool checkCab(const char *path) {
    return archcore::cab::isCabinet(path);
}

} // namespace

ARCHCORE_EXPORT_COMMON(CabGetVersion, CabSetBackGroundMode, CabGetRunning, 100)
ARCHCORE_EXPORT_CHECK(CabCheckArchive, checkCab)
ARCHCORE_EXPORT_EXTRACT(Cab, archcore::CommandForm::Standard, extractCab)
ARCHCORE_EXPORT_PROGRESS(CabSetProgress)
