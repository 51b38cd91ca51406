// The LZH family's bid and reader: an LZH archive (also behind a program
// stub), its headers read here, its files decoded by libarchive or liblhasa
// and written through the core's session.
#pragma once

#include "archivers/core/archive_family.h"
#include "archivers/core/name_decoder.h"
#include "archivers/unlha32/lzh_directory.h"
#include "archivers/unlha32/lzh_file_jobs.h"

namespace archcore::lzh {

// Yes for an LZH archive: its first header (or, behind an "MZ" or "HU" stub,
// a validated header) is read; the file is not decoded.
Bid bid(const InputFile &file);

// Reads every header first (the directory, the names' charset), then makes
// the folders and extracts the files in archive order.
class LzhReader final : public FamilyReader {
  public:
    explicit LzhReader(const InputFile &file);
    bool readHeaders(ExtractOptions &options, Outcome &outcome) override;
    void readEntries(ExtractCall &call) override;

  private:
    // The name field of entry index's header, read again for a report.
    std::string rawNameOf(size_t index);

    const InputFile &file_;
    bool firstHeaderDamaged_ = false;
    Directory dir_;
    NameDecoder decoder_;
    FileJobs jobs_;          // the files to decode
    size_t folders_ = 0;     // folder entries
    bool libarchive_ = true; // libarchive decodes every method of the archive
};

} // namespace archcore::lzh
