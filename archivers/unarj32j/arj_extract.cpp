/*
 * Extracts ARJ archives in two stages. ArjReader::readHeaders() opens reader_, then walks the
 * headers with a second reader to settle the name charset, the total size, the file count and
 * whether entries are garbled. readEntries() uses those figures to choose between the parallel
 * runner and a single pass over reader_. Both routes hand entries to extractEntry(), which skips,
 * refuses or decodes one into a session. readHeaders() must run first, because it opens reader_
 * and sets names_.
 */
#include "archivers/unarj32j/arj_extract.h"

#include <optional>
#include <thread>
#include <vector>

#include "archivers/arj/archive_reader.h"
#include "archivers/arj/entry_policy.h"
#include "archivers/arj/entry_time.h"
#include "archivers/arj/garbled_source.h"
#include "archivers/core/entry.h"
#include "archivers/core/parallel_runner.h"
#include "archivers/core/passphrase.h"
#include "archivers/core/progress.h"
#include "archivers/include/archiver_api.h"
#include "archivers/unarj32j/arj_names.h"
#include "archivers/unarj32j/input_file_source.h"

namespace archcore::arjlib {
namespace {

// Called once Ok, Stopped and the garbled case are dealt with, so what remains is either
// unsupported or counted as damage.
int32_t codeFor(arj::DecodeStatus status) {
    return status == arj::DecodeStatus::Unsupported ? ARC_ERROR_UNSUPPORTED : ARC_ERROR_DAMAGED;
}

// Sets a size for the file case alone; directories, links and other special entries leave it empty
// and count as 0 bytes in the parallel plan.
Entry describeEntry(const arj::MainHeader &main, const arj::LocalHeader &header, const NameDecoder &names) {
    Entry e;
    e.rawName = storedName(main, header);
    e.name = names.decode(e.rawName);
    if (const auto seconds = arj::entryTime(header.modified, header.hostOs))
        e.mtime = Timestamp{*seconds, 0};
    // The meaning of the mode depends on the host: Unix keeps permission, setuid, setgid and
    // sticky bits (0100644 becomes 0644), while other hosts keep the low six bits as DOS
    // attributes.
    if (arj::hostIsUnix(header.hostOs))
        e.mode = header.mode & 07777u;
    else
        e.dosAttributes = header.mode & 0x3Fu;
    switch (header.fileType) {
    case arj::kTypeDirectory:
        e.kind = EntryKind::Directory;
        break;
    case arj::kTypeUnixSpecial:
        e.kind = EntryKind::Other;
        // An empty specialKind equals neither 1 nor 2, so it is dereferenced only when it holds a
        // value; without one the entry stays Other and has no link target.
        if (header.specialKind == 2 || header.specialKind == 1) {
            e.kind = *header.specialKind == 2 ? EntryKind::Symlink : EntryKind::Hardlink;
            e.linkTarget = names.decode(header.specialData);
        }
        break;
    default:
        e.kind = EntryKind::File;
        e.size = header.originalSize;
        break;
    }
    return e;
}

// The reason an entry the reader will not decode is refused, with its code.
bool refusal(arj::EntryAction action, const arj::LocalHeader &h, int32_t &code, std::string &why) {
    // code and why are written only when the result is true; the default leaves them alone for
    // entries that may still be extracted.
    switch (action) {
    case arj::EntryAction::RefuseVolume:
        code = ARC_ERROR_VOLUME;
        why = "part of a multi-volume set; not supported";
        return true;
    case arj::EntryAction::RefuseNewer:
        code = ARC_ERROR_UNSUPPORTED;
        why = "made by a newer ARJ (needs version " + std::to_string(h.minVersion) + ")";
        return true;
    case arj::EntryAction::RefuseMethod:
        code = ARC_ERROR_UNSUPPORTED;
        why = (h.method == 8 || h.method == 9) ? "no data stored (hollow entry)"
                                               : "unsupported method " + std::to_string(h.method);
        return true;
    case arj::EntryAction::RefuseType:
        code = ARC_ERROR_UNSUPPORTED;
        why = "unknown entry type " + std::to_string(h.fileType);
        return true;
    default:
        return false;
    }
}

// The passphrase of the call's garbled entries: the candidate that decoded
// one of them to its CRC, tried first on the next.
struct Garble {
    // An index for passphraseCandidate(), not the passphrase itself.
    std::optional<size_t> confirmed;
};

// The password that ungarbles the entry to its CRC, trying the call's
// passphrases (and asking for more) by a decode that writes nothing; null
// when none does. A confirmed one is taken without the trial.
const char *findPassword(arj::ArchiveReader &reader, arj::ByteSource &source, const arj::LocalHeader &header,
                         Garble &garble) {
    if (garble.confirmed)
        if (const char *known = passphraseCandidate(*garble.confirmed))
            return known;
    // Returns false once a stop is requested, so that a trial decode of a large entry need not run
    // to its end.
    const auto discard = [](const uint8_t *, size_t) { return !stopRequested(); };
    for (size_t i = 0;; ++i) {
        const char *password = passphraseCandidate(i);
        if (!password)
            return nullptr;
        // A skipped empty candidate still uses up its index, which keeps confirmed in step with
        // passphraseCandidate()'s numbering.
        if (!*password)
            continue;
        arj::GarbledSource data(source, header, password);
        // Each trial is a full decode. If the first candidate is wrong and the second right, the
        // first garbled entry is decoded three times, twice here and once to write it; the next
        // entry takes the confirmed one and is decoded once.
        if (reader.extract(header, discard, data) == arj::DecodeStatus::Ok) {
            garble.confirmed = i;
            return password;
        }
        // Checked before the next candidate is fetched, since that may ask the user again.
        if (stopRequested())
            return nullptr;
    }
}

// Refusals and the passphrase search come before beginEntry(), so an entry that cannot be decoded
// is reported without being begun in the session.
void extractEntry(arj::ArchiveReader &reader, arj::ByteSource &source, const arj::LocalHeader &header,
                  const NameDecoder &names, Garble &garble, ExtractSession &session) {
    const arj::EntryAction action = arj::classifyEntry(reader.mainHeader(), header);
    if (action == arj::EntryAction::SkipSilently)
        return;
    const Entry entry = describeEntry(reader.mainHeader(), header, names);
    const std::string display = entry.name.empty() ? entry.rawName : entry.name;
    int32_t code = 0;
    std::string why;
    if (refusal(action, header, code, why)) {
        session.outcome().failed(code, display, why);
        return;
    }
    const char *password = nullptr;
    if (action == arj::EntryAction::ExtractGarbled) {
        if (!arj::standardGarble(reader.mainHeader())) {
            session.outcome().failed(ARC_ERROR_ENCRYPTED, display,
                                     "encrypted with ARJ's GOST scheme; not supported");
            return;
        }
        password = passphrasesOffered() ? findPassword(reader, source, header, garble) : nullptr;
        if (!password) {
            // A null password can also mean that the search was stopped; that is not reported as a
            // wrong passphrase.
            if (!session.stopped() && !stopRequested())
                session.outcome().failed(ARC_ERROR_ENCRYPTED, display, passphraseFailure());
            return;
        }
    }
    // With any other answer no data is decoded and endEntry() is not called.
    if (session.beginEntry(entry) != ExtractSession::Begin::WriteData)
        return;
    const auto write = [&](const uint8_t *data, size_t size) { return session.writeData(data, size); };
    arj::DecodeStatus status;
    if (password) {
        arj::GarbledSource data(source, header, password);
        status = reader.extract(header, write, data);
    } else {
        status = reader.extract(header, write);
    }
    if (status == arj::DecodeStatus::Ok)
        session.endEntry(0);
    else if (status == arj::DecodeStatus::Stopped) // a write failure is already recorded
        return;
    else if (password) // a confirmed passphrase that does not fit this entry
        session.endEntry(ARC_ERROR_ENCRYPTED, passphraseFailure());
    else
        session.endEntry(codeFor(status), arj::describe(status));
}

// Archives of 8 MB or more whose files average 512 KB or more: workers of
// their own decode and write whole entries.
constexpr ParallelTuning kTuning{8, 8ull << 20, 512ull << 10};

// The headers of the archive, read again (headers only), and how the walk ended.
struct HeaderList {
    std::vector<arj::LocalHeader> headers;
    arj::ReadStatus end = arj::ReadStatus::End;
    arj::LocalHeader last; // on Truncated: the entry cut short
};

// Walks with a reader of its own, so the position of the caller's reader_ does not change. The
// first status other than Ok ends the list and is kept in end, for the caller to report after the
// good entries.
HeaderList readHeaders(arj::ByteSource &source) {
    HeaderList list;
    arj::ArchiveReader scan(source);
    scan.open();
    for (;;) {
        arj::LocalHeader header;
        list.end = scan.next(header);
        if (list.end != arj::ReadStatus::Ok) {
            list.last = std::move(header);
            return list;
        }
        list.headers.push_back(std::move(header));
    }
}

// Extracts the archive with the parallel runner when its size makes that
// worth it; false, with nothing done, otherwise.
bool extractInParallel(arj::ByteSource &source, const arj::MainHeader &main, const NameDecoder &names,
                       uint64_t total, size_t files, ExtractSession &session, const ExtractOptions &options,
                       Outcome &outcome) {
    // The test for fewer than two files also keeps the division from meeting zero. A total of 8
    // MiB in 16 files averages exactly 512 KiB and passes; in 20 files it averages 419430 bytes
    // and is left to the single pass.
    if (files < 2 || total < kTuning.parallelFrom || total / files < kTuning.minAverageFile ||
        std::thread::hardware_concurrency() < 2)
        return false;
    const HeaderList list = readHeaders(source);
    std::vector<Entry> described;
    described.reserve(list.headers.size());
    for (const arj::LocalHeader &header : list.headers)
        described.push_back(describeEntry(main, header, names));
    std::vector<ParallelEntry> entries;
    entries.reserve(described.size());
    // The order must stay that of list.headers: the index a worker receives picks the header
    // there.
    for (const Entry &e : described)
        entries.push_back({e.name, e.kind, e.size.value_or(0)});
    const ParallelPlan plan = planParallel(entries, options, kTuning);
    // Only headers have been read so far, so the caller can still extract everything in its single
    // pass.
    if (plan.workers < 2)
        return false;
    runParallel(plan, session, options, outcome, [&](ParallelWorker &worker) {
        // Each worker has its own reader and Garble, but all share the one source. The reader is
        // opened for its main header and never walks the entries: extract() works from the header
        // it is given.
        arj::ArchiveReader reader(source);
        if (reader.open() != arj::ReadStatus::Ok)
            return;
        Garble garble;
        for (size_t i; worker.next(i);)
            extractEntry(reader, source, list.headers[i], names, garble, worker.session());
    });
    // A broken header chain is reported after the entries before it were extracted, as in the
    // single pass, unless a fatal outcome already stands.
    if (!outcome.fatal() && list.end != arj::ReadStatus::End) {
        const std::string name = list.end == arj::ReadStatus::Truncated ? names.decode(list.last.name) : "";
        outcome.failed(ARC_ERROR_DAMAGED, name, arj::describe(list.end));
    }
    return true;
}

} // namespace

// Any failure other than NotArchive gives Maybe, so an archive with a damaged start is not ruled
// out.
Bid bid(const InputFile &file) {
    InputFileSource source(file);
    arj::ArchiveReader reader(source);
    const arj::ReadStatus opened = reader.open();
    return opened == arj::ReadStatus::Ok           ? Bid::Yes
           : opened == arj::ReadStatus::NotArchive ? Bid::No
                                                   : Bid::Maybe;
}

// reader_ is built from *source_, and members are initialised in the order of their declaration,
// so source_ must be declared before reader_.
ArjReader::ArjReader(const InputFile &file)
    : source_(std::make_unique<InputFileSource>(file)), reader_(*source_) {}

ArjReader::~ArjReader() = default;

bool ArjReader::readHeaders(ExtractOptions &, Outcome &outcome) {
    const arj::ReadStatus opened = reader_.open();
    if (opened != arj::ReadStatus::Ok) {
        outcome.failed(opened == arj::ReadStatus::NotArchive ? ARC_ERROR_NOT_ARCHIVE : ARC_ERROR_DAMAGED, "",
                       arj::describe(opened));
        return false;
    }
    // The names decide the charset before anything is written; the walk reads
    // headers only.
    ArchiveCharset charset;
    // A second reader leaves reader_ in front of the first entry, where readEntries() starts. How
    // this walk ends is not reported here; the extraction meets the same end and reports it.
    arj::ArchiveReader scan(*source_);
    scan.open();
    arj::LocalHeader header;
    while (scan.next(header) == arj::ReadStatus::Ok) {
        charset.add(scan.mainHeader(), header);
        total_ += header.originalSize;
        // Adds 1 for everything that is not a directory, links and special entries included.
        files_ += header.fileType != arj::kTypeDirectory;
        garbled_ = garbled_ || (header.flags & arj::kLocalGarbled) != 0;
    }
    expectTotal(total_);
    names_ = charset.decoder();
    names_.report(outcome);
    return true;
}

void ArjReader::readEntries(ExtractCall &call) {
    // Garbled entries are read in one pass: the caller is asked for a
    // passphrase once, not by several workers at once.
    if (!(garbled_ && passphrasesOffered()) &&
        extractInParallel(*source_, reader_.mainHeader(), names_, total_, files_, call.session, call.options,
                          call.outcome))
        return;
    Garble garble;
    arj::LocalHeader header;
    // Also reached when extractInParallel() returned false, which leaves reader_ where it was.
    while (!call.session.stopped()) {
        const arj::ReadStatus status = reader_.next(header);
        if (status == arj::ReadStatus::End)
            break;
        if (status != arj::ReadStatus::Ok) {
            // The chain is broken: nothing after this point can be found.
            const std::string name = status == arj::ReadStatus::Truncated ? names_.decode(header.name) : "";
            call.outcome.failed(ARC_ERROR_DAMAGED, name, arj::describe(status));
            break;
        }
        // findPassword() may run trial decodes on this same reader between two next() calls, so
        // extract() must not disturb the walk over the headers.
        extractEntry(reader_, *source_, header, names_, garble, call.session);
    }
}

} // namespace archcore::arjlib
