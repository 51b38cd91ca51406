// What an ish header's name and date become on disk.
#pragma once

#include "archivers/core/entry.h"
#include "archivers/core/outcome.h"
#include "archivers/ish/ish_extractor.h"

#include <optional>
#include <string>

namespace ish32 {

// The stored 8.3 name as one UTF-8 file name: CP932 from MS-DOS and Windows
// encoders, the name's own charset (UTF-8, CP932, EUC-JP, ISO-2022-JP) from
// UNIX and Mac ones (name_decoder.h); separators, ':', characters that
// Windows forbids and control bytes become '_', so the name never names a
// folder. The outcome, when given, is told a charset other than UTF-8 or CP932.
std::string fileNameOf(const ish::Entry &entry, archcore::Outcome *outcome = nullptr);

// The modification time: the stored wall-clock time in the encoder's zone
// when the header records one, else in the local zone; nothing for a header
// without a date or with an impossible one.
std::optional<archcore::Timestamp> modificationTimeOf(const ish::Entry &entry);

} // namespace ish32
