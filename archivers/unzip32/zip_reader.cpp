#include "archivers/unzip32/zip_reader.h"

#include "archivers/core/libarchive_bridge.h"
#include "archivers/core/name_decoder.h"
#include "archivers/include/archiver_api.h"
#include "archivers/unzip32/zip_locator.h"

#include <memory>
#include <unordered_map>

namespace unzip32 {
namespace {

struct ArchiveDeleter {
    void operator()(archive *a) const { archive_read_free(a); }
};
using ArchivePtr = std::unique_ptr<archive, ArchiveDeleter>;

} // namespace

bool isZip(const archcore::InputFile &file)
{
    return locateZip(file).has_value();
}

int32_t extractZip(const archcore::InputFile &file, const std::string &destination, archcore::ExtractOptions options,
                   archcore::Outcome &outcome)
{
    if (file.size() == 0) {
        outcome.failed(ARC_ERROR_NOT_ARCHIVE, "", "an empty file is not an archive");
        return outcome.code();
    }
    const std::optional<ZipLayout> layout = locateZip(file);
    std::optional<uint64_t> localStart;
    if (!layout) {
        localStart = findLocalHeader(file);
        if (!localStart) {
            outcome.failed(ARC_ERROR_NOT_ARCHIVE, "", "not a ZIP archive");
            return outcome.code();
        }
    } else if (layout->multiVolume) {
        outcome.failed(ARC_ERROR_VOLUME, "", "a part of a split ZIP archive");
        return outcome.code();
    }

    if (layout && layout->entries == 0) {
        // An empty archive: nothing to extract, nothing wrong.
        archcore::ExtractSession session(outcome, options);
        if (session.openDestination(destination))
            session.finish();
        return outcome.code();
    }

    archcore::ScopedUtf8Locale utf8; // names flagged as UTF-8 come back as UTF-8
    archcore::NameDecoder decoder;
    std::unordered_map<std::string, bool> flagged; // raw name -> UTF-8 flag
    if (layout) {
        std::vector<std::string> plain;
        for (const CentralName &name : readCentralNames(file, *layout)) {
            flagged[name.raw] = name.utf8;
            if (!name.utf8)
                plain.push_back(name.raw);
        }
        decoder.decideFrom(plain);
    }

    ArchivePtr a(archive_read_new());
    std::unique_ptr<archcore::FileWindow> window;
    int rc;
    if (layout) {
        archive_read_support_format_zip_seekable(a.get());
        // The window ends with the end record: libarchive looks for it at the
        // very end, and data appended after the archive is not part of it.
        rc = archcore::openFileWindow(a.get(), file.fd(), layout->base, layout->end - layout->base, window);
    } else {
        // No end record: read the local headers in order from the first one;
        // the archive is reported damaged when its end is missing.
        archive_read_support_format_zip_streamable(a.get());
        rc = archcore::openFileWindow(a.get(), file.fd(), *localStart, file.size() - *localStart, window);
    }
    if (rc != ARCHIVE_OK) {
        const char *text = archive_error_string(a.get());
        outcome.failed(ARC_ERROR_DAMAGED, "", std::string("cannot read the archive: ") + (text ? text : ""));
        return outcome.code();
    }

    archcore::ExtractSession session(outcome, options);
    if (!session.openDestination(destination))
        return outcome.code();
    auto decodeOne = [&](const std::string &raw) {
        if (layout) {
            auto it = flagged.find(raw);
            if (it == flagged.end() || it->second)
                return decoder.decodeUtf8Flagged(raw);
            return decoder.decode(raw);
        }
        decoder.observe(raw);
        return decoder.decode(raw);
    };
    const bool readToEnd = archcore::extractEntries(a.get(), session, [&](archcore::Entry &e) {
        e.name = decodeOne(e.rawName);
        if (!e.linkTarget.empty())
            e.linkTarget = decoder.decodeUtf8Flagged(e.linkTarget);
    });
    if (!layout && readToEnd && !session.stopped())
        outcome.failed(ARC_ERROR_DAMAGED, "", "the archive is truncated: its central directory is missing");
    session.finish();
    return outcome.code();
}

} // namespace unzip32
