// The folder that holds the archiver libraries, without a trailing separator.
//
// In the build tree (and on Windows) the libraries lie next to the
// executables. An installed program keeps them in a private folder of its own
// (PELIMOOR_PRIVATE_LIBDIR, relative to the executables' folder, given by the
// build: "../lib/pelimoor" under a prefix such as /usr), off the system's
// library path. The folder next to the executable is taken when it holds any of
// the six libraries; otherwise the private folder when it exists; otherwise the
// executable's folder, where Dll_Check then finds no library.
#pragma once

#include <QString>

namespace pelimoor {

QString SysDir_Get();

// The choice above for an executable in exeFolder (without the process).
QString SysDir_For(const QString &exeFolder);

} // namespace pelimoor
