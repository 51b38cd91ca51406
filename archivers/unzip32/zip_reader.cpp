#include "archivers/unzip32/zip_reader.h"

#include "archivers/core/libarchive_bridge.h"
#include "archivers/core/passphrase.h"
#include "archivers/core/progress.h"
#include "archivers/include/archiver_api.h"
#include "archivers/unzip32/zip_entry_screen.h"
#include "archivers/unzip32/zip_local_headers.h"
#include "archivers/unzip32/zip_locator.h"
#include "archivers/unzip32/zip_names.h"
#include "archivers/unzip32/zip_parallel.h"

#include <algorithm>
#include <memory>

namespace unzip32 {
namespace {

// One pass of libarchive's seekable ZIP reader over the archive, in one
// session. An archive read to its end that gave fewer entries than its
// directory counts is damaged (a directory libarchive did not find).
void readArchive(const archcore::InputFile &file, const ZipLayout &layout, ZipNames &names,
                 archcore::ExtractSession &session) {
    archcore::ScopedUtf8Locale utf8; // names flagged as UTF-8 come back as UTF-8
    archcore::ArchivePtr a(archive_read_new());
    archive_read_support_format_zip_seekable(a.get());
    archcore::PassphraseFeed passphrases;
    const bool decrypts = archcore::passphrasesOffered();
    if (decrypts)
        archcore::offerPassphrases(a.get(), passphrases);
    std::unique_ptr<archcore::FileWindow> window;
    // The window ends with the end record: libarchive looks for it at the
    // very end, and data appended after the archive is not part of it.
    if (archcore::openFileWindow(a.get(), file.fd(), layout.base, layout.end - layout.base, window) !=
        ARCHIVE_OK) {
        const char *text = archive_error_string(a.get());
        session.outcome().failed(ARC_ERROR_DAMAGED, "",
                                 std::string("cannot read the archive: ") + (text ? text : ""));
        return;
    }
    uint64_t handedOut = 0;
    const auto screen = [&](const archcore::Entry &e, size_t index) {
        handedOut = index + 1;
        return !screenEntry(file, layout, names, e, session);
    };
    const bool readToEnd = archcore::extractEntries(
        a.get(), session, [&](archcore::Entry &e) { names.decode(e); }, screen, decrypts);
    if (readToEnd && !session.stopped() && handedOut < layout.entries)
        session.outcome().failed(ARC_ERROR_DAMAGED, "",
                                 "the archive is damaged: " + std::to_string(layout.entries - handedOut) +
                                     " of the entries its central directory counts cannot be found");
}

// The bytes the entries hold, for progress (0 when a Zip64 size is not read here).
uint64_t totalSize(const ZipNames &names) {
    uint64_t total = 0;
    for (const CentralName &record : names.records()) {
        if (record.size == 0xFFFFFFFF)
            return 0;
        total += record.size;
    }
    return total;
}

bool anyEncrypted(const ZipNames &names) {
    return std::any_of(names.records().begin(), names.records().end(),
                       [](const CentralName &record) { return record.encrypted; });
}

} // namespace

archcore::Bid bid(const archcore::InputFile &file) {
    if (locateZip(file))
        return archcore::Bid::Yes;
    return findLocalHeader(file) ? archcore::Bid::Maybe : archcore::Bid::No;
}

ZipReader::ZipReader(const archcore::InputFile &file) : file_(file) {}

ZipReader::~ZipReader() = default;

bool ZipReader::readHeaders(archcore::ExtractOptions &options, archcore::Outcome &outcome) {
    layout_ = locateZip(file_);
    if (!layout_) {
        // No valid end record: read from the first local header, if any.
        const std::optional<uint64_t> start = findLocalHeader(file_);
        if (!start) {
            outcome.failed(ARC_ERROR_NOT_ARCHIVE, "", "not a ZIP archive");
            return false;
        }
        local_ = std::make_unique<LocalHeaderWalk>(file_, *start);
        return local_->open(outcome);
    }
    if (layout_->multiVolume) {
        outcome.failed(ARC_ERROR_VOLUME, "", "a part of a split ZIP archive");
        return false;
    }
    if (layout_->entries == 0)
        return true; // an empty archive: nothing to extract, nothing wrong
    names_ = std::make_unique<ZipNames>(file_, *layout_, outcome);
    plan_ = planFromDirectory(*names_, options);
    // Every path written once and no hard links in ZIP: the writer need not
    // remember the names of its files.
    options.namesOnce = plan_.uniquePaths && names_->records().size() == layout_->entries;
    archcore::expectTotal(totalSize(*names_));
    return true;
}

void ZipReader::readEntries(archcore::ExtractCall &call) {
    if (local_) {
        local_->extract(call.session);
        return;
    }
    if (!names_)
        return;
    // Encrypted entries are read in one pass: the caller is asked for a
    // passphrase once, not by several workers at once.
    if (plan_.workers > 1 && !(anyEncrypted(*names_) && archcore::passphrasesOffered()) &&
        extractInParallel(file_, *layout_, *names_, call.session, call.options, call.outcome))
        return;
    readArchive(file_, *layout_, *names_, call.session);
}

} // namespace unzip32
