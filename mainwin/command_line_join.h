// The program's command line as one text. The platform hands the arguments
// over one by one; they are joined with single spaces, an argument that holds
// a space between double quotes, so that CmdLine_Queue reads back the same
// paths whether a shell or a file manager started the program.
#pragma once

#include <QString>
#include <QStringList>

namespace pelimoor {

QString CommandLine_Join(const QStringList &arguments);

} // namespace pelimoor
