#include "archivers/unlha32/lzh_extract.h"

#include "archivers/core/parallel_runner.h"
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

// Whether every entry's path, as the session writes it, comes once: the
// session then need not remember the names of the files it wrote.
bool everyPathOnce(const InputFile &file, const Directory &dir, const NameDecoder &decoder,
                   const ExtractOptions &options) {
    DirectoryHeaders headers(file, dir);
    Entry described; // the entry described last, whose name the plan reads
    bool changed = false;
    const bool once = pathsComeOnce(
        dir.size(),
        [&](size_t i) {
            Header h;
            if (headers.read(i, h))
                described = entryFor(h, decoder);
            else
                changed = true;
            return ParallelEntry{described.name, described.kind, described.size.value_or(0)};
        },
        options);
    return once && !changed;
}

} // namespace

Bid bid(const InputFile &file) {
    return locateArchive(file) ? Bid::Yes : Bid::No;
}

LzhReader::LzhReader(const InputFile &file) : file_(file) {}

bool LzhReader::readHeaders(ExtractOptions &options, Outcome &outcome) {
    const std::optional<ArchiveStart> start = locateArchive(file_);
    if (!start) {
        outcome.failed(ARC_ERROR_NOT_ARCHIVE, "", "not an LZH archive");
        return false;
    }
    firstHeaderDamaged_ = start->firstHeaderDamaged;
    NameEvidence names;
    uint64_t total = 0;
    dir_ = readDirectory(file_, start->offset, [&](const Header &h) {
        names.add(h);
        jobs_.add(h);
        if (h.isDirectory())
            ++folders_;
        else
            total += h.originalSize;
        libarchive_ = libarchive_ && libarchiveDecodes(h.method);
    });
    if (dir_.empty()) {
        outcome.failed(ARC_ERROR_NOT_ARCHIVE, "", "no entry can be read");
        return false;
    }
    decoder_ = names.decoder();
    decoder_.report(outcome);
    // No hard links in LZH: paths that come once are all it takes.
    options.namesOnce = everyPathOnce(file_, dir_, decoder_, options);
    expectTotal(total);
    return true;
}

std::string LzhReader::rawNameOf(size_t index) {
    Header h;
    return DirectoryHeaders(file_, dir_).read(index, h) ? h.rawName : std::string();
}

void LzhReader::readEntries(ExtractCall &call) {
    ExtractSession &session = call.session;
    Outcome &outcome = call.outcome;
    // Folders first, in the call's session, which restores their times after
    // the files are in, and the entries of a method no one decodes refused;
    // then the files, by one or more workers.
    if (folders_ > 0 || jobs_.count + folders_ < dir_.size()) {
        DirectoryHeaders headers(file_, dir_);
        Header h;
        for (size_t i = 0; i < dir_.size() && !session.stopped(); ++i) {
            if (!headers.read(i, h))
                continue; // reported when the files are written
            if (h.isDirectory()) {
                if (session.beginEntry(entryFor(h, decoder_)) == ExtractSession::Begin::WriteData)
                    session.endEntry(0);
            } else if (!decodableFile(h)) {
                outcome.failed(ARC_ERROR_UNSUPPORTED, entryFor(h, decoder_).name,
                               "unsupported method " + h.method);
            }
        }
    }
    if (!session.stopped()) {
        extractFiles(
            file_, dir_, libarchive_, jobs_, [this](const Header &h) { return entryFor(h, decoder_); },
            session, outcome, call.options);
    }
    if (!session.stopped()) {
        if (firstHeaderDamaged_)
            outcome.failed(ARC_ERROR_DAMAGED, "", "damaged header before " + rawNameOf(0));
        for (const size_t next : dir_.afterDamage)
            outcome.failed(ARC_ERROR_DAMAGED, "", "damaged header after " + rawNameOf(next - 1));
    }
    if (!session.stopped() && !dir_.lastEntryTruncated) {
        if (dir_.end == Directory::End::Truncated)
            outcome.failed(ARC_ERROR_DAMAGED, "", "the archive ends inside a header");
        else if (dir_.end == Directory::End::Damaged)
            outcome.failed(ARC_ERROR_DAMAGED, "", "damaged header after " + rawNameOf(dir_.size() - 1));
        else if (dir_.end == Directory::End::DataAfterEnd)
            outcome.failed(ARC_ERROR_DAMAGED, "",
                           "data after the end mark that follows " + rawNameOf(dir_.size() - 1) +
                               ": a header there is damaged");
    }
}

} // namespace archcore::lzh
