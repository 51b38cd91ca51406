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

// Whether the entry is a file this family decodes (folders are made apart,
// entries of an unknown method refused).
bool decodableFile(const Header &h);

// The decodable files of the directory, counted as it is walked: how they
// are written depends on their number and sizes.
struct FileJobs {
    size_t count = 0;
    uint64_t bytes = 0;   // decoded, in all
    uint64_t largest = 0; // decoded, of the largest
    void add(const Header &h);
};

// An entry is made from its header when it is written, the header read
// again then, so that an archive of many entries holds only their offsets.
using EntryOf = std::function<Entry(const Header &)>;

// Decodes and writes every decodable file of dir, in archive order. session
// is the caller's (already open on the destination), which it finishes
// afterwards; large archives use sessions of their own per worker, merged
// into outcome in archive order. entryOf makes a header's entry (from any
// worker). A header that no longer reads as it did when the directory was
// walked (the file changed meanwhile) is reported as damage.
void extractFiles(const InputFile &file, const Directory &dir, bool libarchive, const FileJobs &jobs,
                  const EntryOf &entryOf, ExtractSession &session, Outcome &outcome,
                  const ExtractOptions &options);

// Reports the header at offset that no longer reads.
void headerChanged(Outcome &outcome, uint64_t offset);

} // namespace archcore::lzh
