// Helpers for readers built on libarchive: entries in our model, the data
// copy into the session, the per-thread UTF-8 locale, a view of a file from
// an offset (self-extracting archives), and the whole extraction loop.
#pragma once

#include "archivers/core/entry.h"
#include "archivers/core/extract_session.h"
#include "archivers/core/input_file.h"

#include <archive.h>
#include <archive_entry.h>

#include <cstdint>
#include <functional>
#include <locale.h>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace archcore {

// Switches the calling thread (only) to a UTF-8 locale while it lives, so that
// libarchive hands back names it converts as UTF-8. Never calls setlocale().
class ScopedUtf8Locale {
  public:
    ScopedUtf8Locale();
    ~ScopedUtf8Locale();
    ScopedUtf8Locale(const ScopedUtf8Locale &) = delete;
    ScopedUtf8Locale &operator=(const ScopedUtf8Locale &) = delete;

  private:
    locale_t previous_ = nullptr;
    bool active_ = false;
};

// A libarchive read handle, freed with archive_read_free.
struct ArchiveReadFree {
    void operator()(archive *a) const { archive_read_free(a); }
};
using ArchivePtr = std::unique_ptr<archive, ArchiveReadFree>;

// Kind, size, time and mode of a libarchive entry; rawName and linkTarget hold
// the stored bytes (archive_entry_pathname / symlink / hardlink), name is left
// empty for the reader to decode.
Entry entryFromLibarchive(archive_entry *entry);

// A libarchive result and message as our code: ARC_ERROR_ENCRYPTED for a
// passphrase, ARC_ERROR_UNSUPPORTED for an unsupported method, else DAMAGED.
int32_t codeForLibarchiveError(archive *a);

// Copies the data of the current entry into the session's open file, holes
// included; 0 when all of it arrived, else the code (why: libarchive's text).
// With entry (its header), data shorter or longer than the size the header
// states fails as damaged.
// With crc, the data must have that CRC32 (for formats whose checksum
// libarchive reads but does not check).
int32_t copyEntryData(archive *a, ExtractSession &session, std::string *why, archive_entry *entry = nullptr,
                      std::optional<uint32_t> crc = std::nullopt);

// Opens the archive over [offset, offset + length) of fd (seekable).
// Returns libarchive's result of archive_read_open1.
// holder keeps the window's state; it must outlive the archive handle.
// reads: the bytes asked of the file at a time (0: 256 KB); a reader that
// only walks headers reads less after each seek with a smaller size.
struct FileWindow {
    int fd = -1;
    uint64_t offset = 0, length = 0, position = 0;
    size_t reads = 0;
    std::unique_ptr<char[]> buffer;
};
int openFileWindow(archive *a, int fd, uint64_t offset, uint64_t length, std::unique_ptr<FileWindow> &holder,
                   size_t reads = 0);

// libarchive's reader over one archive of a file for readers that know the
// entries from their own header walk and ask for them by position, in
// increasing order. It opens afresh to go back and after a failure, so that
// later entries still come out. The calling thread is in a UTF-8 locale while
// it lives.
class OrderedEntryReader {
  public:
    // configure sets the formats and options of every fresh handle.
    OrderedEntryReader(const InputFile &file, std::function<void(archive *)> configure);
    ~OrderedEntryReader();
    OrderedEntryReader(const OrderedEntryReader &) = delete;
    OrderedEntryReader &operator=(const OrderedEntryReader &) = delete;

    // Checks the header libarchive found for the entry asked for.
    using HeaderCheck = std::function<bool(archive_entry *entry, std::string &why)>;

    // Brings the reader to the header of entry index. When it is closed or
    // already past index, it opens afresh at file offset from, where entry
    // fromIndex starts. false with why ("entry missing", libarchive's text or
    // the check's), the reader closed.
    bool seekTo(size_t index, uint64_t from, size_t fromIndex, std::string &why,
                const HeaderCheck &check = {});

    struct Data {
        int32_t code = 0;         // 0: exactly the expected bytes, in order
        std::string why;          // what went wrong otherwise
        bool sinkStopped = false; // the sink returned false
    };
    // Hands the current entry's data to sink. A libarchive error gives its
    // code (codeForLibarchiveError), data out of order or short ones
    // ARC_ERROR_DAMAGED; the reader is closed after an error or a stop.
    Data copyData(uint64_t expected, const std::function<bool(const void *data, size_t size)> &sink);

  private:
    std::string errorText() const;
    bool open(uint64_t from, size_t fromIndex, std::string &why);
    void close();

    const InputFile &file_;
    std::function<void(archive *)> configure_;
    ScopedUtf8Locale locale_;
    archive *reader_ = nullptr;
    std::unique_ptr<FileWindow> window_;
    size_t next_ = 0; // index of the entry whose header libarchive reads next
};

// What a libarchive reader was handed of the call's passphrases; it must
// outlive the reader.
struct PassphraseFeed {
    size_t handed = 0;
};
// Lets libarchive decrypt a's encrypted entries with the call's passphrases
// (passphrase.h), asking the caller when the known ones are used up.
void offerPassphrases(archive *a, PassphraseFeed &feed);

// The loop over every entry: encrypted entries refused with their code
// (unless decrypts: the reader offered passphrases, and data that does not
// check out is then a wrong passphrase), names
// decoded by decodeNames (fills name and linkTarget from the raw bytes), data
// copied, each entry ended with its status; stops when the session stops.
// A header that cannot be read ends the loop with ARC_ERROR_DAMAGED; one that
// libarchive passes over to the next ("retry") is reported as damage and the
// loop goes on. A folder entry whose data libarchive leaves in the stream (a
// file entry named "./", "/" or "sub/./" in a tar archive) is refused as
// damaged, and the rest is extracted. Returns
// true when the archive was read to its end without a header failure.
// select, when given, picks the entries this call handles by their index in
// the archive (the others' data is skipped); parallel workers split an
// archive this way.
// crcOf, when given, names the CRC32 an entry's data must have (nothing: no
// check beyond libarchive's own).
bool extractEntries(archive *a, ExtractSession &session, const std::function<void(Entry &)> &decodeNames,
                    const std::function<bool(const Entry &, size_t index)> &select = {},
                    bool decrypts = false,
                    const std::function<std::optional<uint32_t>(size_t index)> &crcOf = {});

} // namespace archcore
