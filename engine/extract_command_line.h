// The command line handed to an archiver library, and the check that it
// names exactly the archive and the destination it was built from.
#pragma once

#include "engine/extract_routes.h"

#include <QByteArray>
#include <QString>

namespace pelimoor {

// Standard:    P "A" "D"
// ISH:         P A /F=D
// Single file: P "A" "DB"   (B: the archive's base name)
QString buildCommandLine(CommandForm form, const QString &option, const QString &archive, const QString &dest,
                         const QString &baseName);

// Parses the 8-bit command line with the libraries' own parser; true when it
// gives back exactly the archive and the destination.
bool commandLineNames(CommandForm form, const QByteArray &cmdLine, const QByteArray &archive,
                      const QByteArray &destination);

} // namespace pelimoor
