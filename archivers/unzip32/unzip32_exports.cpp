// UNZIP32: ZIP archives, also self-extracting ones. Switch letters, in one
// "-" token or several:
//   x  extract with folders (required)
//   j  extract without folders: every file directly into the destination
//   o  replace existing files (without it an existing file is kept)
//   n  never replace existing files (the default; o and n together are refused)
#include "archivers/core/archive_core.h"
#include "archivers/unzip32/zip_reader.h"

#include <cstring>

namespace {

int32_t extract(const archcore::CommandLine &line, archcore::Outcome &outcome) {
    static const archcore::SwitchGrammar grammar{"xjon", {}, false};
    std::string error;
    const std::optional<archcore::Switches> switches =
        archcore::parseSwitches(line.switches, grammar, &error);
    if (!switches) {
        outcome.failed(ARC_ERROR_BAD_COMMAND, "", error + "; UNZIP32 knows -x, -j, -o and -n");
        return outcome.code();
    }
    if (!switches->has('x')) {
        outcome.failed(ARC_ERROR_BAD_COMMAND, "", "no command: give -x to extract");
        return outcome.code();
    }
    if (switches->has('o') && switches->has('n')) {
        outcome.failed(ARC_ERROR_BAD_COMMAND, "",
                       "-o (replace) and -n (never replace) contradict each other");
        return outcome.code();
    }
    archcore::ExtractOptions options;
    options.overwrite = switches->has('o');
    options.junkPaths = switches->has('j');

    archcore::InputFile file;
    if (const int err = file.open(line.archive)) {
        outcome.failed(ARC_ERROR_CANNOT_OPEN, line.archive,
                       std::string("cannot open: ") + std::strerror(err));
        return outcome.code();
    }
    return unzip32::extractZip(file, line.destination, options, outcome);
}

bool check(const char *path) {
    archcore::InputFile file;
    return file.open(path) == 0 && unzip32::isZip(file);
}

} // namespace

ARCHCORE_EXPORT_COMMON(UnZipGetVersion, UnZipSetBackGroundMode, UnZipGetRunning, 100)
ARCHCORE_EXPORT_CHECK(UnZipCheckArchive, check)
ARCHCORE_EXPORT_EXTRACT(UnZip, archcore::CommandForm::Standard, extract)
ARCHCORE_EXPORT_PROGRESS(UnZipSetProgress)
