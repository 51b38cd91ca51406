// The font choice: what counts as a change, and how a chosen size is stored.
#include "dialogs/font_choice.h"
#include "tests/support/qt_printers.h"

#include <gtest/gtest.h>

namespace pelimoor {
namespace {

// The starting point for every test here: the size is 10, so sizes near it can be told apart
// before and after rounding.
AppSettings stored() {
    AppSettings s;
    s.fontName = QStringLiteral("ＭＳ 明朝");
    s.fontSize = 10;
    return s;
}

TEST(FontChoice, ThePresetIsNoChange) {
    const AppSettings s = stored();
    EXPECT_FALSE(FontChoice_Differs(FontChoice_Preset(s), s));
}

TEST(FontChoice, EachFieldCountsAndTheSizeUnrounded) {
    const AppSettings s = stored();
    const FontValues same = FontChoice_Preset(s);
    // Each row departs from the preset in one field. 9.5 would be stored as 10, the size already
    // there, yet it counts as a change because the comparison uses the size before rounding.
    const std::pair<FontValues, const char *> changes[] = {
        {{QStringLiteral("ＭＳ ゴシック"), 10, false, false}, "face"},
        {{QStringLiteral("ｍｓ 明朝"), 10, false, false}, "face in another letter case"},
        {{QStringLiteral("MS Mincho"), 10, false, false}, "face in another spelling"},
        {{same.name, 9, false, false}, "size"},
        {{same.name, 9.5, false, false}, "size that rounds to the stored one"},
        {{same.name, 10.25, false, false}, "size a quarter above"},
        {{same.name, 10, true, false}, "bold"},
        {{same.name, 10, false, true}, "italic"},
    };
    for (const auto &[values, what] : changes)
        EXPECT_TRUE(FontChoice_Differs(values, s)) << what;
}

TEST(FontChoice, TheSizeIsStoredRoundedHalvesToEven) {
    // Halves go to the even neighbour: 8.5 gives 8 and 9.5 gives 10. Rounding halves up would give
    // 9 for 8.5, and cutting the fraction off would give 8 for 8.6.
    const std::pair<double, int16_t> sizes[] = {{8, 8},    {8.5, 8},  {8.6, 9},   {9, 9},
                                                {9.25, 9}, {9.5, 10}, {9.75, 10}, {10, 10}};
    for (auto [chosen, kept] : sizes) {
        AppSettings s = stored();
        FontChoice_Store({QStringLiteral("IPAGothic"), chosen, true, true}, s);
        EXPECT_EQ(s.fontSize, kept) << chosen;
        EXPECT_EQ(s.fontName, QStringLiteral("IPAGothic"));
        EXPECT_TRUE(s.fontBold);
        EXPECT_TRUE(s.fontItalic);
    }
}

} // namespace
} // namespace pelimoor
