// The program's own icons: SVG files of the icons resource, drawn once at
// twice their 32-pixel design size and shared; Qt scales them to the size a
// control shows and derives the disabled look.
#pragma once

#include <QIcon>
#include <QString>

namespace pelimoor {

// name: a file of the icons resource without its extension, such as "add-one".
QIcon svgIcon(const QString &name);

} // namespace pelimoor
