// The CAB family's bid and reader: a cabinet (also behind a program stub),
// its file records read here, MSZIP data inflated here and the rest decoded
// by libarchive, its entries written through the core's session.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "archivers/cab32/cab_directory.h"
#include "archivers/cab32/cab_folder_data.h"
#include "archivers/core/archive_family.h"
#include "archivers/core/name_decoder.h"

namespace archcore::cab {

// Yes for a cabinet (at the file's start, or behind an "MZ" stub) whose file
// records read whole; Maybe when they end early. Only the header and the
// records are read.
Bid bid(const InputFile &file);

class CabinetReader final : public FamilyReader {
  public:
    explicit CabinetReader(const InputFile &file);
    ~CabinetReader() override;
    bool readHeaders(ExtractOptions &options, Outcome &outcome) override;
    void readEntries(ExtractCall &call) override;

  private:
    const InputFile &file_;
    uint64_t start_ = 0; // where the cabinet starts in the file
    Cabinet cab_;
    NameDecoder decoder_;
    std::vector<FolderData> folderData_;
    std::vector<bool> layout_; // per file: its record does not tile its folder
    std::unique_ptr<BlockVerifier> verifier_;
};

} // namespace archcore::cab
