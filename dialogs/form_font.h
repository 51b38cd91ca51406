// Font_Set of every form: the four font fields of AppSettings (face name,
// size, bold, italic, in that order) applied to the form and to an ordered
// list of its controls. Underline, strike-out and the rest of each target's
// font stay as designed. Every step is taken alone: a target that is missing
// or a value that cannot be set (an empty face, a size below one point) is
// skipped and the next step runs. Any other stored size outside the sizes the
// font choice offers (8 to 10) is taken as the nearest of them.
#pragma once

#include <QList>

class QWidget;

namespace pelimoor {

// targets: the form first, then its controls in the form's order.
void Font_Apply(const QList<QWidget *> &targets);

} // namespace pelimoor
