#include "mainwin/main_layout.h"

#include <algorithm>

namespace pelimoor {

MainLayout MainLayout_Design() {
    MainLayout g;
    g.pnlDown = {0, 0, 6240, 630};
    g.pnlLeft = {0, 630, 3135, 4335};
    g.pnlRight = {3135, 630, 3075, 4335};
    g.btnTrivo = {TwipsRect{120, 120, 1200, 375}, TwipsRect{1320, 120, 1200, 375},
                  TwipsRect{2520, 120, 1200, 375}, TwipsRect{3720, 120, 1200, 375}};
    g.btnCancel = {4920, 120, 1200, 375};
    g.prgRun = {120, 510, 6000, 90};
    g.lblDriveIn = {120, 40, 1365, 195};
    g.btnDirOutCopy = {2520, 10, 375, 250};
    g.dlbDriveIn = {120, 280, 2775, 315};
    g.dlbDirIn = {120, 720, 2775, 930};
    g.flbFileIn = {120, 1800, 2775, 840};
    g.btnOneAdd = {120, 2880, 495, 375};
    g.btnAllAdd = {720, 2880, 495, 375};
    g.btnOneDel = {1320, 2880, 495, 375};
    g.btnAllDel = {1920, 2880, 495, 375};
    g.btnDirCopy = {2640, 2880, 375, 255};
    g.ltbKaitouIn = {120, 3360, 2775, 840};
    g.btnDirInCopy = {120, 10, 375, 250};
    g.lblDriveOut = {600, 45, 1560, 195};
    g.dlbDriveOut = {120, 280, 2775, 315};
    g.dlbDirOut = {120, 720, 2775, 930};
    g.txbDirOutPath = {120, 1800, 2775, 375};
    g.lstExec = {120, 2280, 2775, 1815};
    return g;
}

MainLayout MainLayout_Apply(const MainLayout &current, double clientWidth, double clientHeight) {
    MainLayout g = current;

    // The panels are docked: pnlDown along the top, pnlLeft and pnlRight side
    // by side below it, filling the rest of the height.
    g.pnlDown.left = 0;
    g.pnlDown.top = 0;
    g.pnlDown.width = clientWidth;

    // 1. Free height; while the window has no height (minimised) the panels
    //    keep theirs.
    double H = clientHeight - g.pnlDown.height;
    if (H <= 0)
        H = g.pnlLeft.height;
    g.pnlLeft.top = g.pnlDown.height;
    g.pnlRight.top = g.pnlDown.height;
    g.pnlLeft.height = H;
    g.pnlRight.height = H;

    // 2. Half width for each pane.
    const double W = roundHalfEven(clientWidth / 2);
    g.pnlLeft.left = 0;
    g.pnlLeft.width = W;
    g.pnlRight.left = W;
    g.pnlRight.width = W;

    // 3. Lists as wide as the pane less 120 on either side; the two small
    //    buttons at the top and the end of the button row line up with them.
    if (W - 240 > 0) {
        for (TwipsRect *list : {&g.dlbDriveIn, &g.dlbDirIn, &g.flbFileIn, &g.ltbKaitouIn, &g.dlbDriveOut,
                                &g.dlbDirOut, &g.txbDirOutPath, &g.lstExec})
            list->width = W - 240;
        if ((W - 120) - g.btnDirOutCopy.width > 0) {
            g.btnDirOutCopy.left = W - 120 - g.btnDirOutCopy.width;
            g.btnDirCopy.left = g.btnDirOutCopy.left;
        }
    }

    //    The headings take the width of their text but end where the controls
    //    beside them begin (and then end in "…"): the input heading at the
    //    button on its right, the output heading at the lists' right edge.
    if (W - 240 > 0) {
        const double inputRoom = g.btnDirOutCopy.left - g.lblDriveIn.left;
        if (inputRoom > 0)
            g.lblDriveIn.width = std::min(g.lblDriveIn.width, inputRoom);
        const double outputRoom = (W - 120) - g.lblDriveOut.left;
        if (outputRoom > 0)
            g.lblDriveOut.width = std::min(g.lblDriveOut.width, outputRoom);
    }

    // 4. Input pane: three lists share the free height.
    const double a = g.lblDriveIn.height;
    const double b = g.dlbDriveIn.height;
    const double c = g.btnAllDel.height;
    const double r = roundHalfEven((H - 350 - a - b - c) / 3);
    if (r > 0) {
        g.lblDriveIn.top = 50;
        g.dlbDriveIn.top = 100 + a;
        g.dlbDirIn.top = 150 + a + b;
        g.dlbDirIn.height = r;
        g.flbFileIn.top = 200 + a + b + r;
        g.flbFileIn.height = r;
        g.btnOneAdd.top = 250 + a + b + 2 * r;
        for (TwipsRect *button : {&g.btnAllAdd, &g.btnOneDel, &g.btnAllDel, &g.btnDirCopy})
            button->top = g.btnOneAdd.top;
        g.ltbKaitouIn.top = 300 + a + b + 2 * r + c;
        g.ltbKaitouIn.height = r;
    }

    // 5. Output pane: two lists share the free height.
    const double d = g.lblDriveOut.height;
    const double e = g.dlbDriveOut.height;
    const double f = g.txbDirOutPath.height;
    const double s = roundHalfEven((H - 300 - d - e - f) / 2);
    if (s > 0) {
        g.lblDriveOut.top = 50;
        g.dlbDriveOut.top = 100 + d;
        g.dlbDirOut.top = 150 + d + e;
        g.dlbDirOut.height = s;
        g.txbDirOutPath.top = 200 + d + e + s;
        g.lstExec.top = 250 + d + e + s + f;
        g.lstExec.height = s;
    }

    // 6. The cancel button stays at the right end of the button bar.
    const double L = roundHalfEven(g.pnlDown.width - 120 - g.btnCancel.width);
    if (L > 0)
        g.btnCancel.left = L;

    // 7. The progress bar moves nothing: in the gap between the run buttons
    //    and the cancel button, as tall as they are, when the gap is wide
    //    enough; otherwise across the bar in the margin below the buttons.
    const TwipsRect &last = g.btnTrivo[3];
    const double gapLeft = last.left + last.width + 120;
    const double gapWidth = g.btnCancel.left - 120 - gapLeft;
    if (gapWidth >= progressMinWidth) {
        g.prgRun = {gapLeft, g.btnCancel.top, gapWidth, g.btnCancel.height};
    } else {
        const double top = g.btnCancel.top + g.btnCancel.height + 15;
        g.prgRun = {120, top, std::max(0.0, g.pnlDown.width - 240),
                    std::max(15.0, g.pnlDown.height - top - 30)};
    }

    return g;
}

} // namespace pelimoor
