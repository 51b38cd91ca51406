// The fonts of Japanese Windows that stored settings name ("ＭＳ 明朝" and its
// kin) do not exist elsewhere; map them to installed Japanese faces so that
// texts keep the intended style and every kana and kanji shows.
#pragma once

namespace pelimoor {

void installJapaneseFontFallbacks();

} // namespace pelimoor
