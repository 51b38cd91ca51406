/*
 * Runs a whole extraction or check call for an archive family, using the callbacks and command
 * form in its description. An extraction raises the busy flag, parses the command line, then
 * passes through options, input, destination, bid and headers before a session opens the
 * destination and entries are read. Steps that refuse the call record a code and text in one
 * shared Outcome, which supplies both the written report and the return value. The outer functions
 * catch exceptions, so none thrown by these steps reaches the C caller.
 */
#include "archivers/core/library_exports.h"

#include "archivers/core/passphrase.h"
#include "archivers/core/progress.h"

#include <cerrno>
#include <cstring>
#include <exception>
#include <new>
#include <string>

namespace archcore {
namespace {
std::atomic<bool> gBackground{false};

// The call's passphrases, wiped whichever way the call ends.
class PassphraseScope {
  public:
    explicit PassphraseScope(const std::string &archive) { beginPassphrases(archive); }
    ~PassphraseScope() { endPassphrases(); }
    PassphraseScope(const PassphraseScope &) = delete;
    PassphraseScope &operator=(const PassphraseScope &) = delete;
};

// Entering and leaving are counted, so with overlapping calls the library stays busy until the
// last one ends.
class BusyScope {
  public:
    BusyScope() { libraryBusyFlag().enter(); }
    ~BusyScope() { libraryBusyFlag().leave(); }
    BusyScope(const BusyScope &) = delete;
    BusyScope &operator=(const BusyScope &) = delete;
};

// The report of an exception that ended a call.
void reportException(char *output, uint32_t size) {
    // The bare throw rethrows the exception being handled, so this may only be called from inside
    // a catch block; elsewhere it would terminate the process. bad_alloc must come before
    // std::exception, its base class, or its own text would never be used.
    try {
        throw;
    } catch (const std::bad_alloc &) {
        writeOutputArea(output, size, "failed: out of memory\n");
    } catch (const std::exception &e) {
        writeOutputArea(output, size, std::string("failed: ") + e.what() + "\n");
    } catch (...) {
        writeOutputArea(output, size, "failed: internal error\n");
    }
}

// The destination of the command line: a folder, or in the single-file form
// the output file, whose folder the session opens on. Nothing when the
// single-file destination names no file (outcome says so).
std::optional<Destination> destinationOf(const std::string &given, bool singleFile, Outcome &outcome) {
    if (!singleFile)
        return Destination{given, {}};
    // The slash stays with the folder, so "/a.txt" gives "/" and "a.txt", not an empty folder.
    // "out/a.txt" gives "out/" and "a.txt", a bare "a.txt" gives "." and "a.txt", and "out/"
    // leaves no file name and is refused.
    const size_t slash = given.rfind('/');
    Destination d;
    d.folder = slash == std::string::npos ? std::string(".") : given.substr(0, slash + 1);
    d.fileName = slash == std::string::npos ? given : given.substr(slash + 1);
    if (d.fileName.empty() || d.fileName == "." || d.fileName == "..") {
        outcome.failed(ARC_ERROR_BAD_COMMAND, "", "the destination must name the output file");
        return std::nullopt;
    }
    return d;
}

// Why the archive could not be opened (InputFile::open refuses anything but
// a regular file with EISDIR or EINVAL).
std::string whyNotOpened(int error) {
    if (error == EISDIR)
        return "cannot open the archive: it is a folder";
    if (error == EINVAL)
        return "cannot open the archive: not a regular file";
    return std::string("cannot open the archive: ") + std::strerror(error);
}

std::string notOf(std::string_view kind) {
    return "not " + std::string(kind);
}

// The extraction of a parsed command line; the result is outcome.code().
void extractWith(const ArchiveFamily &family, const CommandLine &line, Outcome &outcome) {
    std::string why;
    std::optional<CallOptions> options = family.options(line.switches, why);
    if (!options) {
        outcome.failed(ARC_ERROR_BAD_COMMAND, "", why);
        return;
    }
    // Declared before the input, reader and session, so it is destroyed after them and the
    // passphrases last as long as they do.
    const PassphraseScope passphrases(line.archive);
    InputFile input;
    if (const int error = input.open(line.archive)) {
        outcome.failed(codeForOpenError(error), line.archive, whyNotOpened(error));
        return;
    }
    const std::string_view kind = options->singleFile ? family.singleFileKind : family.kind;
    if (input.size() == 0) {
        outcome.failed(ARC_ERROR_NOT_ARCHIVE, line.archive, "an empty file is " + notOf(kind));
        return;
    }
    const std::optional<Destination> destination =
        destinationOf(line.destination, options->singleFile, outcome);
    if (!destination)
        return;
    // Only a clear No is refused here; any other bid goes on to the header read. runFamilyCheck is
    // stricter and accepts only Yes.
    if (family.bid(input, *options) == Bid::No) {
        outcome.failed(ARC_ERROR_NOT_ARCHIVE, line.archive, notOf(kind));
        return;
    }
    const std::unique_ptr<FamilyReader> reader = family.reader(input, *options);
    // Headers are read before the session exists, so an archive refused here ends the call before
    // its destination is opened.
    if (!reader->readHeaders(options->extract, outcome))
        return;
    ExtractSession session(outcome, options->extract);
    if (!session.openDestination(destination->folder))
        return;
    ExtractCall call{input, line.archive, *destination, options->extract, session, outcome};
    reader->readEntries(call);
    session.finish();
    session.removeFoldersOfAFailedCall();
}

} // namespace

BusyFlag &libraryBusyFlag() {
    // Constructed on first use, which C++ makes safe across threads, and shared by BusyScope and
    // the exported running query.
    static BusyFlag flag;
    return flag;
}

int32_t setBackgroundMode(int32_t on) {
    gBackground.store(on != 0);
    return 1;
}

bool backgroundMode() {
    return gBackground.load();
}

int32_t runFamilyExtraction(const ArchiveFamily &family, const char *commandLine, char *output,
                            uint32_t size) {
    // Held outside the try block, so the library still counts as busy while the report is written,
    // on the exception path too.
    BusyScope busy;
    beginProgress();
    try {
        Outcome outcome;
        std::string error;
        std::optional<CommandLine> line;
        if (commandLine)
            line = family.form == CommandForm::Ish ? parseIshCommandLine(commandLine, &error)
                                                   : parseStandardCommandLine(commandLine, &error);
        else
            error = "no command line";
        if (line)
            extractWith(family, *line, outcome);
        else
            outcome.failed(ARC_ERROR_BAD_COMMAND, "", "bad command line: " + error);
        writeOutputArea(output, size, outcome.report());
        return outcome.code();
    } catch (...) {
        reportException(output, size);
        return ARC_ERROR_INTERNAL;
    }
}

int32_t runFamilyCheck(const ArchiveFamily &family, const char *path, int32_t mode) {
    (void)mode;
    if (!path || !*path)
        return 0;
    try {
        InputFile input;
        if (input.open(path) != 0 || input.size() == 0)
            return 0;
        // No command line exists here, so the family bids with default options.
        return family.bid(input, CallOptions{}) == Bid::Yes ? 1 : 0;
    } catch (...) {
        return 0;
    }
}

} // namespace archcore
