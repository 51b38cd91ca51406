// Entry data through lhasa's decoders, driven by our own headers: each entry
// is decoded from its data offset, its length and CRC-16 checked here.
#include <lhasa.h>

#include <algorithm>
#include <vector>

#include "archivers/include/archiver_api.h"
#include "archivers/unlha32/lzh_crc16.h"
#include "archivers/unlha32/lzh_data_source.h"

namespace archcore::lzh {
namespace {

// A cursor over one entry's compressed bytes, from pos up to end. lhasa holds its address as user
// data, so it must outlive the decoder.
struct CompressedInput {
    const InputFile *file;
    uint64_t pos;
    uint64_t end;
    bool shortRead = false;
};

// Called by lhasa for input. With 100 bytes left and 4096 asked for it reads 100, and the next
// call returns 0, which means the end.
size_t readCompressed(void *buf, size_t len, void *user) {
    auto *in = static_cast<CompressedInput *>(user);
    const uint64_t left = in->end - in->pos;
    const size_t want = static_cast<size_t>(std::min<uint64_t>(left, len));
    const size_t got = in->file->readAt(in->pos, buf, want);
    if (got < want)
        in->shortRead = true;
    in->pos += got;
    return got;
}

class LhasaSource final : public DataSource {
  public:
    explicit LhasaSource(const InputFile &file) : file_(file), buffer_(256 * 1024) {}

    DecodeResult decode(size_t, const Header &h, const DataSink &sink) override {
        LHADecoderType *type = lha_decoder_for_name(const_cast<char *>(h.method.c_str()));
        if (!type)
            return {ARC_ERROR_UNSUPPORTED, "unsupported method " + h.method};
        CompressedInput in{&file_, h.dataOffset(), std::min(h.endOffset(), file_.size())};
        LHADecoder *decoder = lha_decoder_new(type, readCompressed, &in, static_cast<size_t>(h.originalSize));
        if (!decoder)
            return {ARC_ERROR_INTERNAL, "decoder could not be made"};
        uint64_t total = 0;
        uint16_t crc = 0;
        bool stopped = false;
        while (total < h.originalSize) {
            const size_t n = lha_decoder_read(decoder, buffer_.data(), buffer_.size());
            if (n == 0)
                break;
            crc = crc16Update(crc, buffer_.data(), n);
            total += n;
            if (!sink(buffer_.data(), n)) {
                stopped = true;
                break;
            }
        }
        lha_decoder_free(decoder);
        if (stopped)
            return {ARC_ERROR_INTERNAL, "writing stopped"};
        if (total != h.originalSize)
            return {ARC_ERROR_DAMAGED,
                    h.endOffset() > file_.size() || in.shortRead ? "truncated data" : "data ends early"};
        if (h.hasCrc && crc != h.crc)
            return {ARC_ERROR_DAMAGED, "CRC error"};
        return {};
    }

  private:
    const InputFile &file_;
    std::vector<uint8_t> buffer_;
};

} // namespace

bool lhasaDecodes(const std::string &method) {
    return lha_decoder_for_name(const_cast<char *>(method.c_str())) != nullptr;
}

std::unique_ptr<DataSource> makeLhasaSource(const InputFile &file) {
    return std::make_unique<LhasaSource>(file);
}

} // namespace archcore::lzh
