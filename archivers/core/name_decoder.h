// Decoding of stored entry names into UTF-8 paths, independent of the
// process locale. The charset is decided once per archive:
//   - a ZIP name with the UTF-8 flag is UTF-8 (decodeUtf8Flagged);
//   - otherwise UTF-8 when every non-ASCII name of the archive is valid UTF-8,
//     else CP932 through iconv (charset "CP932": "SHIFT_JIS" would turn 0x5C
//     into a yen sign and reject characters such as ①, 髙 and ～);
//   - only after decoding is "\" read as a separator (0x5C is also the second
//     byte of ソ, 表, 能 and many more CP932 characters).
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace archcore {

enum class NameCharset { Utf8, Cp932 };

bool isAscii(std::string_view text);
bool isValidUtf8(std::string_view text);

// UTF-8 when every non-ASCII name is valid UTF-8 (or there is none), else CP932.
NameCharset chooseNameCharset(const std::vector<std::string> &rawNames);

// CP932 bytes to UTF-8; a byte sequence that is not CP932 becomes "_".
std::string cp932ToUtf8(std::string_view raw);

class NameDecoder {
  public:
    NameDecoder() = default;
    explicit NameDecoder(NameCharset charset) : charset_(charset), decided_(true) {}

    // Readers that can see every name first (ZIP central directory, LZH and
    // CAB headers, a seekable TAR) decide from all of them.
    void decideFrom(const std::vector<std::string> &rawNames);
    // Readers of a compressed stream decide on the first non-ASCII name.
    void observe(std::string_view rawName);

    NameCharset charset() const { return charset_; }

    // Decodes with the archive's charset; a name that is not valid UTF-8 in a
    // UTF-8 archive is read as CP932. "\" becomes "/".
    std::string decode(std::string_view rawName) const;
    // A name flagged as UTF-8 by its archive (falls back like decode).
    std::string decodeUtf8Flagged(std::string_view rawName) const;

  private:
    NameCharset charset_ = NameCharset::Utf8;
    bool decided_ = false;
};

} // namespace archcore
