// The exported C functions of UNLHA32 (libunlha32.so): the LZH family on the
// core. Command line: a command word and switches (word_command.h).
#include "archivers/core/library_exports.h"
#include "archivers/core/word_command.h"
#include "archivers/unlha32/lzh_extract.h"

namespace {

std::optional<archcore::CallOptions> options(const std::vector<std::string> &switches, std::string &why) {
    std::optional<archcore::ExtractOptions> extract = archcore::parseWordCommand(switches, why);
    if (!extract)
        return std::nullopt;
    return archcore::CallOptions{*extract};
}

archcore::Bid bid(const archcore::InputFile &file, const archcore::CallOptions &) {
    return archcore::lzh::bid(file);
}

std::unique_ptr<archcore::FamilyReader> reader(const archcore::InputFile &file,
                                               const archcore::CallOptions &) {
    return std::make_unique<archcore::lzh::LzhReader>(file);
}

constexpr archcore::ArchiveFamily kLzh{
    .kind = "an LZH archive",
    .form = archcore::CommandForm::Standard,
    .version = 100,
    .options = options,
    .bid = bid,
    .reader = reader,
};

} // namespace

ARCHCORE_EXPORT_LIBRARY(kLzh, Standard, UnlhaGetVersion, UnlhaSetBackGroundMode, UnLhaGetRunning, Unlha,
                        UnlhaSetProgress, UnlhaCheckArchive)
