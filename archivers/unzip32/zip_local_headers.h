// Extraction of a ZIP archive without a valid end record: the local headers
// are read in order from the first one, and the archive is reported damaged.
#pragma once

#include "archivers/core/extract_session.h"
#include "archivers/core/input_file.h"
#include "archivers/core/libarchive_bridge.h"

#include <cstdint>
#include <memory>

namespace unzip32 {

class LocalHeaderWalk {
  public:
    // start: the file offset of the first local header.
    LocalHeaderWalk(const archcore::InputFile &file, uint64_t start);
    ~LocalHeaderWalk();
    LocalHeaderWalk(const LocalHeaderWalk &) = delete;
    LocalHeaderWalk &operator=(const LocalHeaderWalk &) = delete;

    // Opens libarchive's streamable reader there; false (the archive is
    // truncated, said in outcome) when it cannot.
    bool open(archcore::Outcome &outcome);
    // Extracts every entry found into session.
    void extract(archcore::ExtractSession &session);

  private:
    archcore::ScopedUtf8Locale utf8_;
    const archcore::InputFile &file_;
    uint64_t start_;
    archcore::PassphraseFeed passphrases_; // outlives archive_, which it feeds
    bool decrypts_ = false;
    archcore::ArchivePtr archive_;
    std::unique_ptr<archcore::FileWindow> window_;
};

} // namespace unzip32
