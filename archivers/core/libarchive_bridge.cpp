/*
 * Connects libarchive to the extraction session: callbacks feed it a window of an open file, and
 * its entries are turned into the session's own form and their data written out. extractEntries()
 * goes through an archive once in order, reading a header, letting the session decide, then
 * copying and checking the data. OrderedEntryReader instead keeps a reader open between calls and
 * moves forward to a wanted entry, starting again only when it has to. In both, a window must stay
 * alive until the archive that reads through it is freed.
 */
#include "archivers/core/libarchive_bridge.h"

#include "archivers/core/passphrase.h"
#include "archivers/include/archiver_api.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>
#include <zlib.h>

namespace archcore {
namespace {

// Bytes read from the archive at a time. Every page of the buffer is touched
// once an archive is larger than it, so it is what a large archive costs in
// memory beyond a small one; reads of this size cost no more time than larger
// ones (a large block of a file still goes out in one write).
constexpr size_t kWindowBuffer = 256 << 10;

// The UTF-8 locale libarchive converts names in: made at the first call, freed
// when the library is unloaded.
class Utf8Locale {
  public:
    Utf8Locale() {
        // The same locale goes by either spelling, depending on the system. If neither exists the
        // handle stays null and ScopedUtf8Locale changes nothing.
        loc_ = newlocale(LC_ALL_MASK, "C.UTF-8", static_cast<locale_t>(nullptr));
        if (!loc_)
            loc_ = newlocale(LC_ALL_MASK, "C.utf8", static_cast<locale_t>(nullptr));
    }
    ~Utf8Locale() {
        if (loc_)
            freelocale(loc_);
    }
    Utf8Locale(const Utf8Locale &) = delete;
    Utf8Locale &operator=(const Utf8Locale &) = delete;
    locale_t get() const { return loc_; }

  private:
    locale_t loc_;
};

locale_t utf8Locale() {
    static const Utf8Locale loc;
    return loc.get();
}

// Positions count from the start of the window, so an archive behind a program stub appears to
// begin at 0. Returning 0 tells libarchive the data has ended, -1 that reading failed.
la_ssize_t windowRead(archive *, void *data, const void **buffer) {
    auto *w = static_cast<FileWindow *>(data);
    if (w->position >= w->length)
        return 0;
    const size_t want = static_cast<size_t>(std::min<uint64_t>(w->reads, w->length - w->position));
    for (;;) {
        const ssize_t n = ::pread(w->fd, w->buffer.get(), want, static_cast<off_t>(w->offset + w->position));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return -1;
        w->position += static_cast<uint64_t>(n);
        *buffer = w->buffer.get();
        return n;
    }
}

// Moves without reading and stops at the window's end, so the count returned can be smaller than
// the request; a negative request moves nothing.
la_int64_t windowSkip(archive *, void *data, la_int64_t request) {
    auto *w = static_cast<FileWindow *>(data);
    const uint64_t left = w->length - w->position;
    const uint64_t n = std::min<uint64_t>(left, static_cast<uint64_t>(request < 0 ? 0 : request));
    w->position += n;
    return static_cast<la_int64_t>(n);
}

// In a window of 100 bytes, SEEK_END with -22 gives 78 and SEEK_SET with 150 is held at 100. A
// target before the window's start is refused, so a seek cannot reach file data that lies ahead of
// the archive.
la_int64_t windowSeek(archive *, void *data, la_int64_t offset, int whence) {
    auto *w = static_cast<FileWindow *>(data);
    int64_t target;
    switch (whence) {
    case SEEK_SET:
        target = offset;
        break;
    case SEEK_CUR:
        target = static_cast<int64_t>(w->position) + offset;
        break;
    case SEEK_END:
        target = static_cast<int64_t>(w->length) + offset;
        break;
    default:
        return ARCHIVE_FATAL;
    }
    if (target < 0)
        return ARCHIVE_FATAL;
    w->position = std::min<uint64_t>(static_cast<uint64_t>(target), w->length);
    return static_cast<la_int64_t>(w->position);
}

bool containsCase(const char *text, const char *needle) {
    return text && strcasestr(text, needle) != nullptr;
}

// The CRC32 running on over count zero bytes (a hole in the data).
uLong crcOfZeros(uLong running, uint64_t count) {
    // Fed in pieces of this block: a hole of 10000 bytes goes in as 4096, 4096 and 1808.
    static const Bytef zeros[4096] = {};
    while (count > 0) {
        const size_t n = static_cast<size_t>(std::min<uint64_t>(count, sizeof zeros));
        running = crc32_z(running, zeros, n);
        count -= n;
    }
    return running;
}

} // namespace

// uselocale() changes the calling thread only, so the object must be destroyed on the thread that
// made it, or the old locale is put back on the wrong one.
ScopedUtf8Locale::ScopedUtf8Locale() {
    if (locale_t loc = utf8Locale()) {
        previous_ = uselocale(loc);
        active_ = true;
    }
}

ScopedUtf8Locale::~ScopedUtf8Locale() {
    if (active_)
        uselocale(previous_);
}

// Copies what the header states and leaves out what it does not, so that an unset time does not
// become 1970. The names are still raw bytes here; decodeNames turns them into text later.
Entry entryFromLibarchive(archive_entry *e) {
    Entry entry;
    if (const char *p = archive_entry_pathname(e))
        entry.rawName = p;
    const mode_t type = archive_entry_filetype(e);
    const char *hardlink = archive_entry_hardlink(e);
    // Tested before the type, because a hard link entry can also carry the type of a regular file.
    if (hardlink && *hardlink) {
        entry.kind = EntryKind::Hardlink;
        entry.linkTarget = hardlink;
    } else if (type == AE_IFREG || type == 0) {
        entry.kind = EntryKind::File;
    } else if (type == AE_IFDIR) {
        entry.kind = EntryKind::Directory;
    } else if (type == AE_IFLNK) {
        entry.kind = EntryKind::Symlink;
        if (const char *t = archive_entry_symlink(e))
            entry.linkTarget = t;
    } else {
        entry.kind = EntryKind::Other;
    }
    if (archive_entry_size_is_set(e) && archive_entry_size(e) >= 0)
        entry.size = static_cast<uint64_t>(archive_entry_size(e));
    if (archive_entry_mtime_is_set(e))
        entry.mtime = Timestamp{archive_entry_mtime(e), static_cast<uint32_t>(archive_entry_mtime_nsec(e))};
    // Permission bits of 0 count as not stated, so entry.mode keeps its default.
    const mode_t perm = archive_entry_perm(e);
    if (perm != 0)
        entry.mode = static_cast<uint32_t>(perm);
    return entry;
}

// The code is chosen from the wording of the message, and the order matters: a text such as
// "encryption is not supported" gives ARC_ERROR_ENCRYPTED. With no text, or none of these words,
// the archive counts as damaged.
int32_t codeForLibarchiveError(archive *a) {
    const char *text = archive_error_string(a);
    if (containsCase(text, "passphrase") || containsCase(text, "encrypt") || containsCase(text, "decrypt"))
        return ARC_ERROR_ENCRYPTED;
    if (containsCase(text, "unsupported") || containsCase(text, "not supported"))
        return ARC_ERROR_UNSUPPORTED;
    return ARC_ERROR_DAMAGED;
}

// Returns 0 when the data is complete, -1 when the session refused a write, otherwise the code of
// the archive's fault with its reason in why. Without an entry or a stated size the length is not
// checked, and without crc no checksum is computed.
int32_t copyEntryData(archive *a, ExtractSession &session, std::string *why, archive_entry *entry,
                      std::optional<uint32_t> crc) {
    uLong running = crc32(0, nullptr, 0);
    // The size the entry's header states, taken before its data is read.
    // A sparse entry's data may end in a hole that only the size covers.
    const bool sized = entry && archive_entry_size_is_set(entry) && archive_entry_size(entry) >= 0;
    const uint64_t declared = sized ? static_cast<uint64_t>(archive_entry_size(entry)) : 0;
    const bool sparse = sized && archive_entry_sparse_count(entry) > 0;
    uint64_t position = 0;
    for (;;) {
        const void *block = nullptr;
        size_t size = 0;
        la_int64_t offset = 0;
        const int r = archive_read_data_block(a, &block, &size, &offset);
        if (r == ARCHIVE_EOF) {
            // A sparse entry of 10000 bytes whose last block ends at 6000 gets 4000 zeros here.
            // For an entry that is not sparse the same gap is reported as damage just below.
            if (sparse && position < declared) {
                if (!session.writeZeros(declared - position))
                    return -1;
                position = declared;
            }
            if (sized && position != declared) {
                if (why)
                    *why = position < declared ? "the data ends before the size its header states"
                                               : "the data is longer than the size its header states";
                return ARC_ERROR_DAMAGED;
            }
            if (crc && static_cast<uint32_t>(running) != *crc) {
                if (why)
                    *why = "CRC error: the data does not match the checksum in its header";
                return ARC_ERROR_DAMAGED;
            }
            return 0;
        }
        // A warning ends the copy too: only ARCHIVE_OK brings a block that is used.
        if (r != ARCHIVE_OK) {
            const char *text = archive_error_string(a);
            if (why)
                *why = text ? text : "the data cannot be read";
            return codeForLibarchiveError(a);
        }
        // The output is written front to back, so a block that starts before the current position
        // cannot be placed.
        if (offset < 0 || static_cast<uint64_t>(offset) < position) {
            if (why)
                *why = "data blocks out of order";
            return ARC_ERROR_DAMAGED;
        }
        // With position at 4096 and a block at 8192, the 4096 bytes between are a hole. They enter
        // the CRC as zeros, since the checksum covers the content as it reads once unpacked.
        if (static_cast<uint64_t>(offset) > position) {
            if (!session.writeZeros(static_cast<uint64_t>(offset) - position))
                return -1;
            if (crc)
                running = crcOfZeros(running, static_cast<uint64_t>(offset) - position);
            position = static_cast<uint64_t>(offset);
        }
        if (size > 0 && !session.writeData(block, size))
            return -1; // the session gave the entry up and recorded why
        if (crc && size > 0)
            running = crc32_z(running, static_cast<const Bytef *>(block), size);
        position += size;
    }
}

// Sets up the window and opens the archive on it; formats and filters must have been enabled on a
// before this. The callbacks keep a plain pointer to the window, so holder must not be reset or
// reused while a is still open. A reads of 0, or one above the limit, gives the full buffer size.
int openFileWindow(archive *a, int fd, uint64_t offset, uint64_t length, std::unique_ptr<FileWindow> &holder,
                   size_t reads) {
    holder = std::make_unique<FileWindow>();
    holder->reads = reads > 0 && reads < kWindowBuffer ? reads : kWindowBuffer;
    holder->fd = fd;
    holder->offset = offset;
    holder->length = length;
    holder->buffer.reset(new char[holder->reads]); // not zero-filled: small archives touch little of it
    archive_read_set_callback_data(a, holder.get());
    archive_read_set_read_callback(a, windowRead);
    archive_read_set_skip_callback(a, windowSkip);
    archive_read_set_seek_callback(a, windowSeek);
    return archive_read_open1(a);
}

namespace {

// Whether a folder entry that declares data gives none: libarchive took a
// file entry whose name ends in "/" for a folder and left its data in the
// stream, where the next header is looked for. (A folder whose data
// libarchive reads, such as a GNU incremental folder listing, is drained.)
bool folderDataLeftInStream(archive *a, archive_entry *ae, const Entry &entry) {
    // Other kinds leave here before any data is read: the loop below uses up the entry's data,
    // which a file still needs for its copy.
    if (entry.kind != EntryKind::Directory || !entry.size || *entry.size == 0 ||
        !archive_entry_size_is_set(ae))
        return false;
    const void *block = nullptr;
    size_t size = 0;
    la_int64_t offset = 0;
    bool any = false;
    while (archive_read_data_block(a, &block, &size, &offset) == ARCHIVE_OK)
        any = any || size > 0;
    return !any;
}

// The count in feed marks the next candidate, so each request gets a new one. A null is passed on
// to libarchive as the end of the list and leaves the count as it is.
const char *nextPassphrase(archive *, void *data) {
    PassphraseFeed &feed = *static_cast<PassphraseFeed *>(data);
    const char *next = passphraseCandidate(feed.handed);
    if (next)
        ++feed.handed;
    return next;
}

} // namespace

// Only the address of feed is kept, so it must live as long as the archive can ask for a
// passphrase.
void offerPassphrases(archive *a, PassphraseFeed &feed) {
    archive_read_set_passphrase_callback(a, &feed, nextPassphrase);
}

// Returns false only when a header cannot be read and the walk has to end; true means the end was
// reached or the session stopped. Entries that failed on the way do not change the result, as they
// are recorded in the session's outcome.
bool extractEntries(archive *a, ExtractSession &session, const std::function<void(Entry &)> &decodeNames,
                    const std::function<bool(const Entry &, size_t index)> &select, bool decrypts,
                    const std::function<std::optional<uint32_t>(size_t index)> &crcOf) {
    // After a refused folder entry whose data was left in the stream, the
    // next header is found past that data: that retry is not new damage.
    bool dataLeft = false;
    for (size_t index = 0;;) {
        archive_entry *ae = nullptr;
        const int r = archive_read_next_header(a, &ae);
        if (r == ARCHIVE_EOF)
            return true;
        // Needs its own test: ARCHIVE_RETRY ranks above ARCHIVE_WARN, so the check for fatal
        // results below would let it pass as a good header. The index does not advance, because no
        // entry was delivered.
        if (r == ARCHIVE_RETRY) {
            const char *text = archive_error_string(a);
            if (!dataLeft)
                session.outcome().failed(ARC_ERROR_DAMAGED, "",
                                         std::string("damaged header, passed over to the next one: ") +
                                             (text ? text : "damaged archive"));
            dataLeft = false;
            continue;
        }
        dataLeft = false;
        if (r < ARCHIVE_WARN) {
            const char *text = archive_error_string(a);
            session.outcome().failed(codeForLibarchiveError(a), "",
                                     std::string("cannot read the next entry: ") +
                                         (text ? text : "damaged archive"));
            return false;
        }
        Entry entry = entryFromLibarchive(ae);
        // Counted before the selection, so an index is the entry's place in the archive: if only
        // the third entry is selected, it still has index 2.
        entry.index = index++;
        // The choice is made on the raw name, as decodeNames has not run yet.
        if (select && !select(entry, entry.index)) {
            archive_read_data_skip(a);
            continue;
        }
        decodeNames(entry);
        const std::string display = entry.name.empty() ? entry.rawName : entry.name;
        const bool encrypted = archive_entry_is_encrypted(ae);
        if (folderDataLeftInStream(a, ae, entry)) {
            dataLeft = true;
            session.outcome().failed(ARC_ERROR_DAMAGED, display,
                                     "a file entry under a folder's name holds data: there is no name to "
                                     "write it under, so it is refused");
        } else if (encrypted && !decrypts) {
            session.outcome().failed(ARC_ERROR_ENCRYPTED, display, passphraseFailure());
            archive_read_data_skip(a);
        } else if (session.beginEntry(entry) == ExtractSession::Begin::WriteData) {
            std::string why;
            int32_t status = copyEntryData(a, session, &why, ae, crcOf ? crcOf(entry.index) : std::nullopt);
            // Data that does not check out behind a passphrase: the passphrase
            // was wrong (the one-byte check of traditional ZIP encryption lets
            // one wrong passphrase in 256 through to the CRC).
            if (encrypted && status > 0) {
                status = ARC_ERROR_ENCRYPTED;
                why = passphraseFailure();
            }
            // A negative status means the session has already given the entry up, so it must not
            // be ended a second time.
            if (status >= 0)
                session.endEntry(status, why);
        } else {
            archive_read_data_skip(a);
        }
        // A stop is not a failure of the archive, hence true.
        if (session.stopped())
            return true;
    }
}

} // namespace archcore

namespace archcore {

// The file is held by reference and must outlive this reader. configure runs on each new
// libarchive reader, so it has to be repeatable.
OrderedEntryReader::OrderedEntryReader(const InputFile &file, std::function<void(archive *)> configure)
    : file_(file), configure_(std::move(configure)) {}

OrderedEntryReader::~OrderedEntryReader() {
    close();
}

std::string OrderedEntryReader::errorText() const {
    const char *text = reader_ ? archive_error_string(reader_) : nullptr;
    return text ? text : "damaged data";
}

// from is the file offset at which entry fromIndex starts, and must not lie past the end of the
// file, since the window's length is the size less from. From here on next_ is the index of the
// header that will be read next.
bool OrderedEntryReader::open(uint64_t from, size_t fromIndex, std::string &why) {
    close();
    reader_ = archive_read_new();
    configure_(reader_);
    if (openFileWindow(reader_, file_.fd(), from, file_.size() - from, window_) != ARCHIVE_OK) {
        // Taken before close(), which frees the reader that holds the text.
        why = errorText();
        close();
        return false;
    }
    next_ = fromIndex;
    return true;
}

// The archive is freed before the window its callbacks point into. Calling this again does
// nothing.
void OrderedEntryReader::close() {
    if (reader_)
        archive_read_free(reader_);
    reader_ = nullptr;
    window_.reset();
}

// Reading only goes forward. With next_ at 3 and index 5, headers 3, 4 and 5 are read and next_
// becomes 6; asking for 5 again then reopens at from, while asking for 6 reads just one more
// header. fromIndex must not be above index, or no header is read after a reopening.
bool OrderedEntryReader::seekTo(size_t index, uint64_t from, size_t fromIndex, std::string &why,
                                const HeaderCheck &check) {
    if (!reader_ || next_ > index)
        if (!open(from, fromIndex, why))
            return false;
    archive_entry *entry = nullptr;
    while (next_ <= index) {
        const int r = archive_read_next_header(reader_, &entry);
        if (r == ARCHIVE_EOF || r < ARCHIVE_WARN) {
            why = r == ARCHIVE_EOF ? "entry missing" : errorText();
            close();
            return false;
        }
        ++next_;
    }
    // A header that is not the expected one means the position cannot be relied on, so the reader
    // is closed and the next call starts afresh.
    if (entry && check && !check(entry, why)) {
        close();
        return false;
    }
    return true;
}

// Needs a seekTo() that succeeded just before, and hands that entry's data to sink block by block.
// Leaving in the middle of the data closes the reader, so that the next seekTo() reopens it.
OrderedEntryReader::Data OrderedEntryReader::copyData(uint64_t expected,
                                                      const std::function<bool(const void *, size_t)> &sink) {
    uint64_t total = 0;
    for (;;) {
        const void *block = nullptr;
        size_t size = 0;
        la_int64_t offset = 0;
        const int r = archive_read_data_block(reader_, &block, &size, &offset);
        if (r == ARCHIVE_EOF)
            break;
        if (r != ARCHIVE_OK) {
            // Built before close(), because both the code and the text are read from the reader.
            Data failed{codeForLibarchiveError(reader_), errorText()};
            close();
            return failed;
        }
        // Holes are not filled here: each block must start exactly where the last one ended. A
        // negative offset becomes a huge number in the cast and is refused as well.
        if (static_cast<uint64_t>(offset) != total) {
            close();
            return {ARC_ERROR_DAMAGED, "data out of order"};
        }
        if (size > 0 && !sink(block, size)) {
            close();
            // The code stays 0 because the sink ended the copy, not a fault in the archive; the
            // last member tells the caller so.
            return {0, "", true};
        }
        total += size;
    }
    // The reader stays open here, since the entry was read to its end and the next header can
    // still follow.
    if (total != expected)
        return {ARC_ERROR_DAMAGED, "data ends early"};
    return {};
}

} // namespace archcore
