// Dll_Check: which archiver families are available, with their versions.
#include "engine/dll_check.h"

#include "engine/app_settings.h"

namespace pelimoor {

namespace {

void probe(ArchiverLibrary &library, bool &available, int16_t &version) {
    available = false;
    if (!library.fileFound())
        return;
    const std::optional<uint16_t> found = library.getVersion();
    if (!found) // present but not bindable: the family stays unavailable
        return;
    available = true;
    version = static_cast<int16_t>(*found);
    library.setBackgroundMode(-1);
}

} // namespace

void Dll_Check(ArchiverLibraries &libraries) {
    ExtractSettings &s = appSettings().extract;
    probe(libraries.library(ArchiverFamily::Lzh), s.lzh.available, s.lzh.version);
    probe(libraries.library(ArchiverFamily::Zip), s.zip.available, s.zip.version);
    probe(libraries.library(ArchiverFamily::Ish), s.ish.available, s.ish.version);
    probe(libraries.library(ArchiverFamily::Arj), s.arj.available, s.arj.version);
    probe(libraries.library(ArchiverFamily::Tar), s.tar.available, s.tar.version);
    probe(libraries.library(ArchiverFamily::Cab), s.cab.available, s.cab.version);
}

} // namespace pelimoor
