#include "dialogs/mkdir_layout.h"

namespace pelimoor {

MkdirLayout MkdirLayout_Design() {
    MkdirLayout g;
    g.pnlMkdirUp = {0, 0, 4575, 975};
    g.pnlMkdirDown = {0, 960, 4575, 615};
    g.lblMkdirGen = {120, 120, 1350, 180};
    g.lblMkdirGenDir = {2400, 120, 1260, 180};
    g.lblMkdirName = {120, 480, 1350, 180};
    g.tbxMkdir = {2400, 480, 2055, 270};
    g.btnCancel = {2160, 120, 1095, 375};
    g.btnOk = {3360, 120, 1095, 375};
    return g;
}

MkdirLayout MkdirLayout_Apply(const MkdirLayout &current, double clientWidth) {
    MkdirLayout g = current;
    const double w = roundHalfEven(clientWidth);

    // The panels are docked to the top and the bottom edge, across the width.
    g.pnlMkdirUp.left = 0;
    g.pnlMkdirUp.width = w;
    g.pnlMkdirDown.left = 0;
    g.pnlMkdirDown.width = w;

    // 3. The name box ends 120 before the right edge; its left edge stays.
    const double x = roundHalfEven(g.lblMkdirGenDir.left);
    if (x + 120 < w)
        g.tbxMkdir.width = w - x - 120;

    // 4. "実行" right-aligned with a margin of 120.
    const double okLeft = (w - 120) - roundHalfEven(g.btnOk.width);
    if (okLeft > 0)
        g.btnOk.left = okLeft;

    // 5. "ｷｬﾝｾﾙ" 120 to the left of it.
    const double cancelLeft = roundHalfEven(g.btnOk.left) - 120 - roundHalfEven(g.btnCancel.width);
    if (cancelLeft > 0)
        g.btnCancel.left = cancelLeft;

    return g;
}

} // namespace pelimoor
