// Entry data through libarchive's LZH reader. libarchive reads the archive
// from the offset where our own header walk found it; its entries come in
// the same order as ours. Names are ours: libarchive is told the names are
// ISO-8859-1, which converts from any bytes, so a name never fails an entry.
#include <archive.h>
#include <archive_entry.h>

#include "archivers/core/libarchive_bridge.h"
#include "archivers/include/archiver_api.h"
#include "archivers/unlha32/lzh_data_source.h"

namespace archcore::lzh {
namespace {

class LibarchiveSource final : public DataSource {
  public:
    LibarchiveSource(const InputFile &file, const Directory &dir) : file_(file), dir_(dir) {}
    ~LibarchiveSource() override { close(); }

    DecodeResult decode(size_t index, const DataSink &sink) override {
        const Header &h = dir_.entries[index];
        if (!seekTo(index)) {
            // libarchive refused a header that our reading validated: lhasa
            // reads the same methods, so the entry is not lost to a quirk.
            if (!fallback_)
                fallback_ = makeLhasaSource(file_, dir_);
            return fallback_->decode(index, sink);
        }
        uint64_t total = 0;
        while (true) {
            const void *block = nullptr;
            size_t size = 0;
            la_int64_t offset = 0;
            const int r = archive_read_data_block(reader_, &block, &size, &offset);
            if (r == ARCHIVE_EOF)
                break;
            if (r != ARCHIVE_OK) {
                std::string why = errorText();
                // The reader may be anywhere now: open afresh for the next entry.
                close();
                return {ARC_ERROR_DAMAGED, why};
            }
            if (static_cast<uint64_t>(offset) != total) {
                close();
                return {ARC_ERROR_DAMAGED, "data out of order"};
            }
            total += size;
            if (size != 0 && !sink(block, size)) {
                close();
                return {ARC_ERROR_INTERNAL, "writing stopped"};
            }
        }
        if (total != h.originalSize)
            return {ARC_ERROR_DAMAGED, "data ends early"};
        return {};
    }

  private:
    std::string errorText() const {
        const char *text = reader_ ? archive_error_string(reader_) : nullptr;
        return text ? text : "damaged data";
    }

    void close() {
        if (reader_)
            archive_read_free(reader_);
        reader_ = nullptr;
        window_.reset();
    }

    bool open(size_t index) {
        close();
        reader_ = archive_read_new();
        archive_read_support_format_lha(reader_);
        archive_read_set_options(reader_, "lha:hdrcharset=ISO-8859-1");
        if (openFileWindow(reader_, file_.fd(), dir_.entries[index].offset,
                           file_.size() - dir_.entries[index].offset, window_) != ARCHIVE_OK) {
            why_ = errorText();
            close();
            return false;
        }
        next_ = index;
        return true;
    }

    // Brings the reader to the header of entry index.
    bool seekTo(size_t index) {
        if (!reader_ || next_ > index)
            if (!open(index))
                return false;
        while (next_ <= index) {
            archive_entry *entry = nullptr;
            const int r = archive_read_next_header(reader_, &entry);
            if (r < ARCHIVE_WARN || r == ARCHIVE_EOF) {
                why_ = r == ARCHIVE_EOF ? std::string("entry missing") : errorText();
                close();
                return false;
            }
            ++next_;
            if (next_ <= index)
                continue;
            const Header &h = dir_.entries[index];
            if (!h.isDirectory() && static_cast<uint64_t>(archive_entry_size(entry)) != h.originalSize) {
                why_ = "header mismatch";
                close();
                return false;
            }
        }
        return true;
    }

    const InputFile &file_;
    const Directory &dir_;
    ScopedUtf8Locale locale_;
    std::unique_ptr<DataSource> fallback_;
    std::unique_ptr<FileWindow> window_;
    archive *reader_ = nullptr;
    size_t next_ = 0; // index of the entry whose header libarchive reads next
    std::string why_;
};

} // namespace

std::unique_ptr<DataSource> makeLibarchiveSource(const InputFile &file, const Directory &dir) {
    return std::make_unique<LibarchiveSource>(file, dir);
}

} // namespace archcore::lzh
