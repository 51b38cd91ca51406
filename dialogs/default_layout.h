// The Default folders dialog's layout rules as a pure function on twips: the
// client size and the current control geometry (which carries the
// font-dependent heights of the labels, the drive lists and the path texts)
// in, the new control geometry out. Positions are relative to the containing
// panel; the panels' own positions are relative to the client area.
#pragma once

#include "controls/twips.h"

namespace pelimoor {

struct DefaultLayout {
    TwipsRect pnlLeft;
    TwipsRect pnlRight;
    TwipsRect pnlDown;
    // pnlLeft
    TwipsRect cbxDriveIn;
    TwipsRect lblDriveIn;
    TwipsRect dlbDriveIn;
    TwipsRect lblDirIn;
    TwipsRect dlbDirIn;
    TwipsRect txbDirInPath;
    // pnlRight
    TwipsRect cbxDriveOut;
    TwipsRect lblDriveOut;
    TwipsRect dlbDriveOut;
    TwipsRect lblDirOut;
    TwipsRect dlbDirOut;
    TwipsRect txbDirOutPath;
    // pnlDown
    TwipsRect btnCancel;
    TwipsRect btnOk;

    bool operator==(const DefaultLayout &) const = default;
};

// The client area of the dialog as designed.
inline constexpr double defaultDesignClientWidth = 6045;
inline constexpr double defaultDesignClientHeight = 4155;

// The geometry of every control as designed.
DefaultLayout DefaultLayout_Design();

// Lays the dialog out for a client area of the given size. A rule whose guard
// fails leaves its controls as they are, so that a dialog shrunk until there
// is no room keeps the last sizes that fitted.
DefaultLayout DefaultLayout_Apply(const DefaultLayout &current, double clientWidth, double clientHeight);

} // namespace pelimoor
