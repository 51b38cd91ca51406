// The program's view of one archiver library, and of the set of six.
//
// Every operation returns std::nullopt when the call cannot be made at all
// (the library cannot be bound or lacks an export); the engine then treats the
// call as not made. Text is passed as 8-bit text (QString::toLocal8Bit).
//
// Two implementations: QLibraryArchivers (archiver_qlibrary.h) binds the real
// shared libraries from a folder; tests use a scripted double
// (tests/support/scripted_archivers.h).
#pragma once

#include "archivers/include/archiver_api.h"
#include "engine/archiver_family.h"

#include <QByteArray>
#include <cstdint>
#include <optional>

namespace pelimoor {

class ArchiverLibrary {
  public:
    virtual ~ArchiverLibrary() = default;
    // The plain directory query of Dll_Check: the library file is in the library folder.
    virtual bool fileFound() = 0;
    virtual std::optional<uint16_t> getVersion() = 0;
    virtual std::optional<int32_t> setBackgroundMode(int32_t on) = 0;
    // Non-zero while the library is running.
    virtual std::optional<int32_t> getRunning() = 0;
    // 1 accepts the archive. A family without a check operation returns nullopt.
    virtual std::optional<int32_t> checkArchive(const QByteArray &path, int32_t mode) = 0;
    // The extraction call: command line, output area of `size` bytes.
    // May be called from a worker thread (see ExtractHost::runLibraryCall).
    virtual std::optional<int32_t> extract(const QByteArray &cmdLine, char *output, uint32_t size) = 0;
    // Registers the progress callback for later extraction calls (null: none).
    // A library without the export returns nullopt and extracts as before.
    virtual std::optional<int32_t> setProgress(ArchiverProgressCallback /*callback*/, void * /*context*/) {
        return std::nullopt;
    }
    // Registers the passphrase callback for later extraction calls (null:
    // none). A library without the export returns nullopt: its encrypted
    // entries fail as before.
    virtual std::optional<int32_t> setPassphrase(ArchiverPassphraseCallback /*callback*/,
                                                 void * /*context*/) {
        return std::nullopt;
    }
};

class ArchiverLibraries {
  public:
    virtual ~ArchiverLibraries() = default;
    virtual ArchiverLibrary &library(ArchiverFamily family) = 0;
};

// The process-wide library set the program uses: by default the real libraries
// bound from SysDir_Get(). setArchiverLibraries() replaces it (nullptr puts the
// default back); the set stays owned by the caller and must outlive its use.
ArchiverLibraries &archiverLibraries();
void setArchiverLibraries(ArchiverLibraries *libraries);

} // namespace pelimoor
