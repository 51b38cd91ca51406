// Entry names of an ARJ archive: which stored string is the name, and which
// charset the archive's names are in.
#pragma once

#include <string>
#include <vector>

#include "archivers/arj/arj_headers.h"
#include "archivers/core/name_decoder.h"

namespace archcore::arjlib {

// The stored name of an entry: with the dual-name flag a non-empty comment
// holds the long name.
const std::string &storedName(const arj::MainHeader &main, const arj::LocalHeader &entry);

// Names written by DOS, Windows and the other non-Unix hosts are in the DOS
// code page, CP932 for Japanese users. When every entry comes from a Unix
// host, the names are UTF-8 if all of them are valid UTF-8, else CP932.
class ArchiveCharset {
  public:
    void add(const arj::MainHeader &main, const arj::LocalHeader &entry);
    NameDecoder decoder() const;

  private:
    bool allUnix_ = true;
    std::vector<std::string> names_;
};

} // namespace archcore::arjlib
