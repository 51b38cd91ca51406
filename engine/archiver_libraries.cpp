// The process-wide archiver library set.
#include "engine/archiver_library.h"

#include "engine/archiver_qlibrary.h"
#include "engine/sys_dir.h"

#include <atomic>

namespace pelimoor {

namespace {

// Hands out the archiver library set in use: the one installed through an atomic pointer or, while
// that is null, a default set whose folder is taken from SysDir_Get() once, on first use.
std::atomic<ArchiverLibraries *> installed{nullptr};

ArchiverLibraries &defaultLibraries() {
    static QLibraryArchivers libraries(SysDir_Get());
    return libraries;
}

} // namespace

ArchiverLibraries &archiverLibraries() {
    ArchiverLibraries *libraries = installed.load();
    return libraries ? *libraries : defaultLibraries();
}

void setArchiverLibraries(ArchiverLibraries *libraries) {
    installed.store(libraries);
}

} // namespace pelimoor
