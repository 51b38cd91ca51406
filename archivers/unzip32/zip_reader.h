// The ZIP family's bid and reader: a ZIP archive (also inside a
// self-extracting file), its central directory read here, its entries
// through libarchive's ZIP reader and our own inflaters into the core's
// session, by several workers where the archive is worth it.
#pragma once

#include "archivers/core/archive_family.h"
#include "archivers/core/parallel_runner.h"
#include "archivers/unzip32/zip_locator.h"

#include <memory>
#include <optional>

namespace unzip32 {

class LocalHeaderWalk;
class ZipNames;

// Yes for a complete ZIP archive (its end record found; headers only).
// Maybe without a valid end record but with a local header: the extraction
// reads the local headers from there and reports the archive damaged.
archcore::Bid bid(const archcore::InputFile &file);

class ZipReader final : public archcore::FamilyReader {
  public:
    explicit ZipReader(const archcore::InputFile &file);
    ~ZipReader() override;
    bool readHeaders(archcore::ExtractOptions &options, archcore::Outcome &outcome) override;
    void readEntries(archcore::ExtractCall &call) override;

  private:
    const archcore::InputFile &file_;
    std::optional<ZipLayout> layout_;
    std::unique_ptr<LocalHeaderWalk> local_; // no valid end record: the walk from the first local header
    std::unique_ptr<ZipNames> names_;
    archcore::ParallelPlan plan_;
};

} // namespace unzip32
