// The exported C functions of CAB32 (libcab32.so): the CAB family on the core.
#include "archivers/cab32/cab_extract.h"
#include "archivers/cab32/cab_switches.h"
#include "archivers/core/library_exports.h"

namespace {

std::optional<archcore::CallOptions> options(const std::vector<std::string> &switches, std::string &why) {
    std::optional<archcore::ExtractOptions> extract = archcore::cab::parseSwitches(switches, why);
    if (!extract)
        return std::nullopt;
    return archcore::CallOptions{*extract};
}

archcore::Bid bid(const archcore::InputFile &file, const archcore::CallOptions &) {
    return archcore::cab::bid(file);
}

std::unique_ptr<archcore::FamilyReader> reader(const archcore::InputFile &file,
                                               const archcore::CallOptions &) {
    return std::make_unique<archcore::cab::CabinetReader>(file);
}

constexpr archcore::ArchiveFamily kCab{
    .kind = "a cabinet",
    .form = archcore::CommandForm::Standard,
    .version = 100,
    .options = options,
    .bid = bid,
    .reader = reader,
};

} // namespace

ARCHCORE_EXPORT_LIBRARY(kCab, Standard, CabGetVersion, CabSetBackGroundMode, CabGetRunning, Cab,
                        CabSetProgress, CabCheckArchive)
