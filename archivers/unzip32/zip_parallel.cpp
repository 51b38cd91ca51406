#include "archivers/unzip32/zip_parallel.h"

#include "archivers/core/libarchive_bridge.h"
#include "archivers/include/archiver_api.h"
#include "archivers/unzip32/zip_entry_screen.h"

#include <memory>
#include <vector>

namespace unzip32 {
namespace {

using archcore::ArchivePtr;

// Up to four workers, for archives of 8 MB or more whose files average at
// least 512 KB: below that, creating and naming files dominates.
constexpr archcore::ParallelTuning kTuning{4, 8ull << 20, 512ull << 10};

// Reads of a header scan: a local header and its name, not the data after it.
constexpr size_t kHeaderReads = 16 << 10;

// libarchive's seekable ZIP reader over the archive; the window ends with
// the end record, where libarchive looks for it.
ArchivePtr openReader(const archcore::InputFile &file, const ZipLayout &layout,
                      std::unique_ptr<archcore::FileWindow> &window, size_t reads = 0) {
    ArchivePtr a(archive_read_new());
    archive_read_support_format_zip_seekable(a.get());
    if (archcore::openFileWindow(a.get(), file.fd(), layout.base, layout.end - layout.base, window, reads) !=
        ARCHIVE_OK)
        return nullptr;
    return a;
}

// The entries as libarchive hands them out, read once.
struct Scan {
    struct Item {
        archcore::Entry entry; // names not yet decoded
        bool encrypted = false;
    };
    std::vector<Item> items;
    bool readToEnd = false;
    int32_t headerCode = 0; // a header that could not be read, and why
    std::string headerWhy;
};

bool scanHeaders(const archcore::InputFile &file, const ZipLayout &layout, Scan &scan) {
    archcore::ScopedUtf8Locale utf8;
    std::unique_ptr<archcore::FileWindow> window;
    ArchivePtr a = openReader(file, layout, window, kHeaderReads);
    if (!a)
        return false;
    for (;;) {
        archive_entry *ae = nullptr;
        const int r = archive_read_next_header(a.get(), &ae);
        if (r == ARCHIVE_EOF) {
            scan.readToEnd = true;
            return true;
        }
        if (r < ARCHIVE_WARN) {
            const char *text = archive_error_string(a.get());
            scan.headerCode = archcore::codeForLibarchiveError(a.get());
            scan.headerWhy = std::string("cannot read the next entry: ") + (text ? text : "damaged archive");
            return true;
        }
        Scan::Item item{archcore::entryFromLibarchive(ae), archive_entry_is_encrypted(ae) != 0};
        item.entry.index = scan.items.size();
        scan.items.push_back(std::move(item));
    }
}

// A worker's own libarchive reader, for the entries our code does not
// decode: it walks forward through the headers to the entry asked for.
class EntryData {
  public:
    EntryData(const archcore::InputFile &file, const ZipLayout &layout) : file_(file), layout_(layout) {}

    // The header of entry index, its data next; null with why.
    archive_entry *seek(size_t index, std::string &why) {
        if (!reader_ || next_ > index) {
            reader_ = openReader(file_, layout_, window_);
            next_ = 0;
            if (!reader_) {
                why = "cannot read the archive";
                return nullptr;
            }
        }
        archive_entry *ae = nullptr;
        while (next_ <= index) {
            const int r = archive_read_next_header(reader_.get(), &ae);
            if (r == ARCHIVE_EOF || r < ARCHIVE_WARN) {
                const char *text = r == ARCHIVE_EOF ? nullptr : archive_error_string(reader_.get());
                why = text ? text : "the entry cannot be found again";
                reader_.reset();
                return nullptr;
            }
            ++next_;
        }
        return ae;
    }
    archive *reader() { return reader_.get(); }

  private:
    const archcore::InputFile &file_;
    const ZipLayout &layout_;
    archcore::ScopedUtf8Locale utf8_; // the worker's thread
    std::unique_ptr<archcore::FileWindow> window_;
    ArchivePtr reader_;
    size_t next_ = 0;
};

// One entry of the scan through the worker's session, as the one-pass
// reader would extract it.
void extractScanned(const archcore::InputFile &file, const ZipLayout &layout, ZipNames &names,
                    const Scan::Item &item, EntryData &data, archcore::ExtractSession &session) {
    if (screenEntry(file, layout, names, item.entry, session))
        return;
    archcore::Entry e = item.entry;
    names.decode(e);
    if (item.encrypted) {
        session.outcome().failed(ARC_ERROR_ENCRYPTED, e.name.empty() ? e.rawName : e.name,
                                 "encrypted entry (no passphrase is asked)");
        return;
    }
    if (session.beginEntry(e) != archcore::ExtractSession::Begin::WriteData)
        return;
    std::string why;
    archive_entry *ae = data.seek(e.index, why);
    if (!ae) {
        session.endEntry(ARC_ERROR_DAMAGED, why);
        return;
    }
    const int32_t status = archcore::copyEntryData(data.reader(), session, &why, ae);
    if (status >= 0)
        session.endEntry(status, why);
}

} // namespace

archcore::ParallelPlan planFromDirectory(const ZipNames &names, const archcore::ExtractOptions &options) {
    // Names decoded one at a time: an archive of many entries holds no
    // second copy of them.
    std::string name;
    const auto entryAt = [&](size_t i) {
        const CentralName record = names.records()[i];
        const archcore::EntryKind kind = record.symlink ? archcore::EntryKind::Symlink
                                         : !record.raw.empty() && record.raw.back() == '/'
                                             ? archcore::EntryKind::Directory
                                             : archcore::EntryKind::File;
        name = names.name(i);
        return archcore::ParallelEntry{name, kind, record.size};
    };
    return archcore::planParallel(names.records().size(), entryAt, options, kTuning);
}

bool extractInParallel(const archcore::InputFile &file, const ZipLayout &layout, ZipNames &names,
                       archcore::ExtractSession &session, const archcore::ExtractOptions &options,
                       archcore::Outcome &outcome) {
    Scan scan;
    if (!scanHeaders(file, layout, scan))
        return false;
    // The plan again from what libarchive hands out, which the workers ask for.
    std::vector<archcore::Entry> decoded;
    decoded.reserve(scan.items.size());
    std::vector<archcore::ParallelEntry> entries;
    entries.reserve(scan.items.size());
    for (const Scan::Item &item : scan.items) {
        decoded.push_back(item.entry);
        names.decode(decoded.back());
    }
    for (const archcore::Entry &e : decoded)
        entries.push_back({e.name, e.kind, e.size.value_or(0)});
    const archcore::ParallelPlan plan = archcore::planParallel(entries, options, kTuning);
    archcore::runParallel(plan, session, options, outcome, [&](archcore::ParallelWorker &worker) {
        EntryData data(file, layout);
        for (size_t i; worker.next(i);)
            extractScanned(file, layout, names, scan.items[i], data, worker.session());
    });
    if (outcome.fatal())
        return true;
    if (!scan.readToEnd)
        outcome.failed(scan.headerCode, "", scan.headerWhy);
    else if (scan.items.size() < layout.entries)
        outcome.failed(ARC_ERROR_DAMAGED, "",
                       "the archive is damaged: " + std::to_string(layout.entries - scan.items.size()) +
                           " of the entries its central directory counts cannot be found");
    return true;
}

} // namespace unzip32
