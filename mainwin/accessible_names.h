// The names a screen reader says for the main window's controls: a list or
// text box is named after the heading of its pane and what it shows, the icon
// buttons carry their tooltip text (IconButton), the captioned buttons their
// captions.
#pragma once

#include <QString>

namespace pelimoor {

class frmMain;

// The headings of the two panes, which begin the names of their controls.
inline const QString kInputHeading = QStringLiteral("圧縮ファイル名");
inline const QString kOutputHeading = QStringLiteral("解凍先フォルダ名");

void AccessibleNames_Set(frmMain &form);

} // namespace pelimoor
