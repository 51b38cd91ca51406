#include "archivers/tar32/tar_reader.h"

#include "archivers/core/libarchive_bridge.h"
#include "archivers/core/name_charset.h"
#include "archivers/core/name_decoder.h"
#include "archivers/core/progress.h"
#include "archivers/include/archiver_api.h"
#include "archivers/tar32/gzip_stream.h"

#include <memory>
#include <optional>
#include <vector>

namespace tar32 {
namespace {

using archcore::Entry;
using archcore::ExtractSession;
using archcore::NameDecoder;

enum class Compression { None, Gzip, Compress, Other };

Compression detectCompression(const archcore::InputFile &file) {
    unsigned char magic[6] = {};
    const size_t got = file.readAt(0, magic, sizeof magic);
    if (got >= 3 && magic[0] == 0x1F && magic[1] == 0x8B && magic[2] == 8)
        return Compression::Gzip;
    if (got >= 2 && magic[0] == 0x1F && magic[1] == 0x9D)
        return Compression::Compress;
    if (got >= 3 && magic[0] == 'B' && magic[1] == 'Z' && magic[2] == 'h')
        return Compression::Other;
    if (got >= 6 && magic[0] == 0xFD && magic[1] == '7' && magic[2] == 'z' && magic[3] == 'X' &&
        magic[4] == 'Z' && magic[5] == 0)
        return Compression::Other;
    return Compression::None;
}

struct ArchiveDeleter {
    void operator()(archive *a) const { archive_read_free(a); }
};
using ArchivePtr = std::unique_ptr<archive, ArchiveDeleter>;

ArchivePtr newTarReader(bool filters) {
    ArchivePtr a(archive_read_new());
    archive_read_support_format_tar(a.get());
    if (filters) {
        archive_read_support_filter_compress(a.get());
        archive_read_support_filter_bzip2(a.get());
        archive_read_support_filter_xz(a.get());
        archive_read_support_filter_lzma(a.get());
    }
    return a;
}

// The gzip stream as libarchive reads it, and whether the tar reader read it
// to its end before anything of the archive failed: how a file that is cut
// short looks, where a stream whose damage sent the inflater astray makes the
// tar reader stumble over garbage first.
struct GzipFeed {
    GzipStream &stream;
    const archcore::Outcome &outcome;
    bool ended = false;
    bool endBeforeFailure = false;
};

la_ssize_t gzipRead(archive *, void *data, const void **buffer) {
    auto *feed = static_cast<GzipFeed *>(data);
    const char *block = nullptr;
    size_t size = 0;
    if (!feed->stream.next(&block, &size)) {
        if (!feed->ended)
            feed->endBeforeFailure = feed->outcome.code() < 0x8000;
        feed->ended = true;
        return 0;
    }
    *buffer = block;
    return static_cast<la_ssize_t>(size);
}

// Every raw name of an opened tar, read from its headers only.
std::vector<std::string> namesOf(archive *a) {
    std::vector<std::string> names;
    archive_entry *ae;
    while (archive_read_next_header(a, &ae) >= ARCHIVE_WARN) {
        for (const char *p :
             {archive_entry_pathname(ae), archive_entry_symlink(ae), archive_entry_hardlink(ae)})
            if (p)
                names.emplace_back(p);
    }
    return names;
}

// Every raw name of a plain tar on disk.
std::vector<std::string> headerNames(const archcore::InputFile &file) {
    ArchivePtr a = newTarReader(false);
    std::unique_ptr<archcore::FileWindow> window;
    if (archcore::openFileWindow(a.get(), file.fd(), 0, file.size(), window) != ARCHIVE_OK)
        return {};
    return namesOf(a.get());
}

la_ssize_t namesRead(archive *, void *data, const void **buffer) {
    const char *block = nullptr;
    size_t size = 0;
    if (!static_cast<GzipStream *>(data)->next(&block, &size))
        return 0;
    *buffer = block;
    return static_cast<la_ssize_t>(size);
}

void drain(GzipStream &gzip) {
    const char *data;
    size_t size;
    while (gzip.next(&data, &size)) {
    }
}

// Every raw name of a moderate .tar.gz, read in a pass of its own, when the
// whole stream verifies (every CRC32 and length, as long as the trailer
// says, nothing after it but padding); nullopt otherwise.
std::optional<std::vector<std::string>> verifiedGzipNames(const archcore::InputFile &file,
                                                          uint64_t declared) {
    GzipStream gzip(file);
    std::vector<std::string> names;
    ArchivePtr a = newTarReader(false);
    if (archive_read_open(a.get(), &gzip, nullptr, namesRead, nullptr) == ARCHIVE_OK)
        names = namesOf(a.get());
    a.reset();
    drain(gzip);
    if (gzip.status() != 0 || gzip.produced() != declared)
        return std::nullopt;
    return names;
}

// The gzip stream inflated a second time, ahead of the extraction, on a
// thread of its own and only to check its CRC32 and lengths: once it is
// verified, files need not wait for the end of the extraction for their
// names (with many small files, waiting under temporary names costs a
// rename each).
class StreamCheck {
  public:
    explicit StreamCheck(const archcore::InputFile &file) : stream_(file, true) {}
    bool verified() const { return stream_.finished() && stream_.status() == 0; }

  private:
    GzipStream stream_; // its worker inflates; its destructor stops and joins it
};

bool openFailedAsNotArchive(archive *a, archcore::Outcome &outcome) {
    const char *text = archive_error_string(a);
    outcome.failed(ARC_ERROR_NOT_ARCHIVE, "", std::string("not a tar archive: ") + (text ? text : ""));
    return false;
}

} // namespace

int32_t extractTar(const archcore::InputFile &file, const std::string &destination,
                   archcore::ExtractOptions options, archcore::Outcome &outcome) {
    if (file.size() == 0) {
        outcome.failed(ARC_ERROR_NOT_ARCHIVE, "", "an empty file is not an archive");
        return outcome.code();
    }
    archcore::ScopedUtf8Locale utf8; // pax names arrive as UTF-8
    const Compression compression = detectCompression(file);

    NameDecoder decoder;
    bool streaming = true;
    if (compression == Compression::None) {
        decoder.decideFrom(headerNames(file));
        streaming = false;
    }

    ArchivePtr a = newTarReader(compression != Compression::None);
    std::unique_ptr<GzipStream> gzip;
    std::unique_ptr<GzipFeed> feed;
    std::unique_ptr<archcore::FileWindow> window;
    std::optional<uint64_t> moderate; // a .tar.gz whose names may be read first
    int rc;
    if (compression == Compression::Gzip) {
        // Our own inflater checks what libarchive does not: the CRC32 and the
        // length of the data. The files get their names only once it has.
        gzip = std::make_unique<GzipStream>(file);
        options.deferCommit = true;
        moderate = moderateGzipLength(file);
        feed = std::make_unique<GzipFeed>(GzipFeed{*gzip, outcome});
        archive_read_set_callback_data(a.get(), feed.get());
        archive_read_set_read_callback(a.get(), gzipRead);
        rc = archive_read_open1(a.get());
    } else {
        rc = archcore::openFileWindow(a.get(), file.fd(), 0, file.size(), window);
    }
    if (compression == Compression::None)
        archcore::expectTotal(file.size());
    else if (gzip)
        archcore::expectTotal(moderate ? *moderate : statedGzipLength(file));
    if (rc != ARCHIVE_OK) {
        if (gzip) {
            // Tell a broken gzip stream from a gzip file that holds no tar.
            drain(*gzip);
            if (gzip->status() != 0) {
                outcome.failed(gzip->status(), "", gzip->why());
                return outcome.code();
            }
        }
        openFailedAsNotArchive(a.get(), outcome);
        return outcome.code();
    }

    ExtractSession session(outcome, options);
    if (!session.openDestination(destination))
        return outcome.code();
    if (!streaming)
        decoder.report(outcome);
    // Once many files wait, the stream is checked apart, so that the rest
    // need not wait (under temporary names, when too many wait unnamed).
    constexpr size_t kCheckFrom = 64;
    std::unique_ptr<StreamCheck> check;
    bool deferring = gzip && options.deferCommit;
    const bool readToEnd = archcore::extractEntries(a.get(), session, [&](Entry &e) {
        if (deferring && !check && session.pendingCount() >= kCheckFrom)
            check = std::make_unique<StreamCheck>(file);
        if (check && check->verified()) {
            session.endDeferral();
            check.reset();
            deferring = false;
        }
        if (streaming && moderate && !(archcore::isAscii(e.rawName) && archcore::isAscii(e.linkTarget))) {
            // The first name that needs a decision: a moderate stream that
            // verifies decides from all of its names, as a plain tar does.
            const uint64_t declared = *moderate;
            moderate.reset();
            if (auto names = verifiedGzipNames(file, declared)) {
                decoder.decideFrom(*names);
                decoder.report(outcome);
                streaming = false;
                if (deferring) {
                    // That pass verified the stream too: nothing need wait.
                    session.endDeferral();
                    check.reset();
                    deferring = false;
                }
            }
        }
        if (streaming) {
            decoder.observe(e.rawName);
            decoder.report(outcome);
        }
        e.name = decoder.decode(e.rawName);
        if (!e.linkTarget.empty())
            e.linkTarget = decoder.decode(e.linkTarget);
    });
    if (gzip) {
        archive_read_close(a.get());
        if (session.stopped())
            gzip->cancel();
        // The stream goes on past the end-of-archive blocks (or past damage
        // in the tar): inflate it to its trailer, whose CRC32 and length
        // decide whether the files stay.
        drain(*gzip);
        if (outcome.cancelled() && gzip->status() == 0) {
            session.commitPending(); // stopped by the caller: what was read whole stays
        } else if (session.stopped()) {
            session.discardPending(outcome.code(), "the extraction stopped");
        } else if (gzip->status() == 0 || gzip->verifiedToEnd() ||
                   (gzip->cutShort() && feed->endBeforeFailure)) {
            // Every finished file was decoded whole: verified by the trailer
            // when the stream reached it (only foreign bytes after the last
            // member, or damage in the tar itself), or read before the file
            // was cut short, where no CRC32 covers it but the tar read well
            // up to the cut. They stay; the call still fails.
            session.commitPending();
            if (gzip->cutShort())
                outcome.failed(gzip->status(), "",
                               gzip->why() +
                                   "; the files read before it are kept, unverified by the gzip CRC32");
            else if (gzip->status() != 0)
                outcome.failed(gzip->status(), "",
                               gzip->why() + "; the files before it are whole and verified");
            else if (!readToEnd)
                outcome.failed(ARC_ERROR_DAMAGED, "", "the archive could not be read to its end");
        } else {
            // A deflate error, a CRC32 or length that does not match, or a
            // stream that ran to the end of the file through garbage: the
            // data is wrong somewhere, and no file can be told good.
            session.discardPending(gzip->status(), gzip->why());
        }
    }
    session.finish();
    return outcome.code();
}

int32_t extractSingleFile(const archcore::InputFile &file, const std::string &outputPath,
                          archcore::ExtractOptions options, archcore::Outcome &outcome) {
    if (file.size() == 0) {
        outcome.failed(ARC_ERROR_NOT_ARCHIVE, "", "an empty file is not a compressed file");
        return outcome.code();
    }
    const size_t slash = outputPath.rfind('/');
    const std::string folder =
        slash == std::string::npos ? std::string(".") : outputPath.substr(0, slash + 1);
    const std::string leaf = slash == std::string::npos ? outputPath : outputPath.substr(slash + 1);
    if (leaf.empty() || leaf == "." || leaf == "..") {
        outcome.failed(ARC_ERROR_BAD_COMMAND, "", "the destination must name the output file");
        return outcome.code();
    }
    const Compression compression = detectCompression(file);
    if (compression != Compression::Gzip && compression != Compression::Compress) {
        outcome.failed(ARC_ERROR_NOT_ARCHIVE, "", "not a gzip or compress file");
        return outcome.code();
    }

    options.junkPaths = false;
    options.deferCommit = false;
    ExtractSession session(outcome, options);
    if (!session.openDestination(folder))
        return outcome.code();
    Entry entry;
    // The name comes from the command line alone, never from the stored name.
    entry.rawName = entry.name = leaf;

    if (compression == Compression::Gzip) {
        GzipStream gzip(file);
        const std::optional<uint64_t> moderate = moderateGzipLength(file);
        archcore::expectTotal(moderate ? *moderate : statedGzipLength(file));
        const char *data;
        size_t n;
        bool first = true;
        bool writing = false;
        while (gzip.next(&data, &n)) {
            if (first) {
                first = false;
                if (auto t = gzip.mtime())
                    entry.mtime = archcore::Timestamp{*t, 0};
                writing = session.beginEntry(entry) == ExtractSession::Begin::WriteData;
                if (!writing)
                    break;
            }
            if (writing && !session.writeData(data, n)) {
                writing = false;
                break;
            }
        }
        if (first && gzip.status() == 0) {
            // An empty member: the output is an empty file.
            if (auto t = gzip.mtime())
                entry.mtime = archcore::Timestamp{*t, 0};
            writing = session.beginEntry(entry) == ExtractSession::Begin::WriteData;
        }
        if (!writing) {
            gzip.cancel();
        }
        while (gzip.next(&data, &n)) {
        }
        if (writing)
            session.endEntry(gzip.status(), gzip.why());
        else if (first && gzip.status() != 0)
            outcome.failed(gzip.status(), leaf, gzip.why());
        session.finish();
        return outcome.code();
    }

    ArchivePtr a(archive_read_new());
    archive_read_support_format_raw(a.get());
    archive_read_support_filter_compress(a.get());
    std::unique_ptr<archcore::FileWindow> window;
    if (archcore::openFileWindow(a.get(), file.fd(), 0, file.size(), window) != ARCHIVE_OK) {
        openFailedAsNotArchive(a.get(), outcome);
        return outcome.code();
    }
    archive_entry *ae;
    if (archive_read_next_header(a.get(), &ae) != ARCHIVE_OK) {
        outcome.failed(ARC_ERROR_DAMAGED, leaf, "the compressed data cannot be read");
        session.finish();
        return outcome.code();
    }
    if (session.beginEntry(entry) == ExtractSession::Begin::WriteData) {
        std::string why;
        const int32_t status = archcore::copyEntryData(a.get(), session, &why);
        if (status >= 0)
            session.endEntry(status, why);
    }
    session.finish();
    return outcome.code();
}

} // namespace tar32
