#include "archivers/unlha32/lzh_extract.h"

#include <cerrno>
#include <cstring>

#include "archivers/include/archiver_api.h"
#include "archivers/unlha32/lzh_data_source.h"
#include "archivers/unlha32/lzh_directory.h"
#include "archivers/unlha32/lzh_names.h"

namespace archcore::lzh {
namespace {

Entry entryFor(const Header &h, const NameDecoder &decoder) {
    Entry e;
    e.rawName = rawEntryPath(h);
    e.name = entryPath(h, decoder);
    e.kind = h.isDirectory() ? EntryKind::Directory : EntryKind::File;
    if (!h.isDirectory())
        e.size = h.originalSize;
    e.mtime = Timestamp{h.mtime, 0};
    if (h.unixMode)
        e.mode = *h.unixMode & 07777;
    if (h.level < 2 || h.attribute != 0)
        e.dosAttributes = h.attribute;
    return e;
}

bool everyMethodForLibarchive(const Directory &dir) {
    for (const Header &h : dir.entries)
        if (!libarchiveDecodes(h.method))
            return false;
    return true;
}

// Writes one entry's data through the session; the entry is named on disk
// only when its data is complete and its CRC matched.
void writeEntry(ExtractSession &session, DataSource &source, size_t index, const Header &h,
                const Entry &entry, bool cutShort) {
    if (session.beginEntry(entry) != ExtractSession::Begin::WriteData)
        return;
    if (h.isDirectory()) {
        session.endEntry(0);
        return;
    }
    bool writerGaveUp = false;
    DecodeResult r = source.decode(index, [&](const void *data, size_t size) {
        if (session.writeData(data, size))
            return true;
        writerGaveUp = true;
        return false;
    });
    if (writerGaveUp)
        return; // the session has recorded why and removed the file
    if (r.status == 0 && cutShort)
        r = {ARC_ERROR_DAMAGED, "truncated data"};
    session.endEntry(r.status, r.why);
}

} // namespace

void extractArchive(const std::string &archive, const std::string &destination, const ExtractOptions &options,
                    Outcome &outcome) {
    InputFile file;
    if (const int error = file.open(archive); error != 0) {
        outcome.failed(codeForOpenError(error), archive, std::strerror(error));
        return;
    }
    const std::optional<uint64_t> start = locateArchive(file);
    if (!start) {
        outcome.failed(ARC_ERROR_NOT_ARCHIVE, archive, "not an LZH archive");
        return;
    }
    const Directory dir = readDirectory(file, *start);
    if (dir.entries.empty()) {
        outcome.failed(ARC_ERROR_NOT_ARCHIVE, archive, "no entry can be read");
        return;
    }
    const NameDecoder decoder = nameDecoderFor(dir.entries);

    ExtractSession session(outcome, options);
    if (!session.openDestination(destination))
        return;
    std::unique_ptr<DataSource> source =
        everyMethodForLibarchive(dir) ? makeLibarchiveSource(file, dir) : makeLhasaSource(file, dir);

    for (size_t i = 0; i < dir.entries.size() && !session.stopped(); ++i) {
        const Header &h = dir.entries[i];
        const Entry entry = entryFor(h, decoder);
        const bool cutShort = dir.lastEntryTruncated && i + 1 == dir.entries.size();
        if (!h.isDirectory() && !libarchiveDecodes(h.method) && !lhasaDecodes(h.method)) {
            outcome.failed(ARC_ERROR_UNSUPPORTED, entry.name, "unsupported method " + h.method);
            continue;
        }
        writeEntry(session, *source, i, h, entry, cutShort);
    }
    if (!session.stopped() && !dir.lastEntryTruncated) {
        if (dir.end == Directory::End::Truncated)
            outcome.failed(ARC_ERROR_DAMAGED, "", "the archive ends inside a header");
        else if (dir.end == Directory::End::Damaged)
            outcome.failed(ARC_ERROR_DAMAGED, "", "damaged header after " + dir.entries.back().rawName);
    }
    session.finish();
}

bool isLzhArchive(const std::string &path) {
    InputFile file;
    return file.open(path) == 0 && locateArchive(file).has_value();
}

} // namespace archcore::lzh
