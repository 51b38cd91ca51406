/*
 * Extracts an archive by walking its local headers with libarchive's streaming ZIP reader,
 * starting at a given offset. A screening callback looks at each entry first and finds its local
 * header in the file by raw name. It then decodes the entry itself, refuses it, or leaves it to
 * the common extraction. The callback and the reader share only the outcome, the session and the
 * name decoder; the search position is the callback's own.
 */
#include "archivers/unzip32/zip_local_headers.h"

#include "archivers/core/libarchive_bridge.h"
#include "archivers/include/archiver_api.h"
#include "archivers/unzip32/zip_deflate_entry.h"
#include "archivers/unzip32/zip_entry_screen.h"
#include "archivers/unzip32/zip_locator.h"
#include "archivers/unzip32/zip_names.h"

#include <memory>

namespace unzip32 {

void extractFromLocalHeaders(const archcore::InputFile &file, uint64_t start, const std::string &destination,
                             const archcore::ExtractOptions &options, archcore::Outcome &outcome) {
    archcore::ScopedUtf8Locale utf8;
    std::unique_ptr<archive, decltype(&archive_read_free)> a(archive_read_new(), archive_read_free);
    archive_read_support_format_zip_streamable(a.get());
    std::unique_ptr<archcore::FileWindow> window;
    if (archcore::openFileWindow(a.get(), file.fd(), start, file.size() - start, window) != ARCHIVE_OK) {
        outcome.failed(ARC_ERROR_DAMAGED, "", "the archive is truncated");
        return;
    }
    archcore::ExtractSession session(outcome, options);
    if (!session.openDestination(destination))
        return;
    ZipNames names(outcome);
    // Entries come in file order: each file's local header is looked for
    // after the last one found. Deflate and Deflate64 entries are decoded
    // from there (libarchive skips their data); empty ones are checked for
    // data their sizes lost.
    uint64_t cursor = start;
    // True hands the entry on to the common extraction; false means it has been dealt with here.
    const auto screen = [&](const archcore::Entry &e, size_t) {
        if (e.kind != archcore::EntryKind::File || e.rawName.empty())
            return true;
        const std::optional<uint64_t> at = findLocalHeaderNamed(file, cursor, e.rawName);
        if (!at)
            return true;
        // Resuming past the fixed 30 bytes keeps a repeated name from matching the same header
        // twice: found at 100, the next search starts at 130. A failed search leaves the cursor
        // where it was.
        cursor = *at + 30;
        if (isLocalDeflated(file, *at)) {
            // Decoding works on a copy, as the header search needs the raw bytes.
            archcore::Entry named = e;
            names.decode(named);
            extractDeflatedLocal(file, *at, named, session);
            return false;
        }
        // An entry of unknown size is not judged empty.
        if (!e.size || *e.size != 0 || !localHeaderLacksData(file, *at))
            return true;
        refuseLostData(e, names, session);
        return false;
    };
    const bool readToEnd = archcore::extractEntries(
        a.get(), session, [&](archcore::Entry &e) { names.decode(e); }, screen);
    if (readToEnd && !session.stopped())
        outcome.failed(ARC_ERROR_DAMAGED, "",
                       "the archive is truncated or damaged: its central directory is missing or "
                       "does not match the archive");
    session.finish();
}

} // namespace unzip32
