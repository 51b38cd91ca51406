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
// code page, CP932 for Japanese users (a name that CP932 cannot decode is
// still read per name, name_decoder.h). When every entry comes from a Unix
// host, the archive's names decide (UTF-8, CP932 or EUC-JP).
class ArchiveCharset {
  public:
    void add(const arj::MainHeader &main, const arj::LocalHeader &entry);
    NameDecoder decoder() const;

  private:
    bool allUnix_ = true;
    std::vector<std::string> names_;
};

} // namespace archcore::arjlib
