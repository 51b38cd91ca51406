// The ARJ family's bid and reader: our own decoder (archivers/arj) on the
// core's input file, its entries written through the core's session.
#pragma once

#include <memory>

#include "archivers/arj/archive_reader.h"
#include "archivers/core/archive_family.h"
#include "archivers/core/name_decoder.h"

namespace archcore::arjlib {

class InputFileSource;

// Yes for an ARJ archive whose main header validates, at the start of the
// file or behind an "MZ" program stub; Maybe where one is found damaged.
Bid bid(const InputFile &file);

// Reads the headers once for the names' charset, then extracts every current
// entry in archive order (large archives of large files by the parallel
// runner's workers).
class ArjReader final : public FamilyReader {
  public:
    explicit ArjReader(const InputFile &file);
    ~ArjReader() override;
    bool readHeaders(ExtractOptions &options, Outcome &outcome) override;
    void readEntries(ExtractCall &call) override;

  private:
    std::unique_ptr<InputFileSource> source_;
    arj::ArchiveReader reader_;
    NameDecoder names_;
    uint64_t total_ = 0;   // the bytes of every entry
    size_t files_ = 0;     // the entries that are not folders
    bool garbled_ = false; // some entry is garbled (password-protected)
};

} // namespace archcore::arjlib
