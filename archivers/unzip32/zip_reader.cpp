#include "archivers/unzip32/zip_reader.h"

#include "archivers/core/progress.h"

#include "archivers/core/libarchive_bridge.h"
#include "archivers/core/name_decoder.h"
#include "archivers/include/archiver_api.h"
#include "archivers/unzip32/zip_deflate_entry.h"
#include "archivers/unzip32/zip_entry_type.h"
#include "archivers/unzip32/zip_locator.h"

#include <algorithm>
#include <atomic>
#include <memory>
#include <mutex>
#include <system_error>
#include <thread>
#include <unordered_map>
#include <unordered_set>

namespace unzip32 {
namespace {

struct ArchiveDeleter {
    void operator()(archive *a) const { archive_read_free(a); }
};
using ArchivePtr = std::unique_ptr<archive, ArchiveDeleter>;

constexpr uint64_t kParallelFrom = 8u << 20; // total size worth more than one thread
constexpr unsigned kMaxWorkers = 4;
// Below this average size per file, the cost of creating and naming files
// dominates: more threads only contend for the same folders (and each holds
// its own copy of the central directory).
constexpr uint64_t kParallelEntry = 512u << 10;

// How many threads may extract this archive at once. Entries are then split
// between them; archives with symbolic links or names that lead to one path
// stay on one thread so that their entries keep their order.
unsigned workersFor(const std::vector<CentralName> &names, bool junkPaths,
                    const archcore::NameDecoder &decoder, bool *unique) {
    uint64_t total = 0;
    unsigned files = 0;
    bool links = false;
    *unique = true;
    // Hashes of the paths: a collision only keeps the archive on one thread
    // and makes the writer remember its names.
    std::unordered_set<size_t> seen;
    seen.reserve(names.size());
    for (const CentralName &name : names) {
        // Names that lead to one path meet in one session, in archive
        // order: compared as written on disk (two stored forms of one name,
        // NFD and NFC, are one file; so are "a/b", "./a/b" and "/a/b", and
        // one leaf without folders).
        const std::string decoded =
            name.utf8 ? decoder.decodeUtf8Flagged(name.raw) : decoder.decode(name.raw);
        std::string path = archcore::safeRelativePath(decoded).value_or(decoded);
        if (junkPaths && path.find('/') != std::string::npos)
            path = path.substr(path.rfind('/') + 1);
        links = links || name.symlink;
        if (!seen.insert(std::hash<std::string>()(path)).second)
            *unique = false;
        total += name.size;
        if (!name.raw.empty() && name.raw.back() != '/')
            ++files;
    }
    const unsigned cores = std::max(1u, std::thread::hardware_concurrency());
    if (links || !*unique || total < kParallelFrom || files < 2 || cores < 2 ||
        total / files < kParallelEntry)
        return 1;
    return std::min({kMaxWorkers, cores, files});
}

using Decode = std::function<void(archcore::Entry &)>;
using Select = std::function<bool(const archcore::Entry &, size_t)>;
// Whether an entry is damaged in a way the reader does not check; records
// the failure in the session's outcome.
using Refuse = std::function<bool(const archcore::Entry &, archcore::ExtractSession &)>;

// Fails an entry whose damage the reader does not see, naming it as decoded.
void refuseDamaged(const archcore::Entry &e, const Decode &decode, archcore::ExtractSession &session,
                   const std::string &why) {
    archcore::Entry named = e;
    decode(named);
    session.outcome().failed(ARC_ERROR_DAMAGED, named.name.empty() ? named.rawName : named.name, why);
}

// An entry that gives no data while its header holds a CRC32 that empty data
// cannot have: its size fields are damaged, and its data would be lost.
void refuseLostData(const archcore::Entry &e, const Decode &decode, archcore::ExtractSession &session) {
    refuseDamaged(e, decode, session,
                  "damaged sizes: the entry has no data, but its CRC32 or the bytes after it say otherwise");
}

// One pass of libarchive's seekable ZIP reader over the archive. An archive
// read to its end that gave fewer entries than its directory counts is
// damaged (a directory libarchive did not find); countCheck says whether this
// pass reports it.
bool readArchive(const archcore::InputFile &file, const ZipLayout &layout, archcore::ExtractSession &session,
                 const Decode &decode, const Select &select, const Refuse &refuse, bool countCheck = true) {
    archcore::ScopedUtf8Locale utf8; // per thread: names flagged as UTF-8 come back as UTF-8
    ArchivePtr a(archive_read_new());
    archive_read_support_format_zip_seekable(a.get());
    std::unique_ptr<archcore::FileWindow> window;
    // The window ends with the end record: libarchive looks for it at the
    // very end, and data appended after the archive is not part of it.
    if (archcore::openFileWindow(a.get(), file.fd(), layout.base, layout.end - layout.base, window) !=
        ARCHIVE_OK) {
        const char *text = archive_error_string(a.get());
        session.outcome().failed(ARC_ERROR_DAMAGED, "",
                                 std::string("cannot read the archive: ") + (text ? text : ""));
        return false;
    }
    uint64_t handedOut = 0;
    const Select counted = [&](const archcore::Entry &e, size_t index) {
        handedOut = index + 1;
        if (select && !select(e, index))
            return false;
        return !refuse(e, session);
    };
    const bool readToEnd = archcore::extractEntries(a.get(), session, decode, counted);
    if (readToEnd && countCheck && !session.stopped() && handedOut < layout.entries)
        session.outcome().failed(ARC_ERROR_DAMAGED, "",
                                 "the archive is damaged: " + std::to_string(layout.entries - handedOut) +
                                     " of the entries its central directory counts cannot be found");
    return readToEnd;
}

} // namespace

bool isZip(const archcore::InputFile &file) {
    return locateZip(file).has_value();
}

int32_t extractZip(const archcore::InputFile &file, const std::string &destination,
                   archcore::ExtractOptions options, archcore::Outcome &outcome) {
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

    archcore::NameDecoder decoder;
    unsigned workers = 1;
    // The central directory in the order libarchive hands entries out (by
    // local header offset): where libarchive cannot give a name (a name
    // flagged UTF-8 that is not), the stored bytes are taken from here.
    std::vector<CentralName> byOffset;
    if (layout) {
        byOffset = readCentralNames(file, *layout);
        std::stable_sort(byOffset.begin(), byOffset.end(), [](const CentralName &a, const CentralName &b) {
            return a.localOffset < b.localOffset;
        });
        std::vector<std::string> plain;
        bool windows = true; // every unflagged non-ASCII name made on MS-DOS or Windows
        for (const CentralName &name : byOffset) {
            if (!name.utf8) {
                plain.push_back(name.raw);
                if (!archcore::isAscii(name.raw) && name.host != 0 && name.host != 11 && name.host != 14)
                    windows = false;
            }
        }
        decoder.decideFrom(plain, windows ? archcore::NameOrigin::Windows : archcore::NameOrigin::Unknown);
        decoder.report(outcome);
        bool unique = false;
        workers = workersFor(byOffset, options.junkPaths, decoder, &unique);
        // Every path written once and no hard links in ZIP: the writer need
        // not remember the names of its files.
        options.namesOnce = unique && byOffset.size() == layout->entries;
        uint64_t total = 0;
        for (const CentralName &name : byOffset)
            total = total == UINT64_MAX || name.size == 0xFFFFFFFF ? UINT64_MAX : total + name.size;
        archcore::expectTotal(total == UINT64_MAX ? 0 : total); // Zip64 sizes are not read here
    }
    // The UTF-8 flag of an entry: from its own record (libarchive hands the
    // entries out in local header order), or by name when the two disagree.
    std::once_flag flagsByName;
    std::unordered_map<std::string, bool> flagged; // raw name -> UTF-8 flag
    const auto utf8Flag = [&](const archcore::Entry &e) {
        if (e.index < byOffset.size() && byOffset[e.index].raw == e.rawName)
            return byOffset[e.index].utf8;
        std::call_once(flagsByName, [&] {
            for (const CentralName &name : byOffset)
                flagged[name.raw] = name.utf8;
        });
        auto it = flagged.find(e.rawName);
        return it == flagged.end() || it->second;
    };
    const Decode decode = [&](archcore::Entry &e) {
        if (e.rawName.empty() && e.index < byOffset.size() &&
            (!e.size || byOffset[e.index].size == 0xFFFFFFFF || byOffset[e.index].size == *e.size))
            e.rawName = byOffset[e.index].raw;
        // libarchive cuts a stored name at a NUL; the whole name marks the
        // entry as damaged instead of naming another file.
        if (e.index < byOffset.size()) {
            const std::string &stored = byOffset[e.index].raw;
            const size_t nul = stored.find('\0');
            if (nul != std::string::npos && stored.compare(0, nul, e.rawName) == 0)
                e.rawName = stored;
        }
        if (layout) {
            e.name = utf8Flag(e) ? decoder.decodeUtf8Flagged(e.rawName) : decoder.decode(e.rawName);
        } else {
            decoder.observe(e.rawName);
            decoder.report(outcome);
            e.name = decoder.decode(e.rawName);
        }
        if (!e.linkTarget.empty())
            e.linkTarget = decoder.decodeUtf8Flagged(e.linkTarget);
        // The central directory's best time (libarchive reads no NTFS field).
        if (e.index < byOffset.size() && byOffset[e.index].mtime && byOffset[e.index].raw == e.rawName)
            e.mtime = byOffset[e.index].mtime;
    };

    if (!layout) {
        // No valid end record: read the local headers in order from the first
        // one; the archive is reported damaged.
        archcore::ScopedUtf8Locale utf8;
        ArchivePtr a(archive_read_new());
        archive_read_support_format_zip_streamable(a.get());
        std::unique_ptr<archcore::FileWindow> window;
        if (archcore::openFileWindow(a.get(), file.fd(), *localStart, file.size() - *localStart, window) !=
            ARCHIVE_OK) {
            outcome.failed(ARC_ERROR_DAMAGED, "", "the archive is truncated");
            return outcome.code();
        }
        archcore::ExtractSession session(outcome, options);
        if (!session.openDestination(destination))
            return outcome.code();
        // Entries come in file order: each file's local header is looked
        // for after the last one found. Deflate and Deflate64 entries are
        // decoded from there (libarchive skips their data); empty ones are checked for
        // data their sizes lost.
        uint64_t cursor = *localStart;
        const Select screen = [&](const archcore::Entry &e, size_t) {
            if (e.kind != archcore::EntryKind::File || e.rawName.empty())
                return true;
            const std::optional<uint64_t> at = findLocalHeaderNamed(file, cursor, e.rawName);
            if (!at)
                return true;
            cursor = *at + 30;
            if (isLocalDeflated(file, *at)) {
                archcore::Entry named = e;
                decode(named);
                extractDeflatedLocal(file, *at, named, session);
                return false;
            }
            if (!e.size || *e.size != 0 || !localHeaderLacksData(file, *at))
                return true;
            refuseLostData(e, decode, session);
            return false;
        };
        const bool readToEnd = archcore::extractEntries(a.get(), session, decode, screen);
        if (readToEnd && !session.stopped())
            outcome.failed(ARC_ERROR_DAMAGED, "",
                           "the archive is truncated or damaged: its central directory is missing or "
                           "does not match the archive");
        session.finish();
        return outcome.code();
    }

    // An empty file whose directory record or local header holds a CRC32, and
    // a link or folder whose data is a file's. Deflate and Deflate64 entries
    // are taken here too: their data is decoded from the archive itself
    // (libarchive cannot decode Deflate64, and ours inflates faster) and
    // libarchive skips it.
    const Refuse refuse = [&](const archcore::Entry &e, archcore::ExtractSession &session) {
        if (e.index < byOffset.size() && decodesItself(e, byOffset[e.index])) {
            archcore::Entry named = e;
            decode(named);
            extractDeflated(file, *layout, byOffset[e.index], named, session);
            return true;
        }
        if (e.index < byOffset.size()) {
            // A link or folder that its data says is a file.
            const std::string why = damagedEntryType(e, byOffset[e.index]);
            if (!why.empty()) {
                refuseDamaged(e, decode, session, why);
                return true;
            }
        }
        if (e.kind != archcore::EntryKind::File || !e.size || *e.size != 0 || e.index >= byOffset.size())
            return false;
        const CentralName &record = byOffset[e.index];
        if (!e.rawName.empty() && record.raw != e.rawName)
            return false;
        if ((record.size != 0 || record.crc == 0) &&
            (record.localOffset == 0xFFFFFFFF ||
             !localHeaderLacksData(file, layout->base + record.localOffset)))
            return false;
        refuseLostData(e, decode, session);
        return true;
    };

    if (workers <= 1) {
        archcore::ExtractSession session(outcome, options);
        if (!session.openDestination(destination))
            return outcome.code();
        readArchive(file, *layout, session, decode, {}, refuse);
        session.finish();
        return outcome.code();
    }

    // Several workers, each with its own reader, session and outcome. Folder
    // entries all go to the first worker, whose session finishes last, so
    // that folder times are restored after every file is in place.
    std::vector<archcore::Outcome> outcomes(workers);
    std::vector<std::unique_ptr<archcore::ExtractSession>> sessions;
    for (unsigned k = 0; k < workers; ++k) {
        sessions.push_back(std::make_unique<archcore::ExtractSession>(outcomes[k], options));
        if (!sessions.back()->openDestination(destination)) {
            outcome.merge(outcomes[k]);
            return outcome.code();
        }
    }
    std::atomic<bool> stop{false};
    auto work = [&](unsigned k) {
        archcore::ExtractSession &session = *sessions[k];
        const Select select = [&, k](const archcore::Entry &e, size_t index) {
            if (session.stopped())
                stop = true;
            if (stop)
                return false;
            if (e.kind == archcore::EntryKind::Directory)
                return k == 0;
            return index % workers == k;
        };
        try {
            readArchive(file, *layout, session, decode, select, refuse, k == 0);
        } catch (...) {
            // An exception must not leave a worker thread.
            session.outcome().failed(ARC_ERROR_INTERNAL, "", "out of memory or internal failure");
            stop = true;
        }
        if (session.stopped())
            stop = true;
    };
    std::vector<std::thread> threads;
    for (unsigned k = 0; k < workers; ++k) {
        try {
            threads.emplace_back(work, k);
        } catch (const std::system_error &) {
            work(k); // no thread to be had: this part on the calling thread
        }
    }
    for (std::thread &t : threads)
        t.join();
    for (unsigned k = workers; k-- > 0;)
        sessions[k]->finish();
    for (const archcore::Outcome &part : outcomes)
        outcome.merge(part);
    return outcome.code();
}

} // namespace unzip32
