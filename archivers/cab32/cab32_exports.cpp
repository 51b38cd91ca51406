// The exported C functions of CAB32 (libcab32.so): the CAB family on the core.
#include "archivers/cab32/cab_extract.h"
#include "archivers/cab32/cab_switches.h"
#include "archivers/core/library_exports.h"

namespace {

constexpr archcore::ArchiveFamily kCab{
    .kind = "a cabinet",
    .form = archcore::CommandForm::Standard,
    .version = 100,
    .options = archcore::extractOptionsFrom<archcore::cab::parseSwitches>,
    .bid = archcore::bidOnInput<archcore::cab::bid>,
    .reader = archcore::readerOnInput<archcore::cab::CabinetReader>,
};

} // namespace

ARCHCORE_EXPORT_LIBRARY(kCab, Standard, ARCHIVER_EXPORTS_CAB32)
