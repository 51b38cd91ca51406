// Decoding of stored entry names into the UTF-8 paths written to disk.
//
// The archive's charset is decided once (chooseNameCharset, name_detection.h)
// from every raw name when the reader sees them first, else from the first
// name that is not plain ASCII. Then each name is read, in this order:
//   - seven-bit with an ESC sequence that ISO-2022-JP decodes: ISO-2022-JP;
//   - plain ASCII: as stored;
//   - valid UTF-8 with a character of three or four bytes: UTF-8, unless
//     the archive declared its code page (an archive that mixes UTF-8 names
//     with CP932 names gets both right);
//   - the archive's charset, when it decodes the whole name;
//   - else UTF-8, CP932, EUC-JP, the first that decodes the whole name;
//   - else the candidate that leaves the fewest bytes undecodable, those
//     bytes written as %XX (name_charset.h).
// Only after decoding is "\" read as a separator (0x5C is also the second
// byte of ソ, 表, 能 and many more CP932 characters), and only in names from
// DOS and Windows hosts: a Unix name keeps it as a character. The result is in Unicode
// normalisation form C: names stored decomposed (Macs write データ as テ,
// U+3099, ータ) come out composed, and two entries whose names differ only in
// their normalisation meet in one file as entries of the same name do.
#pragma once

#include "archivers/core/name_charset.h"
#include "archivers/core/name_detection.h"

#include <string>
#include <string_view>
#include <vector>

namespace archcore {

class Outcome;

// UTF-8 text in normalisation form C.
std::string composedForm(std::string_view utf8);

class NameDecoder {
  public:
    NameDecoder() = default;
    // A charset the archive declares (declared) or that its host implies.
    explicit NameDecoder(NameCharset charset, bool declared = true)
        : charset_(charset), decided_(true), declared_(declared) {}

    // Readers that can see every name first (ZIP central directory, LZH and
    // CAB headers, a seekable TAR) decide from all of them.
    void decideFrom(const RawNames &rawNames, NameOrigin origin = NameOrigin::Unknown);
    // Readers of a compressed stream decide on the first non-ASCII name.
    void observe(std::string_view rawName, NameOrigin origin = NameOrigin::Unknown);

    NameCharset charset() const { return charset_; }

    // The name as written to disk: UTF-8, NFC, "/" separators ("\" one too
    // when backslashSeparates).
    std::string decode(std::string_view rawName, bool backslashSeparates = true) const;
    // A name flagged as UTF-8 by its archive (read like decode when its
    // bytes are not UTF-8: some tools set the flag on CP932 names).
    std::string decodeUtf8Flagged(std::string_view rawName, bool backslashSeparates = true) const;

    // Names the chosen charset in the outcome's report when it is neither
    // UTF-8 nor CP932, so that the user sees what was decided.
    void report(Outcome &outcome) const;

  private:
    std::string read(std::string_view rawName) const;

    NameCharset charset_ = NameCharset::Utf8;
    bool decided_ = false;
    bool declared_ = false;
};

} // namespace archcore
