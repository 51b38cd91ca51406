// Why an archive failed before any library extracted it, or why a move or
// delete left it in place: the reasons that the queue's tooltip and
// pelimoor-batch --verbose show, all in one table.
#pragma once

#include "engine/app_settings.h"

#include <QString>
#include <optional>

namespace pelimoor {

enum class ExtractReason {
    NoExtension,         // the file name has no extension
    UnknownExtension,    // no row claims the extension
    FamilyOff,           // the family is turned off
    FormatOff,           // the sub-format (a TAR extension, .EXE, .X, .LOG) is turned off
    LhaOff,              // .LHA without Lzh_Lha
    LibraryMissing,      // the family's library was not found at start-up
    LibraryUnusable,     // the library is there but its calls cannot be made
    LibraryBusy,         // the family's library is already running
    NotAccepted,         // every family asked refused the file in its check
    QuoteInArchive,      // a double quote in the archive's path
    QuoteInOutput,       // a double quote in the output path
    SwitchInIshOutput,   // " /F=" in an ISH output path
    UnsplittableCommand, // the command line would name something else
    OutsideOutput,       // the folder named after the archive is ".."
    NoOutputName,        // a single-file archive whose name leaves no output name
    KeptOneEntry,        // extracted, one entry is not on disk: no move or delete
    KeptEntries,         // the same for %1 entries
};

// The reason as the user reads it; subject is what it names (an extension,
// a family, a library's file name) where the reason names one.
QString ExtractReason_Text(ExtractReason reason, const QString &subject = QString());

struct ClosedGate {
    ExtractReason reason;
    QString subject;
};
// Why no route serves the upper-cased extension under these settings, found
// by opening the gates one kind at a time: nothing when a route is open.
std::optional<ClosedGate> closedGate(const QString &upperExtension, const ExtractSettings &settings);

} // namespace pelimoor
