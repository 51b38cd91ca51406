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
//      A lone letter beside an ASCII word that it does not touch ("ɽ.txt",
//      表.txt in EUC-JP) is a weak word: a Japanese reading of rules 3 and 4
//      that reads as words wins over it. Otherwise (「ﾃｽﾃｽ」 is C3 BD C3 BD,
//      which reads "ýý") UTF-8 is only the answer when no legacy charset
//      decodes every name.
//   3. Among CP932 and EUC-JP, over the names that are not valid UTF-8 or
//      hold two-byte UTF-8 characters only (all of them in the fall-through
//      of rule 2): from a host that is not DOS or Windows, CP1252 when
//      neither reading reads as words and CP1252 decodes every name (Latin-1
//      names from Unix). Otherwise the one charset that decodes every such
//      name; a set valid in only one candidate needs no statistics.
//   4. Both decode every name: CP932 when the names come from a DOS or
//      Windows tool (NameOrigin::Windows). Otherwise, except for names from
//      Unix (short names are too little text for it), uchardet, fed every
//      name, decides when it names SHIFT_JIS or EUC-JP; else the charset
//      whose reading scores higher (name_detection.cpp: kana and kanji up,
//      half-width punctuation, vendor rows and private-use characters down;
//      from Unix, CP932 half-width kana runs weak and EUC-JP level-1 kanji
//      strong). A tie is CP932.
//   5. Neither decodes every name: the one that leaves fewer bytes
//      undecodable; a tie is CP932.
// From DOS and Windows, CP932 is therefore still the answer for every
// archive that it was before.
#pragma once

#include "archivers/core/name_charset.h"
#include "archivers/core/raw_names.h"

#include <string>
#include <vector>

namespace archcore {

// Where the names were written, when the archive says so. Evidence, not
// proof: DOS and Windows hosts narrow the choice (EUC-JP is then taken only
// when CP932 fails, CP1252 never); on Unix hosts, where EUC-JP was the
// system's charset, EUC-JP kanji weigh more than CP932 half-width kana, and
// tar, having no host field, is always Unix.
enum class NameOrigin { Unknown, Windows, Unix };

NameCharset chooseNameCharset(const RawNames &rawNames, NameOrigin origin = NameOrigin::Unknown);

} // namespace archcore
