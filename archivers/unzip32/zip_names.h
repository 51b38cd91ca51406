// The names of a ZIP archive's entries: the charset decided once from the
// central directory, and each entry's name as written to disk.
#pragma once

#include "archivers/core/entry.h"
#include "archivers/core/name_decoder.h"
#include "archivers/core/outcome.h"
#include "archivers/unzip32/zip_locator.h"

#include <mutex>
#include <optional>
#include <string>
#include <string_view>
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
    const CentralDirectory &records() const { return records_; }
    // The record at the entry's position, or nothing past the end.
    std::optional<CentralName> record(const archcore::Entry &e) const {
        if (e.index < records_.size())
            return records_[e.index];
        return std::nullopt;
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
    CentralDirectory records_;
    // The UTF-8 flag by raw name (held by records_), for entries that
    // libarchive hands out in another order than their records.
    std::once_flag flagsByName_;
    std::unordered_map<std::string_view, bool> flagged_;
};

} // namespace unzip32
