// The real archiver libraries, bound through QLibrary at their first call.
// A library that is present but cannot be loaded, or lacks one of its exports,
// answers every call with std::nullopt (its family becomes unavailable); the
// program never ends over it.
#pragma once

#include "engine/archiver_library.h"

#include <QString>
#include <memory>

namespace pelimoor {

class QLibraryArchivers : public ArchiverLibraries {
  public:
    // `folder`: where the library files are looked for (SysDir_Get() by default).
    explicit QLibraryArchivers(const QString &folder);
    ~QLibraryArchivers() override;
    ArchiverLibrary &library(ArchiverFamily family) override;

  private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

} // namespace pelimoor
