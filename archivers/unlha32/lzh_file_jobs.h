// Writing the files of one LZH archive: in the calling thread, by the core's
// parallel runner when the archive is large, or with a worker decoding many
// small entries ahead of the calling thread, which writes them in order.
// Folders are made by the caller's session first.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "archivers/core/extract_session.h"
#include "archivers/unlha32/lzh_directory.h"

namespace archcore::lzh {

// A file to write: its entry is made from the header when it is written,
// so that an archive of many entries holds only their headers.
struct Job {
    size_t index;  // in the directory
    bool cutShort; // the file ends inside this entry's data
};
using EntryOf = std::function<Entry(const Header &)>;

// Decodes and writes every job. session is the caller's (already open on
// destination), which it finishes afterwards; large archives use sessions
// of their own per worker, merged into outcome in archive order. entryOf
// makes a header's entry (from any worker).
void extractFiles(const InputFile &file, const Directory &dir, bool libarchive, const std::vector<Job> &jobs,
                  const EntryOf &entryOf, ExtractSession &session, Outcome &outcome,
                  const ExtractOptions &options);

} // namespace archcore::lzh
