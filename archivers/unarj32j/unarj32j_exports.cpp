// The exported C functions of UNARJ32J (libunarj32j.so): the ARJ family on
// the core. Command line: a command word and switches (word_command.h).
#include "archivers/core/library_exports.h"
#include "archivers/core/word_command.h"
#include "archivers/unarj32j/arj_extract.h"

namespace {

std::optional<archcore::CallOptions> options(const std::vector<std::string> &switches, std::string &why) {
    std::optional<archcore::ExtractOptions> extract = archcore::parseWordCommand(switches, why);
    if (!extract)
        return std::nullopt;
    return archcore::CallOptions{*extract};
}

archcore::Bid bid(const archcore::InputFile &file, const archcore::CallOptions &) {
    return archcore::arjlib::bid(file);
}

std::unique_ptr<archcore::FamilyReader> reader(const archcore::InputFile &file,
                                               const archcore::CallOptions &) {
    return std::make_unique<archcore::arjlib::ArjReader>(file);
}

constexpr archcore::ArchiveFamily kArj{
    .kind = "an ARJ archive",
    .form = archcore::CommandForm::Standard,
    .version = 100,
    .options = options,
    .bid = bid,
    .reader = reader,
};

} // namespace

ARCHCORE_EXPORT_LIBRARY(kArj, Standard, UnarjGetVersion, UnarjSetBackGroundMode, UnarjGetRunning, Unarj,
                        UnarjSetProgress, UnarjCheckArchive)
