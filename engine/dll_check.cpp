// Dll_Check: which archiver families are available, with their versions.
#include "engine/dll_check.h"

#include "engine/app_settings.h"
#include "engine/archiver_family.h"
#include "engine/startup_log.h"
#include "engine/sys_dir.h"

#include <QDir>

namespace pelimoor {

namespace {

// Asks the libraries one after another whether they can be used and stores the answers in the
// application settings. For each family probe() goes from the file test to the version call, which
// is also the proof that the library binds, and stops at the first step that fails.
void probe(ArchiverLibraries &libraries, ArchiverFamily family, bool &available, int16_t &version) {
    ArchiverLibrary &library = libraries.library(family);
    const char *name = familyNames(family).windowsFile;
    // Cleared first, so both early returns leave the family unavailable; version then keeps its
    // earlier value.
    available = false;
    if (!library.fileFound()) {
        qCInfo(lcStartup, "%s: not found", name);
        return;
    }
    const std::optional<uint16_t> found = library.getVersion();
    if (!found) { // present but not bindable: the family stays unavailable
        qCInfo(lcStartup, "%s: present but cannot be bound", name);
        return;
    }
    available = true;
    version = static_cast<int16_t>(*found);
    // The result is ignored: a library that refuses background mode still counts as available.
    library.setBackgroundMode(-1);
    qCInfo(lcStartup, "%s: found, version %d", name, int(version));
}

} // namespace

void Dll_Check(ArchiverLibraries &libraries) {
    ExtractSettings &s = appSettings().extract;
    if (lcStartup().isInfoEnabled())
        qCInfo(lcStartup, "library folder: %s", qUtf8Printable(QDir::toNativeSeparators(SysDir_Get())));
    probe(libraries, ArchiverFamily::Lzh, s.lzh.available, s.lzh.version);
    probe(libraries, ArchiverFamily::Zip, s.zip.available, s.zip.version);
    probe(libraries, ArchiverFamily::Ish, s.ish.available, s.ish.version);
    probe(libraries, ArchiverFamily::Arj, s.arj.available, s.arj.version);
    probe(libraries, ArchiverFamily::Tar, s.tar.available, s.tar.version);
    probe(libraries, ArchiverFamily::Cab, s.cab.available, s.cab.version);
    probe(libraries, ArchiverFamily::SevenZip, s.sevenZip.available, s.sevenZip.version);
    probe(libraries, ArchiverFamily::Rar, s.rar.available, s.rar.version);
}

} // namespace pelimoor
