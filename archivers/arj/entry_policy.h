// What an extractor does with each entry, decided from its header alone
// (the name's safety is judged separately, after decoding it).
#pragma once

#include "archivers/arj/arj_headers.h"

namespace arj {

enum class EntryAction {
    ExtractFile,
    MakeDirectory,
    SkipSilently,   // volume and chapter labels, entries of earlier chapters
    Special,        // a UNIX special file: symlink, hard link, device or FIFO
    ExtractGarbled, // a file of password-garbled data: decoded with the password, or refused
    RefuseVolume,   // part of a file split across volumes
    RefuseNewer,    // needs a newer ARJ to extract
    RefuseMethod,   // hollow entry or unknown method
    RefuseType,     // unknown file type, or a main-header type in a local header
};

EntryAction classifyEntry(const MainHeader &main, const LocalHeader &entry);

} // namespace arj
