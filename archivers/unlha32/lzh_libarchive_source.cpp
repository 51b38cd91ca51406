// Entry data through libarchive's LZH reader. libarchive reads the archive
// from the offset where our own header walk found it; its entries come in
// the same order as ours. Names are ours: libarchive is told the names are
// ISO-8859-1, which converts from any bytes, so a name never fails an entry.
// Every failure of libarchive's decoding counts as damaged data.
#include <archive.h>
#include <archive_entry.h>

#include "archivers/core/libarchive_bridge.h"
#include "archivers/include/archiver_api.h"
#include "archivers/unlha32/lzh_data_source.h"

namespace archcore::lzh {
namespace {

void configureReader(archive *a) {
    archive_read_support_format_lha(a);
    archive_read_set_options(a, "lha:hdrcharset=ISO-8859-1");
}

class LibarchiveSource final : public DataSource {
  public:
    explicit LibarchiveSource(const InputFile &file) : file_(file), reader_(file, configureReader) {}

    DecodeResult decode(size_t index, const Header &h, const DataSink &sink) override {
        std::string why;
        // A reopened reader starts at the entry's own header.
        if (!reader_.seekTo(index, h.offset, index, why, [&h](archive_entry *entry, std::string &mismatch) {
                if (h.isDirectory() || static_cast<uint64_t>(archive_entry_size(entry)) == h.originalSize)
                    return true;
                mismatch = "header mismatch";
                return false;
            })) {
            // libarchive refused a header that our reading validated: lhasa
            // reads the same methods, so the entry is not lost to a quirk.
            if (!fallback_)
                fallback_ = makeLhasaSource(file_);
            return fallback_->decode(index, h, sink);
        }
        const OrderedEntryReader::Data data = reader_.copyData(h.originalSize, sink);
        if (data.sinkStopped)
            return {ARC_ERROR_INTERNAL, "writing stopped"};
        if (data.code != 0)
            return {ARC_ERROR_DAMAGED, data.why};
        return {};
    }

  private:
    const InputFile &file_;
    OrderedEntryReader reader_;
    std::unique_ptr<DataSource> fallback_;
};

} // namespace

std::unique_ptr<DataSource> makeLibarchiveSource(const InputFile &file) {
    return std::make_unique<LibarchiveSource>(file);
}

} // namespace archcore::lzh
