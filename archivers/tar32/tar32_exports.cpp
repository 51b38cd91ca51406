// TAR32: the TAR family (.tar, .tar.gz, .tgz, .tar.Z, .taz, .tar.bz2, .tbz,
// .tbz2, .tar.xz, .txz, .tar.zst, .tzst) and single .gz, .Z, .bz2, .xz, .lzma
// and .zst files. Switch letters, in one "-" token or several:
//   x  extract (required)
//   f  the archive is the file named on the command line (always the case)
//   o  files belong to the extracting user (owners are never restored)
//   G  single-file form: decompress one compressed file into the file that
//      the destination names (the name stored in a gzip header is never used)
//   U  replace existing files (without it an existing file is kept)
#include "archivers/core/archive_core.h"
#include "archivers/tar32/tar_reader.h"

namespace {

std::optional<archcore::CallOptions> options(const std::vector<std::string> &tokens, std::string &why) {
    static const archcore::SwitchGrammar grammar{"xfoGU", {}, true};
    const std::optional<archcore::Switches> switches = archcore::parseSwitches(tokens, grammar, &why);
    if (!switches) {
        why += "; TAR32 knows x, f, o, G and U";
        return std::nullopt;
    }
    if (!switches->has('x')) {
        why = "no command: give x to extract";
        return std::nullopt;
    }
    archcore::CallOptions options;
    options.extract.overwrite = switches->has('U');
    options.singleFile = switches->has('G');
    return options;
}

archcore::Bid bid(const archcore::InputFile &file, const archcore::CallOptions &options) {
    return tar32::bid(file, options.singleFile);
}

std::unique_ptr<archcore::FamilyReader> reader(const archcore::InputFile &file,
                                               const archcore::CallOptions &options) {
    return tar32::reader(file, options.singleFile);
}

constexpr archcore::ArchiveFamily kTar{
    .kind = "a tar archive",
    .singleFileKind = "a compressed file",
    .form = archcore::CommandForm::Standard,
    .version = 100,
    .options = options,
    .bid = bid,
    .reader = reader,
};

} // namespace

// No check export: the program does not ask TAR32 before extracting.
ARCHCORE_EXPORT_LIBRARY(kTar, Standard, ARCHIVER_EXPORTS_TAR32)
