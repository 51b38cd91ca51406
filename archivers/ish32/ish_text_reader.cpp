/*
 * Decodes a whole text in one pass and reports what could not be delivered. The decoder pulls
 * bytes from an input source and pushes files into a sink on the call's session; its result then
 * lists incomplete sets, stray lines and read errors, which become failures in the call's outcome.
 */
#include "archivers/ish32/ish_text_reader.h"

#include "archivers/include/archiver_api.h"
#include "archivers/ish/ish_extractor.h"
#include "archivers/ish32/ish_entry_names.h"
#include "archivers/ish32/ish_input_source.h"
#include "archivers/ish32/ish_session_sink.h"

#include <string>

namespace ish32 {
namespace {

// Missing volumes 2 and 5 of a set of 6 give "volumes 2, 5 of 6 missing".
std::string missingVolumes(const ish::IncompleteSet &set) {
    std::string text = set.missing.size() == 1 ? "volume " : "volumes ";
    for (size_t i = 0; i < set.missing.size(); ++i)
        text += (i ? ", " : "") + std::to_string(set.missing[i]);
    return text + " of " + std::to_string(set.volumes) + " missing";
}

} // namespace

archcore::Bid bid(const archcore::InputFile &file) {
    InputFileSource source(file);
    return ish::containsHeader(source, archcore::kHeaderScanLimit) ? archcore::Bid::Yes
                                                                   : archcore::Bid::Maybe;
}

void TextReader::readEntries(archcore::ExtractCall &call) {
    InputFileSource source(call.input);
    SessionSink sink(call.session);
    const std::string &archive = call.archive;
    const ish::ExtractResult result =
        ish::extractText(source, sink, [&archive] { return ish::findVolumeSiblings(archive); });
    for (const ish::IncompleteSet &set : result.incomplete) {
        // An entry carrying just the set's name, so that the report shows it cleaned by the same
        // rules as extracted files.
        ish::Entry named;
        named.name = set.name;
        call.outcome.failed(ARC_ERROR_VOLUME, fileNameOf(named), missingVolumes(set));
    }
    for (const ish::OrphanLines &orphan : result.orphans)
        call.outcome.failed(ARC_ERROR_DAMAGED, archive,
                            std::to_string(orphan.lines) + " ish lines from byte " +
                                std::to_string(orphan.offset) + " follow no readable header");
    // Tested first: after a read error, finding nothing does not prove that the text holds no ish
    // file. Incomplete sets and orphan lines also count as ish, and were already reported above.
    if (result.readError)
        call.outcome.failed(ARC_ERROR_CANNOT_OPEN, archive, "read error");
    else if (result.files == 0 && result.incomplete.empty() && result.orphans.empty())
        call.outcome.failed(ARC_ERROR_NOT_ARCHIVE, archive, "no ish header found");
}

} // namespace ish32
