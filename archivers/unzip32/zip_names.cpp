#include "archivers/unzip32/zip_names.h"

#include "archivers/core/name_charset.h"
#include "archivers/core/raw_names.h"

#include <algorithm>

namespace unzip32 {

namespace {

// Unix and macOS in the "version made by" system byte: "\" is a character
// of their names; DOS and Windows tools (and any other) separate with it.
bool unixHost(uint8_t host) {
    return host == 3 || host == 19;
}

} // namespace

ZipNames::ZipNames(const archcore::InputFile &file, const ZipLayout &layout, archcore::Outcome &outcome)
    : outcome_(outcome), directory_(true), records_(readCentralNames(file, layout)) {
    records_.sortByLocalOffset();
    archcore::RawNames plain; // the unflagged names
    // Every unflagged non-ASCII name made on MS-DOS or Windows, or on Unix.
    bool windows = true, fromUnix = true;
    for (const CentralName &record : records_) {
        if (record.utf8)
            continue;
        plain.add(record.raw);
        if (!archcore::isAscii(record.raw)) {
            windows = windows && (record.host == 0 || record.host == 11 || record.host == 14);
            fromUnix = fromUnix && unixHost(record.host);
        }
    }
    decoder_.decideFrom(plain, windows    ? archcore::NameOrigin::Windows
                               : fromUnix ? archcore::NameOrigin::Unix
                                          : archcore::NameOrigin::Unknown);
    decoder_.report(outcome_);
}

std::string ZipNames::name(size_t i) const {
    const CentralName record = records_[i];
    const bool separates = !unixHost(record.host);
    return record.utf8 ? decoder_.decodeUtf8Flagged(record.raw, separates)
                       : decoder_.decode(record.raw, separates);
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
    const std::optional<CentralName> own = record(e);
    if (own && e.rawName.empty() && (!e.size || own->size == 0xFFFFFFFF || own->size == *e.size))
        e.rawName = own->raw;
    // libarchive cuts a stored name at a NUL; the whole name marks the
    // entry as damaged instead of naming another file.
    if (own) {
        const size_t nul = own->raw.find('\0');
        if (nul != std::string::npos && own->raw.compare(0, nul, e.rawName) == 0)
            e.rawName = own->raw;
    }
    // libarchive turns "\" into "/"; the stored name keeps it.
    if (own && own->raw.find('\\') != std::string::npos && e.rawName.size() == own->raw.size()) {
        std::string slashed(own->raw);
        std::replace(slashed.begin(), slashed.end(), '\\', '/');
        if (slashed == e.rawName)
            e.rawName = own->raw;
    }
    const bool matches = own && own->raw == e.rawName;
    if (!directory_) {
        decoder_.observe(e.rawName);
        decoder_.report(outcome_);
        e.name = decoder_.decode(e.rawName);
    } else if (matches) {
        e.name = name(e.index);
        e.backslashSeparates = !unixHost(own->host);
    } else {
        e.name = utf8Flag(e) ? decoder_.decodeUtf8Flagged(e.rawName) : decoder_.decode(e.rawName);
    }
    if (!e.linkTarget.empty())
        e.linkTarget = decoder_.decodeUtf8Flagged(e.linkTarget, e.backslashSeparates);
    // The central directory's best time (libarchive reads no NTFS field).
    if (matches && own->mtime)
        e.mtime = own->mtime;
}

} // namespace unzip32
