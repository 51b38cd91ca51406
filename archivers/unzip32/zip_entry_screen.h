// What the ZIP reader does with an entry before libarchive's data is
// copied: entries of methods 8 and 9 decoded from the archive by our own
// code, and entries refused for damage libarchive does not see (a link or
// folder whose data is a file's, an empty file whose CRC32 says otherwise).
#pragma once

#include "archivers/core/extract_session.h"
#include "archivers/core/input_file.h"
#include "archivers/unzip32/zip_locator.h"
#include "archivers/unzip32/zip_names.h"

namespace unzip32 {

// Takes the entry (as libarchive hands it out, names not yet decoded) when
// it is one of those: extracts or refuses it through session, recording
// what happened in its outcome. False: extract it the common way.
bool screenEntry(const archcore::InputFile &file, const ZipLayout &layout, ZipNames &names,
                 const archcore::Entry &e, archcore::ExtractSession &session);

// Fails an entry whose damage the reader does not see, naming it as decoded.
void refuseDamaged(const archcore::Entry &e, ZipNames &names, archcore::ExtractSession &session,
                   const std::string &why);

// An entry that gives no data while its header holds a CRC32 that empty data
// cannot have: its size fields are damaged, and its data would be lost.
void refuseLostData(const archcore::Entry &e, ZipNames &names, archcore::ExtractSession &session);

} // namespace unzip32
