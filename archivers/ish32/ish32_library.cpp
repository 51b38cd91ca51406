// libish32: the exported functions of the ISH family.
//
// Command line: [switches] ARCHIVE /F=DESTINATION (no quotes). Switches:
//   /m  decode every ish file of the text (the default; all files are decoded)
//   /o  replace existing files
// Every ish file found anywhere in the text is decoded, and every multi-volume
// set whose volumes stand in the text or in files beside it with the same base
// name (.ish, .log, .iNN).
#include "archivers/core/archive_core.h"
#include "archivers/ish/ish_extractor.h"
#include "archivers/ish32/ish_entry_names.h"
#include "archivers/ish32/ish_input_source.h"
#include "archivers/ish32/ish_session_sink.h"

#include <cerrno>
#include <string>

namespace {

const archcore::SwitchGrammar kSwitches{"mMoO", {}, false};

std::string missingVolumes(const ish::IncompleteSet &set) {
    std::string text = set.missing.size() == 1 ? "volume " : "volumes ";
    for (size_t i = 0; i < set.missing.size(); ++i)
        text += (i ? ", " : "") + std::to_string(set.missing[i]);
    return text + " of " + std::to_string(set.volumes) + " missing";
}

int32_t extract(const archcore::CommandLine &line, archcore::Outcome &outcome) {
    std::string error;
    const auto switches = archcore::parseSwitches(line.switches, kSwitches, &error);
    if (!switches) {
        outcome.failed(ARC_ERROR_BAD_COMMAND, "", error);
        return outcome.code();
    }
    archcore::ExtractOptions options;
    options.overwrite = switches->has('o') || switches->has('O');

    archcore::InputFile file;
    if (const int openError = file.open(line.archive)) {
        outcome.failed(archcore::codeForOpenError(openError), line.archive, "cannot open the archive");
        return outcome.code();
    }
    if (file.size() == 0) {
        outcome.failed(ARC_ERROR_NOT_ARCHIVE, line.archive, "empty file");
        return outcome.code();
    }

    archcore::ExtractSession session(outcome, options);
    if (!session.openDestination(line.destination))
        return outcome.code();
    ish32::InputFileSource source(file);
    ish32::SessionSink sink(session);
    const std::string archive = line.archive;
    const ish::ExtractResult result =
        ish::extractText(source, sink, [&archive] { return ish::findVolumeSiblings(archive); });
    for (const ish::IncompleteSet &set : result.incomplete) {
        ish::Entry named;
        named.name = set.name;
        outcome.failed(ARC_ERROR_VOLUME, ish32::fileNameOf(named), missingVolumes(set));
    }
    for (const ish::OrphanLines &orphan : result.orphans)
        outcome.failed(ARC_ERROR_DAMAGED, line.archive,
                       std::to_string(orphan.lines) + " ish lines from byte " +
                           std::to_string(orphan.offset) + " follow no readable header");
    if (result.readError)
        outcome.failed(ARC_ERROR_CANNOT_OPEN, line.archive, "read error");
    else if (result.files == 0 && result.incomplete.empty() && result.orphans.empty())
        outcome.failed(ARC_ERROR_NOT_ARCHIVE, line.archive, "no ish header found");
    session.finish();
    return outcome.code();
}

bool check(const char *path) {
    archcore::InputFile file;
    if (file.open(path) != 0)
        return false;
    ish32::InputFileSource source(file);
    return ish::containsHeader(source, archcore::kHeaderScanLimit);
}

} // namespace

ARCHCORE_EXPORT_COMMON(IshGetVersion, IshSetBackGroundMode, IshGetRunning, 100)
ARCHCORE_EXPORT_CHECK(IshCheckArchive, check)
ARCHCORE_EXPORT_EXTRACT_NO_OWNER(IshEx, archcore::CommandForm::Ish, extract)
ARCHCORE_EXPORT_PROGRESS(IshSetProgress)
