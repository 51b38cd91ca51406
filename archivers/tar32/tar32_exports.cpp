// TAR32: the TAR family (.tar, .tar.gz, .tgz, .tar.Z, .taz) and single .gz
// and .Z files. Switch letters, in one "-" token or several:
//   x  extract (required)
//   f  the archive is the file named on the command line (always the case)
//   o  files belong to the extracting user (owners are never restored)
//   G  single-file form: decompress a .gz or .Z file into the file that the
//      destination names (the name stored in a gzip header is never used)
//   U  replace existing files (without it an existing file is kept)
#include "archivers/core/archive_core.h"
#include "archivers/tar32/tar_reader.h"

#include <cstring>

namespace {

int32_t extract(const archcore::CommandLine &line, archcore::Outcome &outcome) {
    static const archcore::SwitchGrammar grammar{"xfoGU", {}, true};
    std::string error;
    const std::optional<archcore::Switches> switches =
        archcore::parseSwitches(line.switches, grammar, &error);
    if (!switches) {
        outcome.failed(ARC_ERROR_BAD_COMMAND, "", error + "; TAR32 knows x, f, o, G and U");
        return outcome.code();
    }
    if (!switches->has('x')) {
        outcome.failed(ARC_ERROR_BAD_COMMAND, "", "no command: give x to extract");
        return outcome.code();
    }
    archcore::ExtractOptions options;
    options.overwrite = switches->has('U');

    archcore::InputFile file;
    if (const int err = file.open(line.archive)) {
        outcome.failed(ARC_ERROR_CANNOT_OPEN, line.archive,
                       std::string("cannot open: ") + std::strerror(err));
        return outcome.code();
    }
    if (switches->has('G'))
        return tar32::extractSingleFile(file, line.destination, options, outcome);
    return tar32::extractTar(file, line.destination, options, outcome);
}

} // namespace

ARCHCORE_EXPORT_COMMON(TarGetVersion, TarSetBackGroundMode, TarGetRunning, 100)
ARCHCORE_EXPORT_EXTRACT(Tar, archcore::CommandForm::Standard, extract)
ARCHCORE_EXPORT_PROGRESS(TarSetProgress)
