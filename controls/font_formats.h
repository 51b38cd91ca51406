// Which of the installed font families are TrueType or OpenType faces (the
// faces the font choice offers), as the system's font configuration knows
// them: a Type 1 or bitmap face, or a mere alias such as "Sans Serif", is
// not one. Where the platform gives no such knowledge, every family is.
#pragma once

#include <QString>

namespace pelimoor {

// `family` as Qt names it: "Name", or "Name [foundry]" where several
// foundries make a face of that name.
bool isTrueTypeOrOpenType(const QString &family);

} // namespace pelimoor
