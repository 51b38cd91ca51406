// Extraction of a ZIP archive by several workers. libarchive's headers are
// read once (no data); then each worker extracts the entries the runner
// hands it: deflate and Deflate64 from the archive by our own code, other
// methods through a libarchive reader of its own that walks forward to the
// entry, so that no worker reads the data of another's entries.
#pragma once

#include "archivers/core/extract_session.h"
#include "archivers/core/input_file.h"
#include "archivers/core/parallel_runner.h"
#include "archivers/unzip32/zip_locator.h"
#include "archivers/unzip32/zip_names.h"

#include <string>

namespace unzip32 {

// The runner's plan from the central directory.
archcore::ParallelPlan planFromDirectory(const ZipNames &names, const archcore::ExtractOptions &options);

// Extracts the archive with the workers its headers allow. False, with
// nothing done, when libarchive cannot open it: the caller reads it in one
// pass, which reports why.
bool extractInParallel(const archcore::InputFile &file, const ZipLayout &layout, ZipNames &names,
                       archcore::ExtractSession &session, const archcore::ExtractOptions &options,
                       archcore::Outcome &outcome);

} // namespace unzip32
