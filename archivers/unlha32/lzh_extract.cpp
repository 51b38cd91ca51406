#include "archivers/unlha32/lzh_extract.h"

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
    e.backslashSeparates = backslashSeparates(h);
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

Bid bid(const InputFile &file) {
    return locateArchive(file) ? Bid::Yes : Bid::No;
}

LzhReader::LzhReader(const InputFile &file) : file_(file) {}

bool LzhReader::readHeaders(ExtractOptions &, Outcome &outcome) {
    const std::optional<ArchiveStart> start = locateArchive(file_);
    if (!start) {
        outcome.failed(ARC_ERROR_NOT_ARCHIVE, "", "not an LZH archive");
        return false;
    }
    firstHeaderDamaged_ = start->firstHeaderDamaged;
    dir_ = readDirectory(file_, start->offset);
    if (dir_.entries.empty()) {
        outcome.failed(ARC_ERROR_NOT_ARCHIVE, "", "no entry can be read");
        return false;
    }
    decoder_ = nameDecoderFor(dir_.entries);
    decoder_.report(outcome);
    uint64_t total = 0;
    for (const Header &h : dir_.entries)
        if (!h.isDirectory())
            total += h.originalSize;
    expectTotal(total);
    return true;
}

void LzhReader::readEntries(ExtractCall &call) {
    ExtractSession &session = call.session;
    Outcome &outcome = call.outcome;
    // Folders first, in the call's session, which restores their times after
    // the files are in; then the files, by one or more workers.
    std::vector<Job> jobs;
    for (size_t i = 0; i < dir_.entries.size() && !session.stopped(); ++i) {
        const Header &h = dir_.entries[i];
        if (h.isDirectory()) {
            if (session.beginEntry(entryFor(h, decoder_)) == ExtractSession::Begin::WriteData)
                session.endEntry(0);
        } else if (!libarchiveDecodes(h.method) && !lhasaDecodes(h.method)) {
            outcome.failed(ARC_ERROR_UNSUPPORTED, entryFor(h, decoder_).name,
                           "unsupported method " + h.method);
        } else {
            const bool cutShort = dir_.lastEntryTruncated && i + 1 == dir_.entries.size();
            jobs.push_back({i, cutShort});
        }
    }
    if (!session.stopped()) {
        extractFiles(
            file_, dir_, everyMethodForLibarchive(dir_), jobs,
            [this](const Header &h) { return entryFor(h, decoder_); }, session, outcome, call.options);
    }
    if (!session.stopped()) {
        if (firstHeaderDamaged_)
            outcome.failed(ARC_ERROR_DAMAGED, "", "damaged header before " + dir_.entries.front().rawName);
        for (const size_t next : dir_.afterDamage)
            outcome.failed(ARC_ERROR_DAMAGED, "", "damaged header after " + dir_.entries[next - 1].rawName);
    }
    if (!session.stopped() && !dir_.lastEntryTruncated) {
        if (dir_.end == Directory::End::Truncated)
            outcome.failed(ARC_ERROR_DAMAGED, "", "the archive ends inside a header");
        else if (dir_.end == Directory::End::Damaged)
            outcome.failed(ARC_ERROR_DAMAGED, "", "damaged header after " + dir_.entries.back().rawName);
        else if (dir_.end == Directory::End::DataAfterEnd)
            outcome.failed(ARC_ERROR_DAMAGED, "",
                           "data after the end mark that follows " + dir_.entries.back().rawName +
                               ": a header there is damaged");
    }
}

} // namespace archcore::lzh
