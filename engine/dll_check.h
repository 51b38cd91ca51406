// Start-up probe of the archiver libraries, in the order LZH, ZIP, ISH, ARJ,
// TAR, CAB, 7Z, RAR: a family whose library file is in the library folder and binds
// becomes available with its version, and its background mode is switched on.
// Every other family is unavailable and nothing of it is called.
#pragma once

#include "engine/archiver_library.h"

namespace pelimoor {

// Sets `available` and `version` of every family in appSettings().extract.
void Dll_Check(ArchiverLibraries &libraries = archiverLibraries());

} // namespace pelimoor
