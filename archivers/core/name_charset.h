// The charsets that stored entry names come in, and the decoding of one raw
// name in one of them, independent of the process locale.
//   - CP932 through iconv charset "CP932": "SHIFT_JIS" would turn 0x5C into a
//     yen sign and reject characters such as ①, 髙 and ～.
//   - EUC-JP through "EUC-JP" (JIS X 0208, half-width kana after SS2 0x8E,
//     JIS X 0212 after SS3 0x8F); a name that needs the vendor rows (NEC
//     row 13, IBM extensions) is read through "EUC-JP-MS".
//   - ISO-2022-JP through "ISO-2022-JP-2" (it also knows ESC ( I half-width
//     kana and ESC $ ( D JIS X 0212).
//   - CP1252 (Western European, a superset of ISO-8859-1's letters) through
//     "CP1252": Latin-1 names from Unix hosts; only ever an archive's
//     charset, never a candidate for a single name, since it decodes almost
//     any bytes.
// A byte that the charset cannot decode is written as "%XX" (two upper-case
// hex digits); in such a name a literal "%" becomes "%25", so the escape can
// be undone. Nothing is ever replaced by U+FFFD or a private-use character.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace archcore {

enum class NameCharset { Utf8, Cp932, EucJp, Iso2022Jp, Cp1252 };

// "UTF-8", "CP932", "EUC-JP", "ISO-2022-JP", "CP1252".
std::string_view charsetName(NameCharset charset);

bool isAscii(std::string_view text);
bool isValidUtf8(std::string_view text);
// Valid UTF-8 holding at least one character of three or four bytes
// (U+0800 and up: kana, kanji, most symbols). Legacy Japanese bytes almost
// never take this shape; two-byte sequences they often do (ﾃｽ is C3 BD, "ý").
bool isStrongUtf8(std::string_view text);
// Seven-bit text with an ESC byte: a candidate for ISO-2022-JP.
bool hasEscape(std::string_view text);

// The whole name in one charset, or nothing when a byte sequence is not of it.
std::optional<std::string> decodeStrict(std::string_view raw, NameCharset charset);

struct EscapedName {
    std::string text;       // UTF-8, undecodable bytes as %XX
    size_t undecodable = 0; // how many bytes were escaped
};
// What the charset decodes, and every other byte escaped.
EscapedName decodeEscaped(std::string_view raw, NameCharset charset);

} // namespace archcore
