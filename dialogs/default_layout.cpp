#include "dialogs/default_layout.h"

namespace pelimoor {

DefaultLayout DefaultLayout_Design() {
    DefaultLayout g;
    g.pnlLeft = {0, 0, 3030, 3540};
    g.pnlRight = {3030, 0, 3030, 3540};
    g.pnlDown = {0, 3540, 6045, 615};
    g.cbxDriveIn = {120, 120, 255, 210};
    g.lblDriveIn = {360, 120, 2025, 195};
    g.dlbDriveIn = {120, 480, 2775, 315};
    g.lblDirIn = {120, 960, 2130, 195};
    g.dlbDirIn = {120, 1320, 2775, 1605};
    g.txbDirInPath = {120, 3000, 2775, 375};
    g.cbxDriveOut = {120, 120, 255, 210};
    g.lblDriveOut = {360, 120, 1410, 195};
    g.dlbDriveOut = {120, 480, 2775, 315};
    g.lblDirOut = {120, 960, 1515, 195};
    g.dlbDirOut = {120, 1320, 2775, 1605};
    g.txbDirOutPath = {120, 3000, 2775, 375};
    g.btnCancel = {3600, 120, 1095, 375};
    g.btnOk = {4800, 120, 1095, 375};
    return g;
}

DefaultLayout DefaultLayout_Apply(const DefaultLayout &current, double clientWidth, double clientHeight) {
    DefaultLayout g = current;

    // Docking: pnlDown along the bottom edge across the whole width; pnlLeft
    // and pnlRight along the left edge one after the other, filling the height
    // above pnlDown.
    g.pnlDown.left = 0;
    g.pnlDown.top = clientHeight - g.pnlDown.height;
    g.pnlDown.width = clientWidth;

    // 1. Pane height; while the client area has no room the panes keep theirs.
    double paneHeight = roundHalfEven(clientHeight - g.pnlDown.height);
    if (paneHeight <= 0)
        paneHeight = roundHalfEven(g.pnlLeft.height);
    g.pnlLeft.top = 0;
    g.pnlRight.top = 0;
    g.pnlLeft.height = paneHeight;
    g.pnlRight.height = paneHeight;

    // 2. Half the width for each pane.
    const double halfWidth = roundHalfEven(clientWidth / 2);
    if (halfWidth > 0) {
        g.pnlLeft.width = halfWidth;
        g.pnlRight.width = halfWidth;
    }
    g.pnlLeft.left = 0;
    g.pnlRight.left = g.pnlLeft.width;

    // 3. Lists and path texts 120 from either side of the pane; the drive
    //    labels from their left edge to the same right edge.
    const double listWidth = halfWidth - 240;
    if (listWidth > 0) {
        for (TwipsRect *list :
             {&g.dlbDriveIn, &g.dlbDirIn, &g.txbDirInPath, &g.dlbDriveOut, &g.dlbDirOut, &g.txbDirOutPath})
            list->width = listWidth;
        const double labelWidth = roundHalfEven(listWidth - g.lblDriveIn.left);
        if (labelWidth > 0) {
            g.lblDriveIn.width = labelWidth;
            g.lblDriveOut.width = labelWidth;
        }
    }

    // 4. The folder lists take the height the other controls leave; the input
    //    pane's heights serve both panes.
    const double a = g.lblDriveIn.height;
    const double b = g.dlbDriveIn.height;
    const double c = g.lblDirIn.height;
    const double folderListHeight = roundHalfEven((paneHeight - 300) - a - b - c - g.txbDirInPath.height);
    if (folderListHeight > 0) {
        struct Pane {
            TwipsRect *check, *driveLabel, *driveList, *folderLabel, *folderList, *pathText;
        };
        for (const Pane &p :
             {Pane{&g.cbxDriveIn, &g.lblDriveIn, &g.dlbDriveIn, &g.lblDirIn, &g.dlbDirIn, &g.txbDirInPath},
              Pane{&g.cbxDriveOut, &g.lblDriveOut, &g.dlbDriveOut, &g.lblDirOut, &g.dlbDirOut,
                   &g.txbDirOutPath}}) {
            p.check->top = 50;
            p.driveLabel->top = 50;
            p.driveList->top = 100 + a;
            p.folderLabel->top = 150 + a + b;
            p.folderList->top = 200 + a + b + c;
            p.folderList->height = folderListHeight;
            p.pathText->top = 250 + a + b + c + folderListHeight;
        }
    }

    // 5-6. The two buttons at the right end of the button bar.
    const double okLeft = roundHalfEven(g.pnlDown.width - 120 - g.btnOk.width);
    if (okLeft > 0)
        g.btnOk.left = okLeft;
    const double cancelLeft = roundHalfEven(g.btnOk.left - 120 - g.btnCancel.width);
    if (cancelLeft > 0)
        g.btnCancel.left = cancelLeft;

    return g;
}

} // namespace pelimoor
