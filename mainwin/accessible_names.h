// The names a screen reader says for the main window's controls: a list or
// text box is named after the heading of its pane and what it shows, the icon
// buttons carry their tooltip text (IconButton), the captioned buttons their
// captions.
#pragma once

namespace pelimoor {

class frmMain;

void AccessibleNames_Set(frmMain &form);

} // namespace pelimoor
