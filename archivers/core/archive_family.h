// A family of archives as the core sees it: what a library supplies so that
// the core can run its extraction and check calls (library_exports.h).
//
// The core does what is the same for every family: it parses the command
// line in the family's form, turns the switches into options through the
// family, opens the input (ARC_ERROR_CANNOT_OPEN for a missing file, a folder,
// a FIFO or a device, an unreadable file), answers a zero-byte file and an
// input that the family's bid refuses (ARC_ERROR_NOT_ARCHIVE; the
// destination is not made), makes the session and opens it on the
// destination, finishes it, and gives the result code. A family supplies only
// what differs: its switches, its bid, and a reader that turns the archive's
// entries into headers and data for the session.
#pragma once

#include "archivers/core/extract_session.h"
#include "archivers/core/input_file.h"
#include "archivers/core/outcome.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace archcore {

// The command line's form (archivers/include/command_line.h): the standard
// one (also for the single-file form), or ISH's, whose export has no owner.
enum class CommandForm { Standard, Ish };

// What a command line's switches ask of a call.
struct CallOptions {
    ExtractOptions extract;
    // The destination names the output file itself, not a folder (a single
    // compressed file): the session opens on the file's folder, and the
    // reader writes the one file under Destination::fileName.
    bool singleFile = false;
};

// How well an opened, non-empty input fits a family, from what a look at its
// headers shows (in the spirit of a format's bid).
enum class Bid {
    No,    // not of the family: the call fails with ARC_ERROR_NOT_ARCHIVE
    Maybe, // damaged where the family is recognised, or not to be told without
           // reading it all: the check refuses it, the extraction lets the
           // reader decide (it reports the damage, or that nothing was found)
    Yes,   // of the family: the check accepts it
};

// Where a call writes.
struct Destination {
    std::string folder;   // the folder the session is open on, as the command line names it
    std::string fileName; // single-file form: the output file's name in folder; else empty
};

// What the core hands a reader once the input is open and the session is
// open on the destination.
struct ExtractCall {
    const InputFile &input;
    const std::string &archive; // the input's path, as the command line names it
    const Destination &destination;
    const ExtractOptions &options; // those the session was made with
    ExtractSession &session;
    Outcome &outcome; // the session's
};

// One call's reading of one archive; made after the bid.
class FamilyReader {
  public:
    virtual ~FamilyReader() = default;
    // What must be known before anything is written: the directory, the
    // charset of the names, the bytes the entries hold (expectTotal()). May
    // set the options the session is made with (deferCommit, namesOnce).
    // False refuses the archive with what was recorded in outcome (not an
    // archive after all, damaged headers, a volume part); the destination is
    // then left as it was.
    virtual bool readHeaders(ExtractOptions &options, Outcome &outcome) {
        (void)options;
        (void)outcome;
        return true;
    }
    // For each entry its header, then its data, into call.session (see
    // archive_core.h); stops when the session is stopped(). Entries the
    // family refuses, and damage between entries, go to call.outcome.
    virtual void readEntries(ExtractCall &call) = 0;
};

// A family, described once per library.
struct ArchiveFamily {
    std::string_view kind; // its archives, as reports name them ("a tar archive")
    // Single-file form: what its input is ("a gzip or compress file"); empty
    // for a family without that form.
    std::string_view singleFileKind = {};
    CommandForm form;
    uint16_t version; // the version export's answer: version x 100
    // The switches (option tokens, in order) as options; nothing is a bad
    // command line, why then says what is wrong.
    std::optional<CallOptions> (*options)(const std::vector<std::string> &switches, std::string &why);
    // The bid on an input opened for these options; the check asks it with
    // the default options.
    Bid (*bid)(const InputFile &input, const CallOptions &options);
    // The reader of one call on input (it outlives the reader).
    std::unique_ptr<FamilyReader> (*reader)(const InputFile &input, const CallOptions &options);
};

// The fields of a family whose options are only ExtractOptions, whose bid
// needs only the input and whose reader is made from the input alone.
template <std::optional<ExtractOptions> (*parse)(const std::vector<std::string> &, std::string &)>
std::optional<CallOptions> extractOptionsFrom(const std::vector<std::string> &switches, std::string &why) {
    std::optional<ExtractOptions> extract = parse(switches, why);
    if (!extract)
        return std::nullopt;
    return CallOptions{*extract};
}

template <Bid (*judge)(const InputFile &)> Bid bidOnInput(const InputFile &input, const CallOptions &) {
    return judge(input);
}

template <class Reader>
std::unique_ptr<FamilyReader> readerOnInput(const InputFile &input, const CallOptions &) {
    return std::make_unique<Reader>(input);
}

} // namespace archcore
