// The Default folders dialog's layout rules with the numbers of its design.
#include "dialogs/default_layout.h"

#include <gtest/gtest.h>

namespace pelimoor {
namespace {

TEST(DefaultLayout, DesignSizeSplitsTheWidthAndGivesTheFolderListsTheRest) {
    const DefaultLayout g = DefaultLayout_Apply(DefaultLayout_Design(), 6045, 4155);
    // Pane height 4155 - 615; half width nearest(3022.5) = 3022 (half to even).
    EXPECT_EQ(g.pnlLeft, (TwipsRect{0, 0, 3022, 3540}));
    EXPECT_EQ(g.pnlRight, (TwipsRect{3022, 0, 3022, 3540}));
    EXPECT_EQ(g.pnlDown, (TwipsRect{0, 3540, 6045, 615}));
    for (const TwipsRect &list :
         {g.dlbDriveIn, g.dlbDirIn, g.txbDirInPath, g.dlbDriveOut, g.dlbDirOut, g.txbDirOutPath}) {
        EXPECT_EQ(list.width, 2782);
        EXPECT_EQ(list.left, 120);
    }
    EXPECT_EQ(g.lblDriveIn.width, 2422); // 2782 - 360
    EXPECT_EQ(g.lblDriveOut.width, 2422);
    // Folder list height (3540 - 300) - 195 - 315 - 195 - 375 = 2160.
    for (const auto &[check, driveLabel, driveList, folderLabel, folderList, pathText] :
         {std::tuple{g.cbxDriveIn, g.lblDriveIn, g.dlbDriveIn, g.lblDirIn, g.dlbDirIn, g.txbDirInPath},
          std::tuple{g.cbxDriveOut, g.lblDriveOut, g.dlbDriveOut, g.lblDirOut, g.dlbDirOut,
                     g.txbDirOutPath}}) {
        EXPECT_EQ(check.top, 50);
        EXPECT_EQ(driveLabel.top, 50);
        EXPECT_EQ(driveList.top, 295);
        EXPECT_EQ(folderLabel.top, 660);
        EXPECT_EQ(folderList.top, 905);
        EXPECT_EQ(folderList.height, 2160);
        EXPECT_EQ(pathText.top, 3115);
    }
    EXPECT_EQ(g.btnOk.left, 4830);     // 6045 - 120 - 1095
    EXPECT_EQ(g.btnCancel.left, 3615); // 4830 - 120 - 1095
}

TEST(DefaultLayout, TheInputPanesHeightsServeBothPanes) {
    DefaultLayout current = DefaultLayout_Design();
    current.lblDriveIn.height = 240;
    current.dlbDriveIn.height = 360;
    current.lblDirIn.height = 240;
    current.txbDirInPath.height = 390;
    current.lblDriveOut.height = 999; // not consulted
    current.lblDirOut.height = 999;
    const DefaultLayout g = DefaultLayout_Apply(current, 7000, 5000);
    const double folderList = (5000 - 615 - 300) - 240 - 360 - 240 - 390;
    EXPECT_EQ(g.dlbDirIn.height, folderList);
    EXPECT_EQ(g.dlbDirOut.height, folderList);
    EXPECT_EQ(g.dlbDriveOut.top, 100 + 240);
    EXPECT_EQ(g.lblDirOut.top, 150 + 240 + 360);
    EXPECT_EQ(g.dlbDirOut.top, 200 + 240 + 360 + 240);
    EXPECT_EQ(g.txbDirOutPath.top, 250 + 240 + 360 + 240 + folderList);
    EXPECT_EQ(g.pnlRight.left, 3500);
}

TEST(DefaultLayout, ShrinkingUntilThereIsNoRoomKeepsTheLastSizes) {
    const DefaultLayout fitted = DefaultLayout_Apply(DefaultLayout_Design(), 6045, 4155);

    // Too low for the folder lists: tops and heights stay, widths still follow.
    const DefaultLayout low = DefaultLayout_Apply(fitted, 4000, 1700);
    EXPECT_EQ(low.dlbDirIn.height, 2160);
    EXPECT_EQ(low.dlbDirIn.top, 905);
    EXPECT_EQ(low.txbDirOutPath.top, 3115);
    EXPECT_EQ(low.dlbDirIn.width, 1760);
    EXPECT_EQ(low.pnlLeft.height, 1085);

    // Too narrow for the lists and the buttons: nothing gets a zero or negative size.
    const DefaultLayout narrow = DefaultLayout_Apply(fitted, 400, 4155);
    EXPECT_EQ(narrow.pnlLeft.width, 200);
    EXPECT_EQ(narrow.dlbDirIn.width, 2782);
    EXPECT_EQ(narrow.lblDriveIn.width, 2422);
    EXPECT_EQ(narrow.btnOk.left, 4830);
    EXPECT_EQ(narrow.btnCancel.left, 3615);

    // Lists fit but their labels do not: the labels keep their width.
    const DefaultLayout tight = DefaultLayout_Apply(fitted, 1200, 4155);
    EXPECT_EQ(tight.dlbDirIn.width, 360);
    EXPECT_EQ(tight.lblDriveIn.width, 2422);

    // No client area at all (minimised): the panes keep their height.
    const DefaultLayout none = DefaultLayout_Apply(fitted, 0, 0);
    EXPECT_EQ(none.pnlLeft.height, 3540);
    EXPECT_EQ(none.pnlLeft.width, 3022);
    EXPECT_EQ(none.dlbDirIn.height, 2160);

    // Sizes that fit again lay everything out anew.
    EXPECT_EQ(DefaultLayout_Apply(none, 6045, 4155), fitted);
}

TEST(DefaultLayout, TheStoredDefaultSizeLaysOut) {
    // 5000 x 5000 outer with a frame of 120 x 420 twips around the client area.
    const DefaultLayout g = DefaultLayout_Apply(DefaultLayout_Design(), 4880, 4580);
    EXPECT_EQ(g.pnlLeft.width, 2440);
    EXPECT_EQ(g.dlbDirIn.width, 2200);
    EXPECT_EQ(g.lblDriveOut.width, 1840);
    EXPECT_EQ(g.dlbDirIn.height, (4580 - 615 - 300) - 195 - 315 - 195 - 375);
    EXPECT_EQ(g.btnOk.left, 4880 - 120 - 1095);
    EXPECT_EQ(g.btnCancel.left, 4880 - 120 - 1095 - 120 - 1095);
    EXPECT_EQ(g.pnlDown.top, 4580 - 615);
}

} // namespace
} // namespace pelimoor
