// Entry names of an LZH archive: decided once per archive from the raw bytes
// of every header, then decoded component by component.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "archivers/core/name_decoder.h"
#include "archivers/unlha32/lzh_header.h"

namespace archcore::lzh {

// The archive's charset, gathered header by header as the directory is
// walked: a code page declared in a header (65001 or 932, the first one
// that declares either) decides; otherwise every raw name does, with
// headers that all come from MS-DOS or Windows as evidence for CP932 over
// EUC-JP. Only the names that can sway the decision are kept (RawNames).
class NameEvidence {
  public:
    void add(const Header &h);
    NameDecoder decoder() const;

  private:
    std::optional<NameCharset> declared_;
    bool any_ = false;
    bool windows_ = true;
    bool fromUnix_ = true;
    RawNames names_;
};

// Whether "\" separates folders in the header's names: not in a UNIX
// header of level 1 to 3, whose folders come in their own extended header
// and whose names may hold the character.
bool backslashSeparates(const Header &h);

// The entry's path as UTF-8 with "/" separators. The folder header's 0xFF
// separators are split before decoding and "\" is read only after, so the
// 0x5C trail byte of a CP932 character is never taken for a separator. A
// folder header that starts with a separator gives an absolute path.
std::string entryPath(const Header &h, const NameDecoder &decoder);

// The raw name bytes as stored, for reports.
std::string rawEntryPath(const Header &h);

} // namespace archcore::lzh
