// What an ish header's name and date become on disk.
#pragma once

#include "archivers/core/entry.h"
#include "archivers/ish/ish_extractor.h"

#include <optional>
#include <string>

namespace ish32 {

// The stored 8.3 name as one UTF-8 file name: CP932 (UTF-8 only for a valid
// UTF-8 name from a UNIX or Mac encoder); separators, ':', characters that
// Windows forbids and control bytes become '_', so the name never names a folder.
std::string fileNameOf(const ish::Entry &entry);

// The modification time: the stored wall-clock time in the encoder's zone
// when the header records one, else in the local zone; nothing for a header
// without a date or with an impossible one.
std::optional<archcore::Timestamp> modificationTimeOf(const ish::Entry &entry);

} // namespace ish32
