// The main window's layout rules as a pure function on twips: the client size
// and the current control geometry (which carries the font-dependent heights
// of the labels, the drive lists, the path text and the buttons) in, the new
// control geometry out. Positions are relative to the containing panel.
#pragma once

#include "controls/twips.h"

#include <array>

namespace pelimoor {

struct MainLayout {
    TwipsRect pnlDown;
    TwipsRect pnlLeft;
    TwipsRect pnlRight;
    std::array<TwipsRect, 4> btnTrivo;
    TwipsRect btnCancel;
    // The run's progress bar in the button bar (shown only during a run).
    TwipsRect prgRun;
    // pnlLeft
    TwipsRect lblDriveIn;
    TwipsRect btnDirOutCopy;
    TwipsRect dlbDriveIn;
    TwipsRect dlbDirIn;
    TwipsRect flbFileIn;
    TwipsRect btnOneAdd;
    TwipsRect btnAllAdd;
    TwipsRect btnOneDel;
    TwipsRect btnAllDel;
    TwipsRect btnDirCopy;
    TwipsRect ltbKaitouIn;
    // pnlRight
    TwipsRect btnDirInCopy;
    TwipsRect lblDriveOut;
    TwipsRect dlbDriveOut;
    TwipsRect dlbDirOut;
    TwipsRect txbDirOutPath;
    TwipsRect lstExec;

    bool operator==(const MainLayout &) const = default;
};

// The client area of the window as designed.
inline constexpr double designClientWidth = 6240;
inline constexpr double designClientHeight = 4965;

// The geometry of every control as designed.
MainLayout MainLayout_Design();

// Lays the window out for a client area of the given size. Controls the rules
// do not name keep their geometry. The widths of the two headings in `current`
// are the widths of their texts.
MainLayout MainLayout_Apply(const MainLayout &current, double clientWidth, double clientHeight);

// The progress bar takes the free part of the button bar between the last
// run button and the cancel button when that is at least this wide, with
// 120 on either side; otherwise a thin strip under the buttons.
inline constexpr double progressMinWidth = 900;

} // namespace pelimoor
