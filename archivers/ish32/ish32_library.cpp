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

#include <string>

namespace {

std::optional<archcore::CallOptions> options(const std::vector<std::string> &tokens, std::string &why) {
    static const archcore::SwitchGrammar grammar{"mMoO", {}, false};
    const auto switches = archcore::parseSwitches(tokens, grammar, &why);
    if (!switches)
        return std::nullopt;
    archcore::CallOptions options;
    options.extract.overwrite = switches->has('o') || switches->has('O');
    return options;
}

// A header within the scan's reach; beyond it, only the extraction, which
// reads the whole text, can tell.
archcore::Bid bid(const archcore::InputFile &file, const archcore::CallOptions &) {
    ish32::InputFileSource source(file);
    return ish::containsHeader(source, archcore::kHeaderScanLimit) ? archcore::Bid::Yes
                                                                   : archcore::Bid::Maybe;
}

std::string missingVolumes(const ish::IncompleteSet &set) {
    std::string text = set.missing.size() == 1 ? "volume " : "volumes ";
    for (size_t i = 0; i < set.missing.size(); ++i)
        text += (i ? ", " : "") + std::to_string(set.missing[i]);
    return text + " of " + std::to_string(set.volumes) + " missing";
}

// The text is read once, from its start: every ish file in it is decoded as
// it comes, and what was found decides at the end whether it was ish at all.
class TextReader : public archcore::FamilyReader {
  public:
    void readEntries(archcore::ExtractCall &call) override {
        ish32::InputFileSource source(call.input);
        ish32::SessionSink sink(call.session);
        const std::string &archive = call.archive;
        const ish::ExtractResult result =
            ish::extractText(source, sink, [&archive] { return ish::findVolumeSiblings(archive); });
        for (const ish::IncompleteSet &set : result.incomplete) {
            ish::Entry named;
            named.name = set.name;
            call.outcome.failed(ARC_ERROR_VOLUME, ish32::fileNameOf(named), missingVolumes(set));
        }
        for (const ish::OrphanLines &orphan : result.orphans)
            call.outcome.failed(ARC_ERROR_DAMAGED, archive,
                                std::to_string(orphan.lines) + " ish lines from byte " +
                                    std::to_string(orphan.offset) + " follow no readable header");
        if (result.readError)
            call.outcome.failed(ARC_ERROR_CANNOT_OPEN, archive, "read error");
        else if (result.files == 0 && result.incomplete.empty() && result.orphans.empty())
            call.outcome.failed(ARC_ERROR_NOT_ARCHIVE, archive, "no ish header found");
    }
};

std::unique_ptr<archcore::FamilyReader> reader(const archcore::InputFile &, const archcore::CallOptions &) {
    return std::make_unique<TextReader>();
}

constexpr archcore::ArchiveFamily kIsh{"ISH32", "an ish text", {},  archcore::CommandForm::Ish,
                                       100,     options,       bid, reader};

} // namespace

ARCHCORE_EXPORT_LIBRARY(kIsh, Ish, IshGetVersion, IshSetBackGroundMode, IshGetRunning, IshEx, IshSetProgress,
                        IshCheckArchive)
