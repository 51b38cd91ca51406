#include "archivers/unlha32/lzh_extract.h"

#include <cerrno>
#include <cstring>

#include "archivers/core/progress.h"
#include "archivers/include/archiver_api.h"
#include "archivers/unlha32/lzh_data_source.h"
#include "archivers/unlha32/lzh_directory.h"
#include "archivers/unlha32/lzh_file_jobs.h"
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
    // UNIX LHa stores a symbolic link as "name|target" with the link's mode.
    const size_t bar = e.name.find('|');
    if (h.unixMode && (*h.unixMode & 0170000) == 0120000 && bar != std::string::npos) {
        e.kind = EntryKind::Symlink;
        e.linkTarget = e.name.substr(bar + 1);
        e.name.resize(bar);
        e.size.reset();
    }
    return e;
}

bool everyMethodForLibarchive(const Directory &dir) {
    for (const Header &h : dir.entries)
        if (!libarchiveDecodes(h.method))
            return false;
    return true;
}

} // namespace

void extractArchive(const std::string &archive, const std::string &destination, const ExtractOptions &options,
                    Outcome &outcome) {
    InputFile file;
    if (const int error = file.open(archive); error != 0) {
        outcome.failed(codeForOpenError(error), archive, std::strerror(error));
        return;
    }
    const std::optional<ArchiveStart> start = locateArchive(file);
    if (!start) {
        outcome.failed(ARC_ERROR_NOT_ARCHIVE, archive, "not an LZH archive");
        return;
    }
    const Directory dir = readDirectory(file, start->offset);
    if (dir.entries.empty()) {
        outcome.failed(ARC_ERROR_NOT_ARCHIVE, archive, "no entry can be read");
        return;
    }
    const NameDecoder decoder = nameDecoderFor(dir.entries);
    decoder.report(outcome);
    uint64_t total = 0;
    for (const Header &h : dir.entries)
        if (!h.isDirectory())
            total += h.originalSize;
    expectTotal(total);

    // Folders first, in one session that restores their times after the
    // files are in; then the files, by one or more workers.
    ExtractSession session(outcome, options);
    if (!session.openDestination(destination))
        return;
    std::vector<Job> jobs;
    for (size_t i = 0; i < dir.entries.size() && !session.stopped(); ++i) {
        const Header &h = dir.entries[i];
        Entry entry = entryFor(h, decoder);
        if (h.isDirectory()) {
            if (session.beginEntry(entry) == ExtractSession::Begin::WriteData)
                session.endEntry(0);
        } else if (!libarchiveDecodes(h.method) && !lhasaDecodes(h.method)) {
            outcome.failed(ARC_ERROR_UNSUPPORTED, entry.name, "unsupported method " + h.method);
        } else {
            const bool cutShort = dir.lastEntryTruncated && i + 1 == dir.entries.size();
            jobs.push_back({i, std::move(entry), cutShort});
        }
    }
    if (!session.stopped()) {
        extractFiles(file, dir, everyMethodForLibarchive(dir), std::move(jobs), session, outcome, options,
                     destination);
    }
    if (!session.stopped()) {
        if (start->firstHeaderDamaged)
            outcome.failed(ARC_ERROR_DAMAGED, "", "damaged header before " + dir.entries.front().rawName);
        for (const size_t next : dir.afterDamage)
            outcome.failed(ARC_ERROR_DAMAGED, "", "damaged header after " + dir.entries[next - 1].rawName);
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
