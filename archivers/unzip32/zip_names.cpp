/*
 * Pairs the entries libarchive reads with the central directory's records and turns stored name
 * bytes into text. The directory constructor sorts the records and settles the charset before any
 * name is decoded; decode() then finds a record by entry index and takes its flag and time only
 * when the raw names agree. Without a directory, each name is shown to the decoder just before it
 * is decoded.
 */
#include "archivers/unzip32/zip_names.h"

#include "archivers/core/name_charset.h"

#include <algorithm>

namespace unzip32 {

ZipNames::ZipNames(const archcore::InputFile &file, const ZipLayout &layout, archcore::Outcome &outcome)
    : outcome_(outcome), directory_(true), records_(readCentralNames(file, layout)) {
    // Stable, so Zip64 records, which share the offset 0xFFFFFFFF, keep their directory order.
    std::stable_sort(records_.begin(), records_.end(), [](const CentralName &a, const CentralName &b) {
        return a.localOffset < b.localOffset;
    });
    std::vector<std::string> plain;
    bool windows = true; // every unflagged non-ASCII name made on MS-DOS or Windows
    for (const CentralName &record : records_) {
        if (!record.utf8) {
            plain.push_back(record.raw);
            if (!archcore::isAscii(record.raw) && record.host != 0 && record.host != 11 && record.host != 14)
                windows = false;
        }
    }
    decoder_.decideFrom(plain, windows ? archcore::NameOrigin::Windows : archcore::NameOrigin::Unknown);
    decoder_.report(outcome_);
}

std::string ZipNames::name(size_t i) const {
    const CentralName &record = records_[i];
    return record.utf8 ? decoder_.decodeUtf8Flagged(record.raw) : decoder_.decode(record.raw);
}

bool ZipNames::utf8Flag(const archcore::Entry &e) {
    // Built at the first lookup, once even when several workers ask together; for a repeated name
    // the last record's flag wins.
    std::call_once(flagsByName_, [&] {
        for (const CentralName &record : records_)
            flagged_[record.raw] = record.utf8;
    });
    auto it = flagged_.find(e.rawName);
    return it == flagged_.end() || it->second;
}

void ZipNames::decode(archcore::Entry &e) {
    const CentralName *own = record(e);
    // Sizes that differ mean the index points at another entry's record; 0xFFFFFFFF is no real
    // size, so it cannot rule a record out.
    if (own && e.rawName.empty() && (!e.size || own->size == 0xFFFFFFFF || own->size == *e.size))
        e.rawName = own->raw;
    // libarchive cuts a stored name at a NUL; the whole name marks the
    // entry as damaged instead of naming another file.
    if (own) {
        const size_t nul = own->raw.find('\0');
        // Stored "a.txt\0b" has nul = 5, so a handed-out "a.txt" matches and gets all 7 bytes
        // back.
        if (nul != std::string::npos && own->raw.compare(0, nul, e.rawName) == 0)
            e.rawName = own->raw;
    }
    const bool matches = own && own->raw == e.rawName;
    if (!directory_) {
        decoder_.observe(e.rawName);
        decoder_.report(outcome_);
        e.name = decoder_.decode(e.rawName);
    } else if (matches) {
        e.name = name(e.index);
    } else {
        e.name = utf8Flag(e) ? decoder_.decodeUtf8Flagged(e.rawName) : decoder_.decode(e.rawName);
    }
    if (!e.linkTarget.empty())
        e.linkTarget = decoder_.decodeUtf8Flagged(e.linkTarget);
    // The central directory's best time (libarchive reads no NTFS field).
    if (matches && own->mtime)
        e.mtime = own->mtime;
}

} // namespace unzip32
