// Writing the files of one LZH archive: in the calling thread, by the core's
// parallel runner when the archive is large, or with workers decoding many
// small entries ahead of the calling thread, which writes them in order.
// Folders are made by the caller's session first.
#pragma once

#include <string>
#include <vector>

#include "archivers/core/extract_session.h"
#include "archivers/unlha32/lzh_directory.h"

namespace archcore::lzh {

struct Job {
    size_t index; // in the directory
    Entry entry;
    bool cutShort; // the file ends inside this entry's data
};

// Decodes and writes every job. session is the caller's (already open on
// destination), which it finishes afterwards; large archives use sessions
// of their own per worker, merged into outcome in archive order.
void extractFiles(const InputFile &file, const Directory &dir, bool libarchive, std::vector<Job> jobs,
                  ExtractSession &session, Outcome &outcome, const ExtractOptions &options);

} // namespace archcore::lzh
