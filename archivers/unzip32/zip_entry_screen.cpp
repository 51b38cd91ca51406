#include "archivers/unzip32/zip_entry_screen.h"

#include "archivers/include/archiver_api.h"
#include "archivers/unzip32/zip_deflate_entry.h"
#include "archivers/unzip32/zip_entry_type.h"

namespace unzip32 {

void refuseDamaged(const archcore::Entry &e, ZipNames &names, archcore::ExtractSession &session,
                   const std::string &why) {
    archcore::Entry named = e;
    names.decode(named);
    session.outcome().failed(ARC_ERROR_DAMAGED, named.name.empty() ? named.rawName : named.name, why);
}

void refuseLostData(const archcore::Entry &e, ZipNames &names, archcore::ExtractSession &session) {
    refuseDamaged(e, names, session,
                  "damaged sizes: the entry has no data, but its CRC32 or the bytes after it say otherwise");
}

bool screenEntry(const archcore::InputFile &file, const ZipLayout &layout, ZipNames &names,
                 const archcore::Entry &e, archcore::ExtractSession &session) {
    const std::optional<CentralName> record = names.record(e);
    if (!record)
        return false;
    // Deflate and Deflate64: decoded from the archive itself (libarchive
    // cannot decode Deflate64, and ours inflates faster); libarchive skips
    // the data.
    if (decodesItself(e, *record)) {
        archcore::Entry named = e;
        names.decode(named);
        extractDeflated(file, layout, *record, named, session);
        return true;
    }
    // A link or folder that its data says is a file.
    const std::string why = damagedEntryType(e, *record);
    if (!why.empty()) {
        refuseDamaged(e, names, session, why);
        return true;
    }
    // An empty file whose directory record or local header holds a CRC32.
    if (e.kind != archcore::EntryKind::File || !e.size || *e.size != 0)
        return false;
    if (!e.rawName.empty() && record->raw != e.rawName)
        return false;
    if ((record->size != 0 || record->crc == 0) &&
        (record->localOffset == 0xFFFFFFFF || !localHeaderLacksData(file, layout.base + record->localOffset)))
        return false;
    refuseLostData(e, names, session);
    return true;
}

} // namespace unzip32
