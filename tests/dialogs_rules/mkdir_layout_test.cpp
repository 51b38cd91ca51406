// The Make-folder dialog's layout rules with the numbers of its design.
#include "dialogs/mkdir_layout.h"

#include <gtest/gtest.h>

namespace pelimoor {
namespace {

TEST(MkdirLayout, DesignWidthKeepsTheNameBoxAndMovesCancelNextToOk) {
    const MkdirLayout g = MkdirLayout_Apply(MkdirLayout_Design(), 4575);
    EXPECT_EQ(g.tbxMkdir, (TwipsRect{2400, 480, 2055, 270}));  // 4575 - 2400 - 120
    EXPECT_EQ(g.btnOk, (TwipsRect{3360, 120, 1095, 375}));     // 4575 - 120 - 1095
    EXPECT_EQ(g.btnCancel, (TwipsRect{2145, 120, 1095, 375})); // 3360 - 120 - 1095, not the designed 2160
    EXPECT_EQ(g.pnlMkdirUp.width, 4575);
    EXPECT_EQ(g.pnlMkdirDown.width, 4575);
}

TEST(MkdirLayout, WidthsFromWideToNoRoom) {
    struct Case {
        double width;
        double nameBox, ok, cancel;
    };
    const Case cases[] = {
        {6000, 3480, 4785, 3570},
        {3880, 1360, 2665, 1450}, // the default outer width 4000 less a frame of 120
        {2521, 1, 1306, 91},
        {2520, 1, 1305, 90}, // x + 120 = w: the name box keeps its width
        {2000, 1, 785, 90},  // no room for cancel: it stays
        {1000, 1, 785, 90},  // no room for OK either
    };
    MkdirLayout g = MkdirLayout_Design();
    for (const Case &c : cases) {
        g = MkdirLayout_Apply(g, c.width);
        EXPECT_EQ(g.tbxMkdir.width, c.nameBox) << c.width;
        EXPECT_EQ(g.btnOk.left, c.ok) << c.width;
        EXPECT_EQ(g.btnCancel.left, c.cancel) << c.width;
        EXPECT_EQ(g.tbxMkdir.left, 2400) << c.width;
        EXPECT_EQ(g.tbxMkdir.height, 270) << c.width;
        EXPECT_EQ(g.pnlMkdirDown.height, 615) << c.width;
    }
}

} // namespace
} // namespace pelimoor
