// The archive-wide decision which charset an archive's unflagged names are in.
//
// The rules, in the order they apply (names of seven-bit ASCII do not count):
//   1. No name has a byte of 0x80 or more: UTF-8, or ISO-2022-JP when a name
//      holds an ESC sequence that ISO-2022-JP decodes (names never hold ESC
//      for its own sake).
//   2. Every name is valid UTF-8: UTF-8 when at least one holds a character
//      of three or four bytes (the shape of kana and kanji; legacy bytes
//      almost never take it), or when the characters read as words of a
//      script (a lone accented letter, one beside an ASCII letter as in
//      "café", a run of three or more letters of one script as in Greek).
//      Otherwise (「ﾃｽﾃｽ」 is C3 BD C3 BD, which reads "ýý") UTF-8 is
//      only the answer when no legacy charset decodes every name.
//   3. Among CP932 and EUC-JP, over the names that are not valid UTF-8 or
//      hold two-byte UTF-8 characters only (all of them in the fall-through
//      of rule 2): the one charset that decodes every such name is the
//      answer; a set valid in only one candidate needs no statistics.
//   4. Both decode every name: CP932 when the names come from a DOS or
//      Windows tool (NameOrigin::Windows). Otherwise uchardet, fed every
//      name, decides when it names SHIFT_JIS or EUC-JP (it needs a few
//      kana or kanji to be sure and then is better than any rule of ours);
//      when it names neither (short or half-width names), the charset whose
//      reading scores higher decides: kana and level-1 kanji count 2,
//      half-width kana letters 1, half-width punctuation (EUC-JP kana read
//      as CP932 show up as ･ and ､) -1, vendor and JIS X 0212 characters -1,
//      user-defined (private-use) characters -4; in a run of CP932 kanji
//      of the block 8EA1-8EDF (what EUC-JP half-width kana, 8E xx, look
//      like in CP932) only the first counts. A tie is CP932.
//   5. Neither decodes every name: the one that leaves fewer bytes
//      undecodable; a tie is CP932.
// CP932 is therefore still the answer for every archive that it was before:
// an archive with a name that is not valid UTF-8 is only EUC-JP when EUC-JP
// decodes all such names and CP932 does not, or both do and the statistics
// say EUC-JP.
#pragma once

#include "archivers/core/name_charset.h"

#include <string>
#include <vector>

namespace archcore {

// Where the names were written, when the archive says so. Evidence, not
// proof: Unix tools wrote EUC-JP and CP932 alike, so only DOS and Windows
// hosts narrow the choice (EUC-JP is then taken only when CP932 fails).
enum class NameOrigin { Unknown, Windows };

NameCharset chooseNameCharset(const std::vector<std::string> &rawNames,
                              NameOrigin origin = NameOrigin::Unknown);

} // namespace archcore
