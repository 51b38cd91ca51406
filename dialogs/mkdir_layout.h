// The Make-folder dialog's layout rules as a pure function on twips. The
// dialog keeps its height; only the width follows the window, so the rules
// take the client width alone. Positions are relative to the containing panel.
#pragma once

#include "controls/twips.h"

namespace pelimoor {

struct MkdirLayout {
    TwipsRect pnlMkdirUp;
    TwipsRect pnlMkdirDown;
    // pnlMkdirUp
    TwipsRect lblMkdirGen;
    TwipsRect lblMkdirGenDir;
    TwipsRect lblMkdirName;
    TwipsRect tbxMkdir;
    // pnlMkdirDown
    TwipsRect btnCancel;
    TwipsRect btnOk;

    bool operator==(const MkdirLayout &) const = default;
};

// The client area of the dialog as designed; its height never changes.
inline constexpr double mkdirDesignClientWidth = 4575;
inline constexpr double mkdirDesignClientHeight = 1575;

MkdirLayout MkdirLayout_Design();

// Lays the dialog out for a client area of the given width. A rule whose guard
// fails leaves its control as it is.
MkdirLayout MkdirLayout_Apply(const MkdirLayout &current, double clientWidth);

} // namespace pelimoor
