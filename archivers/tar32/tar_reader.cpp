#include "archivers/tar32/tar_reader.h"

#include "archivers/core/libarchive_bridge.h"
#include "archivers/core/name_charset.h"
#include "archivers/core/name_decoder.h"
#include "archivers/core/parallel_runner.h"
#include "archivers/core/progress.h"
#include "archivers/include/archiver_api.h"
#include "archivers/tar32/gzip_stream.h"
#include "archivers/tar32/tar_volume.h"
#include "archivers/tar32/xz_stream.h"

#include <atomic>
#include <functional>
#include <memory>
#include <optional>
#include <thread>
#include <vector>

namespace tar32 {
namespace {

using archcore::Entry;
using archcore::ExtractSession;
using archcore::NameDecoder;

// Gzip is inflated by our own stream (gzip_stream.h), compress read by
// libarchive's tar reader directly; the rest are decompressed by libarchive
// as raw data and read through a FilterFeed.
enum class Compression { None, Gzip, Compress, Bzip2, Xz, Lzma, Zstd };

using archcore::ArchivePtr;

// The filters of the streams libarchive decompresses for us.
void supportStreamFilters(archive *a) {
    archive_read_support_filter_compress(a);
    archive_read_support_filter_bzip2(a);
    archive_read_support_filter_xz(a);
    archive_read_support_filter_lzma(a);
    archive_read_support_filter_zstd(a);
}

// The raw reader decompresses through a filter, not passing the file's bytes
// on as they are (which it does when no filter takes a damaged header).
bool decompressing(archive *a) {
    return archive_filter_code(a, 0) != ARCHIVE_FILTER_NONE;
}

const char *const kHeaderUnknown = "the compressed stream's header is damaged: no decompressor takes it";

// An lzma (LZMA-alone) stream has no magic: libarchive's filter judges its
// header (properties, dictionary size, length).
bool isLzmaAlone(const archcore::InputFile &file) {
    ArchivePtr a(archive_read_new());
    archive_read_support_format_raw(a.get());
    archive_read_support_filter_lzma(a.get());
    std::unique_ptr<archcore::FileWindow> window;
    return archcore::openFileWindow(a.get(), file.fd(), 0, file.size(), window, 4096) == ARCHIVE_OK &&
           archive_filter_code(a.get(), 0) == ARCHIVE_FILTER_LZMA;
}

Compression detectCompression(const archcore::InputFile &file) {
    unsigned char magic[6] = {};
    const size_t got = file.readAt(0, magic, sizeof magic);
    if (got >= 3 && magic[0] == 0x1F && magic[1] == 0x8B && magic[2] == 8)
        return Compression::Gzip;
    if (got >= 2 && magic[0] == 0x1F && magic[1] == 0x9D)
        return Compression::Compress;
    if (got >= 3 && magic[0] == 'B' && magic[1] == 'Z' && magic[2] == 'h')
        return Compression::Bzip2;
    if (got >= 6 && magic[0] == 0xFD && magic[1] == '7' && magic[2] == 'z' && magic[3] == 'X' &&
        magic[4] == 'Z' && magic[5] == 0)
        return Compression::Xz;
    if (got >= 4 && magic[0] == 0x28 && magic[1] == 0xB5 && magic[2] == 0x2F && magic[3] == 0xFD)
        return Compression::Zstd;
    if (got >= 5 && isLzmaAlone(file))
        return Compression::Lzma;
    return Compression::None;
}

ArchivePtr newTarReader(bool filters) {
    ArchivePtr a(archive_read_new());
    archive_read_support_format_tar(a.get());
    if (filters)
        supportStreamFilters(a.get());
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

// A bzip2, xz, lzma or zstd stream decompressed by libarchive as raw data and
// handed to the tar reader: the stream can then be read on to its end after
// the tar's last entry, where its checks (block CRCs, the xz check, the zstd
// checksum) say whether the data was whole.
class FilterFeed {
  public:
    // False with why when the stream cannot be opened.
    bool open(const archcore::InputFile &file, Compression compression, std::string &why) {
        if (compression == Compression::Xz) {
            xz_ = std::make_unique<XzStream>(file);
            return true;
        }
        raw_.reset(archive_read_new());
        archive_read_support_format_raw(raw_.get());
        supportStreamFilters(raw_.get());
        archive_entry *ae = nullptr;
        if (archcore::openFileWindow(raw_.get(), file.fd(), 0, file.size(), window_) != ARCHIVE_OK ||
            archive_read_next_header(raw_.get(), &ae) != ARCHIVE_OK) {
            const char *text = archive_error_string(raw_.get());
            why = text ? text : "the compressed stream cannot be read";
            return false;
        }
        if (!decompressing(raw_.get())) {
            why = kHeaderUnknown;
            return false;
        }
        return true;
    }
    static la_ssize_t read(archive *, void *data, const void **buffer) {
        auto *feed = static_cast<FilterFeed *>(data);
        return feed->next(buffer);
    }
    // Reads what the tar reader left of the stream, to its end.
    void drain() {
        const void *block;
        while (next(&block) > 0) {
        }
    }
    int32_t status() const { return status_; }
    const std::string &why() const { return why_; }

  private:
    la_ssize_t next(const void **buffer) {
        if (ended_)
            return 0;
        if (xz_) {
            const long got = xz_->next(buffer);
            if (got > 0)
                return got;
            ended_ = true;
            status_ = xz_->status();
            why_ = xz_->why();
            return got < 0 ? ARCHIVE_FATAL : 0;
        }
        size_t size = 0;
        la_int64_t offset = 0;
        const int r = archive_read_data_block(raw_.get(), buffer, &size, &offset);
        if (r == ARCHIVE_EOF) {
            ended_ = true;
            return 0;
        }
        if (r < ARCHIVE_WARN) {
            ended_ = true;
            const char *text = archive_error_string(raw_.get());
            status_ = archcore::codeForLibarchiveError(raw_.get());
            why_ = std::string("the compressed stream is damaged: ") + (text ? text : "read error");
            return ARCHIVE_FATAL;
        }
        return static_cast<la_ssize_t>(size);
    }

    ArchivePtr raw_;
    std::unique_ptr<XzStream> xz_; // xz: liblzma's threaded decoder instead of libarchive's
    std::unique_ptr<archcore::FileWindow> window_;
    bool ended_ = false;
    int32_t status_ = 0;
    std::string why_;
};

// What a walk over a tar's headers tells of its paths before anything is
// written: the keys of the paths (writtenPathKey) of the names that decode as
// they are, the names still to decode once the charset is known (their
// places in the walk's RawNames), and whether a hard link comes.
struct PathWalk {
    bool junkPaths = false; // the call writes every file into the destination
    std::vector<uint64_t> keys;
    std::vector<size_t> undecoded;
    bool hardLinks = false;
};

// Every header of an opened tar, read from its headers only, passing over a
// damaged one as the extraction does: the raw names the charset decision
// weighs into names, and with paths what they say of the paths. True when
// the walk reached the end of the archive with no header damaged.
bool walkHeaders(archive *a, archcore::RawNames &names, PathWalk *paths = nullptr) {
    archive_entry *ae;
    int r;
    bool damaged = false;
    while ((r = archive_read_next_header(a, &ae)) != ARCHIVE_EOF && r >= ARCHIVE_WARN) {
        if (r == ARCHIVE_RETRY) {
            damaged = true;
            continue;
        }
        const char *path = archive_entry_pathname(ae);
        const char *hardlink = archive_entry_hardlink(ae);
        if (paths) {
            paths->hardLinks = paths->hardLinks || (hardlink && *hardlink);
            const std::string_view name = path ? path : "";
            // A name the decision does not weigh decodes as it is.
            if (archcore::RawNames::weighs(name))
                paths->undecoded.push_back(names.size());
            else
                paths->keys.push_back(archcore::writtenPathKey(name, paths->junkPaths));
        }
        for (const char *p : {path, archive_entry_symlink(ae), hardlink})
            if (p)
                names.add(p);
    }
    return r == ARCHIVE_EOF && !damaged;
}

// The charset of a plain tar on disk, decided from its headers, and whether
// every path in it comes once with no hard link: then the writer need not
// remember the names it wrote. A walk that stops short of the end (a damaged
// header, which the extraction passes over) says nothing of the paths after it.
bool decideFromHeaders(const archcore::InputFile &file, NameDecoder &decoder, bool junkPaths) {
    ArchivePtr a = newTarReader(false);
    std::unique_ptr<archcore::FileWindow> window;
    archcore::RawNames names;
    PathWalk paths;
    paths.junkPaths = junkPaths;
    const bool whole = archcore::openFileWindow(a.get(), file.fd(), 0, file.size(), window) == ARCHIVE_OK &&
                       walkHeaders(a.get(), names, &paths);
    decoder.decideFrom(names, archcore::NameOrigin::Unix);
    if (!whole || paths.hardLinks)
        return false;
    for (size_t index : paths.undecoded)
        paths.keys.push_back(archcore::writtenPathKey(decoder.decode(names[index], false), junkPaths));
    return archcore::keysComeOnce(paths.keys);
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

// The weighed raw names of a moderate .tar.gz, read in a pass of its own,
// when the whole stream verifies (every CRC32 and length, as long as the
// trailer says, nothing after it but padding); nullopt otherwise.
std::optional<archcore::RawNames> verifiedGzipNames(const archcore::InputFile &file, uint64_t declared) {
    GzipStream gzip(file);
    archcore::RawNames names;
    ArchivePtr a = newTarReader(false);
    if (archive_read_open(a.get(), &gzip, nullptr, namesRead, nullptr) == ARCHIVE_OK)
        walkHeaders(a.get(), names);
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
    virtual ~StreamCheck() = default;
    virtual bool verified() const = 0;
};

class GzipCheck final : public StreamCheck {
  public:
    explicit GzipCheck(const archcore::InputFile &file) : stream_(file, true) {}
    bool verified() const override { return stream_.finished() && stream_.status() == 0; }

  private:
    GzipStream stream_; // its worker inflates; its destructor stops and joins it
};

// A bzip2, xz, lzma or zstd stream decoded a second time to its end, on a
// thread of its own, only for its checks. Dropped early, it stops at the next
// block.
class FilteredCheck final : public StreamCheck {
  public:
    FilteredCheck(const archcore::InputFile &file, Compression compression)
        : worker_([this, &file, compression] {
              FilterFeed feed;
              std::string why;
              bool whole = feed.open(file, compression, why);
              const void *block;
              while (whole && !stop_.load(std::memory_order_relaxed) &&
                     FilterFeed::read(nullptr, &feed, &block) > 0) {
              }
              whole = whole && !stop_.load() && feed.status() == 0;
              verified_.store(whole, std::memory_order_release);
          }) {}
    ~FilteredCheck() override {
        stop_.store(true);
        worker_.join();
    }
    bool verified() const override { return verified_.load(std::memory_order_acquire); }

  private:
    std::atomic<bool> stop_{false}, verified_{false};
    std::thread worker_;
};

bool openFailedAsNotArchive(archive *a, archcore::Outcome &outcome) {
    const char *text = archive_error_string(a);
    outcome.failed(ARC_ERROR_NOT_ARCHIVE, "", std::string("not a tar archive: ") + (text ? text : ""));
    return false;
}

// A tar archive, plain or compressed: the stream is opened and, for a plain
// tar, every name read before anything is written; then the entries come in
// archive order through the bridge's loop.
class TarReader final : public archcore::FamilyReader {
  public:
    explicit TarReader(const archcore::InputFile &file) : file_(file) {}

    bool readHeaders(archcore::ExtractOptions &options, archcore::Outcome &outcome) override {
        compression_ = detectCompression(file_);
        if (compression_ == Compression::None) {
            options.namesOnce = decideFromHeaders(file_, decoder_, options.junkPaths);
            streaming_ = false;
        }
        const bool filtered = compression_ != Compression::None && compression_ != Compression::Gzip &&
                              compression_ != Compression::Compress;
        a_ = newTarReader(compression_ == Compression::Compress);
        int rc;
        if (filtered) {
            // The files get their names once the stream's checks at its end passed.
            filter_ = std::make_unique<FilterFeed>();
            std::string why;
            if (!filter_->open(file_, compression_, why)) {
                outcome.failed(ARC_ERROR_DAMAGED, "", why);
                return false;
            }
            options.deferCommit = true;
            archive_read_set_callback_data(a_.get(), filter_.get());
            archive_read_set_read_callback(a_.get(), FilterFeed::read);
            rc = archive_read_open1(a_.get());
        } else if (compression_ == Compression::Gzip) {
            // Our own inflater checks what libarchive does not: the CRC32 and the
            // length of the data. The files get their names only once it has.
            gzip_ = std::make_unique<GzipStream>(file_);
            options.deferCommit = true;
            moderate_ = moderateGzipLength(file_);
            feed_ = std::make_unique<GzipFeed>(GzipFeed{*gzip_, outcome});
            archive_read_set_callback_data(a_.get(), feed_.get());
            archive_read_set_read_callback(a_.get(), gzipRead);
            rc = archive_read_open1(a_.get());
        } else {
            rc = archcore::openFileWindow(a_.get(), file_.fd(), 0, file_.size(), window_);
        }
        if (compression_ == Compression::None)
            archcore::expectTotal(file_.size());
        else if (gzip_)
            archcore::expectTotal(moderate_ ? *moderate_ : statedGzipLength(file_));
        if (rc != ARCHIVE_OK) {
            if (filter_) {
                filter_->drain();
                if (filter_->status() != 0) {
                    outcome.failed(filter_->status(), "", filter_->why());
                    return false;
                }
            }
            if (gzip_) {
                // Tell a broken gzip stream from a gzip file that holds no tar.
                drain(*gzip_);
                if (gzip_->status() != 0) {
                    outcome.failed(gzip_->status(), "", gzip_->why());
                    return false;
                }
            }
            return openFailedAsNotArchive(a_.get(), outcome);
        }
        return true;
    }

    void readEntries(archcore::ExtractCall &call) override {
        ExtractSession &session = call.session;
        archcore::Outcome &outcome = call.outcome;
        const archcore::InputFile &file = file_;
        NameDecoder &decoder = decoder_;
        bool &streaming = streaming_;
        std::optional<uint64_t> &moderate = moderate_;
        if (!streaming)
            decoder.report(outcome);
        // Once many files wait, the stream is checked apart, so that the rest
        // need not wait (under temporary names, when too many wait unnamed).
        constexpr size_t kCheckFrom = 64;
        std::unique_ptr<StreamCheck> check;
        bool deferring = (gzip_ || filter_) && call.options.deferCommit;
        const bool readToEnd = archcore::extractEntries(
            a_.get(), session,
            [&](Entry &e) {
                if (deferring && !check && session.pendingCount() >= kCheckFrom) {
                    if (gzip_)
                        check = std::make_unique<GzipCheck>(file);
                    else
                        check = std::make_unique<FilteredCheck>(file, compression_);
                }
                if (check && check->verified()) {
                    session.endDeferral();
                    check.reset();
                    deferring = false;
                }
                if (streaming && moderate &&
                    !(archcore::isAscii(e.rawName) && archcore::isAscii(e.linkTarget))) {
                    // The first name that needs a decision: a moderate stream that
                    // verifies decides from all of its names, as a plain tar does.
                    const uint64_t declared = *moderate;
                    moderate.reset();
                    if (auto names = verifiedGzipNames(file, declared)) {
                        decoder.decideFrom(*names, archcore::NameOrigin::Unix);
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
                    decoder.observe(e.rawName, archcore::NameOrigin::Unix);
                    decoder.report(outcome);
                }
                // Tar is a Unix format: "\" is a character of a name.
                e.backslashSeparates = false;
                e.name = decoder.decode(e.rawName, false);
                if (!e.linkTarget.empty())
                    e.linkTarget = decoder.decode(e.linkTarget, false);
            },
            volumeParts(outcome));
        if (gzip_)
            endGzip(session, outcome, readToEnd);
        else if (filter_)
            endFiltered(session, outcome);
    }

  private:
    // A plain tar's entries that are only part of a file split across the
    // volumes of a multi-volume archive fail as such and are not written.
    std::function<bool(const Entry &, size_t)> volumeParts(archcore::Outcome &outcome) {
        if (compression_ != Compression::None)
            return {};
        return [this, &outcome](const Entry &e, size_t index) {
            const la_int64_t at = archive_read_header_position(a_.get());
            if (at < 0 || e.kind != archcore::EntryKind::File)
                return true;
            const std::optional<std::string> why =
                volumePartOf(file_, static_cast<uint64_t>(at), e.size.value_or(0), index == 0);
            if (!why)
                return true;
            outcome.failed(ARC_ERROR_VOLUME, decoder_.decode(e.rawName, false), *why);
            return false;
        };
    }

    // The end of a bzip2, xz, lzma or zstd stream: the files stay when the
    // stream decoded whole to its end (damage in the tar itself was recorded
    // by the loop), or when the caller stopped the call and the stream was
    // whole so far; otherwise none of the waiting files can be told good.
    void endFiltered(ExtractSession &session, archcore::Outcome &outcome) {
        archive_read_close(a_.get());
        if (!session.stopped())
            filter_->drain();
        if (filter_->status() == 0 && (outcome.cancelled() || !session.stopped()))
            session.commitPending();
        else if (filter_->status() == 0)
            session.discardPending(outcome.code(), "the extraction stopped");
        else
            session.discardPending(filter_->status(), filter_->why());
    }

    // The end of a gzip stream: its trailer decides whether the files stay.
    void endGzip(ExtractSession &session, archcore::Outcome &outcome, bool readToEnd) {
        GzipStream &gzip = *gzip_;
        archive_read_close(a_.get());
        if (session.stopped())
            gzip.cancel();
        // The stream goes on past the end-of-archive blocks (or past damage
        // in the tar): inflate it to its trailer, whose CRC32 and length
        // decide whether the files stay.
        drain(gzip);
        if (outcome.cancelled() && gzip.status() == 0) {
            session.commitPending(); // stopped by the caller: what was read whole stays
        } else if (session.stopped()) {
            session.discardPending(outcome.code(), "the extraction stopped");
        } else if (gzip.status() == 0 || gzip.verifiedToEnd() ||
                   (gzip.cutShort() && feed_->endBeforeFailure)) {
            // Every finished file was decoded whole: verified by the trailer
            // when the stream reached it (only foreign bytes after the last
            // member, or damage in the tar itself), or read before the file
            // was cut short, where no CRC32 covers it but the tar read well
            // up to the cut. They stay; the call still fails.
            session.commitPending();
            if (gzip.cutShort())
                outcome.failed(gzip.status(), "",
                               gzip.why() +
                                   "; the files read before it are kept, unverified by the gzip CRC32");
            else if (gzip.status() != 0)
                outcome.failed(gzip.status(), "",
                               gzip.why() + "; the files before it are whole and verified");
            else if (!readToEnd)
                outcome.failed(ARC_ERROR_DAMAGED, "", "the archive could not be read to its end");
        } else {
            // A deflate error, a CRC32 or length that does not match, or a
            // stream that ran to the end of the file through garbage: the
            // data is wrong somewhere, and no file can be told good.
            session.discardPending(gzip.status(), gzip.why());
        }
    }

    archcore::ScopedUtf8Locale utf8_; // pax names arrive as UTF-8
    const archcore::InputFile &file_;
    Compression compression_ = Compression::None;
    NameDecoder decoder_;
    bool streaming_ = true;
    ArchivePtr a_;
    std::unique_ptr<GzipStream> gzip_;
    std::unique_ptr<GzipFeed> feed_;
    std::unique_ptr<FilterFeed> filter_;
    std::unique_ptr<archcore::FileWindow> window_;
    std::optional<uint64_t> moderate_; // a .tar.gz whose names may be read first
};

// A single .gz or .Z file, decompressed into the file the destination names
// (the name stored in a gzip header is never used).
class SingleFileReader final : public archcore::FamilyReader {
  public:
    explicit SingleFileReader(const archcore::InputFile &file) : file_(file) {}

    bool readHeaders(archcore::ExtractOptions &options, archcore::Outcome &) override {
        options.junkPaths = false;
        options.deferCommit = false;
        options.literalName = true;
        return true;
    }

    void readEntries(archcore::ExtractCall &call) override {
        Entry entry;
        // The name comes from the command line alone, never from the stored name.
        entry.rawName = entry.name = call.destination.fileName;
        const Compression compression = detectCompression(file_);
        if (compression == Compression::Gzip)
            readGzip(entry, call.session);
        else if (compression == Compression::Xz)
            readXz(entry, call.session);
        else
            readFiltered(entry, call.session);
    }

  private:
    void readGzip(Entry &entry, ExtractSession &session) {
        GzipStream gzip(file_);
        const std::optional<uint64_t> moderate = moderateGzipLength(file_);
        archcore::expectTotal(moderate ? *moderate : statedGzipLength(file_));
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
            session.outcome().failed(gzip.status(), entry.name, gzip.why());
    }

    // xz through liblzma's threaded decoder: the file is named once the last
    // block's check and the index verified.
    void readXz(Entry &entry, ExtractSession &session) {
        XzStream xz(file_);
        const void *data = nullptr;
        long got = xz.next(&data);
        if (got < 0) {
            session.outcome().failed(xz.status(), entry.name, xz.why());
            return;
        }
        if (session.beginEntry(entry) != ExtractSession::Begin::WriteData)
            return;
        for (; got > 0; got = xz.next(&data))
            if (!session.writeData(data, static_cast<size_t>(got)))
                return;
        session.endEntry(xz.status(), xz.why());
    }

    // compress, bzip2, lzma or zstd, decompressed by libarchive.
    void readFiltered(Entry &entry, ExtractSession &session) {
        ArchivePtr a(archive_read_new());
        archive_read_support_format_raw(a.get());
        // What compress writes for an empty input (its header alone)
        // decompresses to nothing, which the raw format does not take.
        archive_read_support_format_empty(a.get());
        supportStreamFilters(a.get());
        std::unique_ptr<archcore::FileWindow> window;
        const int rc = archcore::openFileWindow(a.get(), file_.fd(), 0, file_.size(), window);
        // Without a decompressing filter (a header cut short) the raw format
        // would hand out the file's own bytes.
        if (rc != ARCHIVE_OK || !decompressing(a.get())) {
            const char *text = rc != ARCHIVE_OK ? archive_error_string(a.get()) : nullptr;
            session.outcome().failed(ARC_ERROR_DAMAGED, entry.name,
                                     std::string("the compressed data cannot be read") +
                                         (text ? std::string(": ") + text : std::string()));
            return;
        }
        archive_entry *ae;
        const int header = archive_read_next_header(a.get(), &ae);
        if (header == ARCHIVE_EOF) {
            if (session.beginEntry(entry) == ExtractSession::Begin::WriteData)
                session.endEntry(0);
            return;
        }
        if (header != ARCHIVE_OK) {
            session.outcome().failed(ARC_ERROR_DAMAGED, entry.name, "the compressed data cannot be read");
            return;
        }
        if (session.beginEntry(entry) == ExtractSession::Begin::WriteData) {
            std::string why;
            const int32_t status = archcore::copyEntryData(a.get(), session, &why);
            if (status >= 0)
                session.endEntry(status, why);
        }
    }

    const archcore::InputFile &file_;
};

} // namespace

archcore::Bid bid(const archcore::InputFile &file, bool singleFile) {
    const Compression compression = detectCompression(file);
    if (singleFile)
        return compression == Compression::None ? archcore::Bid::No : archcore::Bid::Yes;
    if (compression != Compression::None)
        return archcore::Bid::Yes;
    // A plain tar: whatever libarchive's tar reader takes.
    ArchivePtr a = newTarReader(false);
    std::unique_ptr<archcore::FileWindow> window;
    return archcore::openFileWindow(a.get(), file.fd(), 0, file.size(), window) == ARCHIVE_OK
               ? archcore::Bid::Yes
               : archcore::Bid::No;
}

std::unique_ptr<archcore::FamilyReader> reader(const archcore::InputFile &file, bool singleFile) {
    if (singleFile)
        return std::make_unique<SingleFileReader>(file);
    return std::make_unique<TarReader>(file);
}

} // namespace tar32
