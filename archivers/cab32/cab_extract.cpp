// Cabinet entries come from our own reading of the CFFILE records (names as
// stored, decided once per cabinet); libarchive decodes the data (stored,
// MSZIP, LZX) and checks every CFDATA checksum. Its entries follow the CFFILE
// order, so the two are matched by position.
#include "archivers/cab32/cab_extract.h"

#include <archive.h>
#include <archive_entry.h>
#include <cerrno>
#include <cstring>

#include "archivers/cab32/cab_directory.h"
#include "archivers/core/dos_time.h"
#include "archivers/core/libarchive_bridge.h"
#include "archivers/core/name_decoder.h"
#include "archivers/include/archiver_api.h"

namespace archcore::cab {
namespace {

NameDecoder decoderFor(const Cabinet &cab) {
    std::vector<std::string> raw;
    for (const File &f : cab.files)
        if (!(f.attributes & kAttrNameIsUtf8))
            raw.push_back(f.rawName);
    NameDecoder decoder;
    decoder.decideFrom(raw);
    return decoder;
}

Entry entryFor(const File &f, const NameDecoder &decoder) {
    Entry e;
    e.rawName = f.rawName;
    e.name =
        (f.attributes & kAttrNameIsUtf8) ? decoder.decodeUtf8Flagged(f.rawName) : decoder.decode(f.rawName);
    e.kind = EntryKind::File;
    e.size = f.size;
    e.mtime = Timestamp{dosTimeToUnix(f.dosDateTime), 0};
    e.dosAttributes = f.attributes & 0x3F;
    return e;
}

bool decodable(uint16_t compression) {
    return compression == kCompressNone || compression == kCompressMszip || compression == kCompressLzx;
}

// libarchive's reader over the cabinet, reopened after a fatal error so that
// later entries still come out.
class CabReader {
  public:
    CabReader(const InputFile &file, uint64_t start) : file_(file), start_(start) {}
    ~CabReader() { close(); }

    // Positions the reader at the header of entry index; false with why.
    bool seekTo(size_t index, std::string &why) {
        if (!reader_ || next_ > index)
            if (!open(why))
                return false;
        while (next_ <= index) {
            archive_entry *entry = nullptr;
            const int r = archive_read_next_header(reader_, &entry);
            if (r == ARCHIVE_EOF || r < ARCHIVE_WARN) {
                why = r == ARCHIVE_EOF ? "entry missing" : errorText();
                close();
                return false;
            }
            ++next_;
        }
        return true;
    }

    // Copies the current entry's data; 0, -1 (the writer gave up) or a code.
    int32_t copyData(ExtractSession &session, uint64_t expected, std::string &why) {
        uint64_t total = 0;
        for (;;) {
            const void *block = nullptr;
            size_t size = 0;
            la_int64_t offset = 0;
            const int r = archive_read_data_block(reader_, &block, &size, &offset);
            if (r == ARCHIVE_EOF)
                break;
            if (r != ARCHIVE_OK) {
                why = errorText();
                const int32_t code = codeForLibarchiveError(reader_);
                close();
                return code;
            }
            if (static_cast<uint64_t>(offset) != total) {
                why = "data out of order";
                close();
                return ARC_ERROR_DAMAGED;
            }
            if (size > 0 && !session.writeData(block, size)) {
                close();
                return -1;
            }
            total += size;
        }
        if (total != expected) {
            why = "data ends early";
            return ARC_ERROR_DAMAGED;
        }
        return 0;
    }

  private:
    std::string errorText() const {
        const char *text = reader_ ? archive_error_string(reader_) : nullptr;
        return text ? text : "damaged data";
    }

    bool open(std::string &why) {
        close();
        reader_ = archive_read_new();
        archive_read_support_format_cab(reader_);
        // Names are ours; ISO-8859-1 converts from any bytes, so no name fails.
        archive_read_set_options(reader_, "cab:hdrcharset=ISO-8859-1");
        if (openFileWindow(reader_, file_.fd(), start_, file_.size() - start_, window_) != ARCHIVE_OK) {
            why = errorText();
            close();
            return false;
        }
        next_ = 0;
        return true;
    }

    void close() {
        if (reader_)
            archive_read_free(reader_);
        reader_ = nullptr;
        window_.reset();
    }

    const InputFile &file_;
    uint64_t start_;
    ScopedUtf8Locale locale_;
    archive *reader_ = nullptr;
    std::unique_ptr<FileWindow> window_;
    size_t next_ = 0;
};

} // namespace

void extractCabinet(const std::string &archive, const std::string &destination, const ExtractOptions &options,
                    Outcome &outcome) {
    InputFile file;
    if (const int error = file.open(archive); error != 0) {
        outcome.failed(codeForOpenError(error), archive, std::strerror(error));
        return;
    }
    const std::optional<uint64_t> start = locateCabinet(file);
    Cabinet cab;
    const ReadStatus status = start ? readCabinet(file, *start, cab) : ReadStatus::NotCabinet;
    if (status == ReadStatus::NotCabinet) {
        outcome.failed(ARC_ERROR_NOT_ARCHIVE, archive, "not a cabinet");
        return;
    }
    if (status == ReadStatus::Truncated) {
        outcome.failed(ARC_ERROR_DAMAGED, archive, "the cabinet ends inside its file records");
        return;
    }
    const NameDecoder decoder = decoderFor(cab);

    ExtractSession session(outcome, options);
    if (!session.openDestination(destination))
        return;
    CabReader reader(file, *start);
    for (size_t i = 0; i < cab.files.size() && !session.stopped(); ++i) {
        const File &f = cab.files[i];
        const Entry entry = entryFor(f, decoder);
        if (f.continued()) {
            outcome.failed(ARC_ERROR_VOLUME, entry.name, "continued in another cabinet of the set");
            continue;
        }
        if (!decodable(cab.folders[f.folder].compression)) {
            outcome.failed(ARC_ERROR_UNSUPPORTED, entry.name, "unsupported compression (Quantum or unknown)");
            continue;
        }
        std::string why;
        if (f.size == 0) {
            // No data to decode: an empty file is whole even in a damaged cabinet.
            if (session.beginEntry(entry) == ExtractSession::Begin::WriteData)
                session.endEntry(0);
            continue;
        }
        if (!reader.seekTo(i, why)) {
            outcome.failed(ARC_ERROR_DAMAGED, entry.name, why);
            continue;
        }
        if (session.beginEntry(entry) != ExtractSession::Begin::WriteData)
            continue;
        const int32_t code = reader.copyData(session, f.size, why);
        if (code != -1)
            session.endEntry(code, why);
    }
    session.finish();
}

bool isCabinet(const std::string &path) {
    InputFile file;
    if (file.open(path) != 0)
        return false;
    const std::optional<uint64_t> start = locateCabinet(file);
    Cabinet cab;
    return start && readCabinet(file, *start, cab) == ReadStatus::Ok;
}

} // namespace archcore::cab
