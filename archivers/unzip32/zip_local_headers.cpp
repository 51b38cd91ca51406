/*
 * Salvages a ZIP archive by its local headers alone. The open step sets up libarchive's streaming
 * ZIP reader over the file from the start offset on, and must succeed before extraction, which
 * pulls entries from that reader. Beside it, a cursor into the same file finds each entry's own
 * header, so that some entries can be decoded or refused here and the rest left to libarchive.
 */
#include "archivers/unzip32/zip_local_headers.h"

#include "archivers/core/libarchive_bridge.h"
#include "archivers/core/passphrase.h"
#include "archivers/include/archiver_api.h"
#include "archivers/unzip32/zip_deflate_entry.h"
#include "archivers/unzip32/zip_entry_screen.h"
#include "archivers/unzip32/zip_locator.h"
#include "archivers/unzip32/zip_names.h"

#include <memory>

namespace unzip32 {

LocalHeaderWalk::LocalHeaderWalk(const archcore::InputFile &file, uint64_t start)
    : file_(file), start_(start), archive_(archive_read_new()) {}

LocalHeaderWalk::~LocalHeaderWalk() = default;

bool LocalHeaderWalk::open(archcore::Outcome &outcome) {
    archive_read_support_format_zip_streamable(archive_.get());
    // Kept for extract(), which passes it on to extractEntries.
    decrypts_ = archcore::passphrasesOffered();
    if (decrypts_)
        archcore::offerPassphrases(archive_.get(), passphrases_);
    if (archcore::openFileWindow(archive_.get(), file_.fd(), start_, file_.size() - start_, window_) !=
        ARCHIVE_OK) {
        outcome.failed(ARC_ERROR_DAMAGED, "", "the archive is truncated");
        return false;
    }
    return true;
}

void LocalHeaderWalk::extract(archcore::ExtractSession &session) {
    const archcore::InputFile &file = file_;
    archcore::Outcome &outcome = session.outcome();
    ZipNames names(outcome);
    // Entries come in file order: each file's local header is looked for
    // after the last one found. Deflate and Deflate64 entries are decoded
    // from there (libarchive skips their data); empty ones are checked for
    // data their sizes lost.
    uint64_t cursor = start_;
    const auto screen = [&](const archcore::Entry &e, size_t) {
        // A nameless entry cannot be searched for; true leaves it to the common way.
        if (e.kind != archcore::EntryKind::File || e.rawName.empty())
            return true;
        const std::optional<uint64_t> at = findLocalHeaderNamed(file, cursor, e.rawName);
        // The cursor stays put, so one name not found does not spoil the search for later entries.
        if (!at)
            return true;
        // Past the fixed 30 bytes, so a second entry of the same name finds its own header, not
        // this one again.
        cursor = *at + 30;
        if (isLocalDeflated(file, *at)) {
            archcore::Entry named = e;
            names.decode(named);
            extractDeflatedLocal(file, *at, named, session);
            return false;
        }
        // An entry with no stated size is not taken as empty.
        if (!e.size || *e.size != 0 || !localHeaderLacksData(file, *at))
            return true;
        refuseLostData(e, names, session);
        return false;
    };
    const bool readToEnd = archcore::extractEntries(
        archive_.get(), session, [&](archcore::Entry &e) { names.decode(e); }, screen, decrypts_);
    // Reported even when each entry came out well, since entries lost with the directory would
    // otherwise go unnoticed.
    if (readToEnd && !session.stopped())
        outcome.failed(ARC_ERROR_DAMAGED, "",
                       "the archive is truncated or damaged: its central directory is missing or "
                       "does not match the archive");
}

} // namespace unzip32
