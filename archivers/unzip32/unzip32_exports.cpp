// UNZIP32: ZIP archives, also self-extracting ones. Switch letters, in one
// "-" token or several:
//   x  extract with folders (required)
//   j  extract without folders: every file directly into the destination
//   o  replace existing files (without it an existing file is kept)
//   n  never replace existing files (the default; o and n together are refused)
#include "archivers/core/archive_core.h"
#include "archivers/core/passphrase.h"
#include "archivers/unzip32/zip_reader.h"

namespace {

std::optional<archcore::CallOptions> options(const std::vector<std::string> &tokens, std::string &why) {
    static const archcore::SwitchGrammar grammar{"xjon", {}, false};
    const std::optional<archcore::Switches> switches = archcore::parseSwitches(tokens, grammar, &why);
    if (!switches) {
        why += "; UNZIP32 knows -x, -j, -o and -n";
        return std::nullopt;
    }
    if (!switches->has('x')) {
        why = "no command: give -x to extract";
        return std::nullopt;
    }
    if (switches->has('o') && switches->has('n')) {
        why = "-o (replace) and -n (never replace) contradict each other";
        return std::nullopt;
    }
    archcore::CallOptions options;
    options.extract.overwrite = switches->has('o');
    options.extract.junkPaths = switches->has('j');
    return options;
}

constexpr archcore::ArchiveFamily kZip{
    .kind = "a ZIP archive",
    .form = archcore::CommandForm::Standard,
    .version = 100,
    .options = options,
    .bid = archcore::bidOnInput<unzip32::bid>,
    .reader = archcore::readerOnInput<unzip32::ZipReader>,
};

} // namespace

ARCHCORE_EXPORT_LIBRARY(kZip, Standard, ARCHIVER_EXPORTS_UNZIP32)
ARCHCORE_EXPORT_PASSPHRASE(ARCHIVER_PASSPHRASE_UNZIP32)
