// The fonts of Japanese Windows that stored settings name ("ＭＳ 明朝" and its
// kin) do not exist elsewhere. Each is mapped, by a font substitution, to the
// face drawn as its metric-compatible stand-in (IPAMincho, IPAPMincho,
// IPAGothic, IPAPGothic), with Noto CJK JP behind it, so that the stored name
// stays what the user chose, the forms keep the widths they were designed
// for, and every kana and kanji shows.
#pragma once

#include <QFont>
#include <QString>
#include <QStringList>

namespace pelimoor {

void installJapaneseFontFallbacks();

// The Windows faces by the names a Japanese system lists them under:
// "ＭＳ 明朝", "ＭＳ Ｐ明朝", "ＭＳ ゴシック", "ＭＳ Ｐゴシック".
QStringList windowsJapaneseFaces();
// True for those four and their other spellings ("MS Mincho", "MS UI Gothic", ...).
bool isWindowsJapaneseFace(const QString &face);

// The sizes the font choice offers, in points.
inline constexpr double kSmallestSize = 8;
inline constexpr double kLargestSize = 10;

// The font of a form from the four font fields; a stored size outside the
// sizes offered (written into the store by hand) is taken as the nearest of
// them. At the small sizes at which
// the Windows faces drew from their embedded bitmaps, the stand-ins render in
// whole pixels as well: smoothed, their thin voiced marks fade to a faint
// grey, and 「です」 reads as 「てす」.
QFont formFont(const QString &face, double pointSize, bool bold, bool italic);

} // namespace pelimoor
