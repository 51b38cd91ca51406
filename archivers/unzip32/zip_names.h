// The names of a ZIP archive's entries: the charset decided once from the
// central directory, and each entry's name as written to disk.
#pragma once

#include "archivers/core/entry.h"
#include "archivers/core/name_decoder.h"
#include "archivers/core/outcome.h"
#include "archivers/unzip32/zip_locator.h"

#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

namespace unzip32 {

class ZipNames {
  public:
    // Without a central directory: names are decided as they come (one
    // thread only).
    explicit ZipNames(archcore::Outcome &outcome) : outcome_(outcome) {}
    // From the central directory: its records in the order libarchive hands
    // the entries out (by local header offset), the charset decided from
    // every unflagged name and reported.
    ZipNames(const archcore::InputFile &file, const ZipLayout &layout, archcore::Outcome &outcome);

    // The central records by local header offset.
    const std::vector<CentralName> &records() const { return records_; }
    // The record at the entry's position, or null past the end.
    const CentralName *record(const archcore::Entry &e) const {
        return e.index < records_.size() ? &records_[e.index] : nullptr;
    }
    // The decoded name of record i.
    std::string name(size_t i) const;

    // Fills in the entry's raw name where libarchive gave none or cut it at
    // a NUL, its decoded name and link target, and the central directory's
    // best time. Safe from several threads once built from a directory.
    void decode(archcore::Entry &e);

  private:
    bool utf8Flag(const archcore::Entry &e);

    archcore::Outcome &outcome_;
    bool directory_ = false;
    archcore::NameDecoder decoder_;
    std::vector<CentralName> records_;
    // The UTF-8 flag by raw name, for entries that libarchive hands out in
    // another order than their records.
    std::once_flag flagsByName_;
    std::unordered_map<std::string, bool> flagged_;
};

} // namespace unzip32
