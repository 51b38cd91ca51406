// Builds an ish text whose every line carries a correct line CRC from the
// fuzzer's bytes, so that the block assembly and the repair of lost lines see
// arbitrary line numbers, payloads and orders rather than CRC failures.
//
// Input: variant, size, header flags, then records of one line-number byte and
// D payload bytes. Number 0xF0 repeats the header line, 0xF1 adds a noise line.
#include "archivers/ish/ish_extractor.h"
#include "ish_encoder.h"
#include "size_check_sink.h"

#include "archivers/ish/ish_crc.h"

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

class Input {
  public:
    Input(const uint8_t *data, size_t size) : data_(data), size_(size) {}
    bool empty() const { return pos_ >= size_; }
    uint8_t byte() { return pos_ < size_ ? data_[pos_++] : 0; }
    uint32_t le32() {
        uint32_t v = 0;
        for (int i = 0; i < 4; ++i)
            v |= static_cast<uint32_t>(byte()) << (8 * i);
        return v;
    }

  private:
    const uint8_t *data_;
    size_t size_;
    size_t pos_ = 0;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    Input in(data, size);
    ishtest::EncodeOptions o;
    o.variant = static_cast<ish::Variant>(in.byte() % 4);
    uint32_t fileSize = in.le32();
    if (!(fileSize & 0x80000000u))
        fileSize &= 0x3FFFF;
    const uint8_t mode = in.byte();
    const uint8_t volume = (mode & 1) ? static_cast<uint8_t>(1 + in.byte() % 4) : 0;
    const uint32_t volumeSize = (mode & 1) ? 1 + (in.le32() & 0xFFFF) : 0;
    const std::string lineEnd = (mode & 2) ? "\r\n" : (mode & 4) ? "\r" : "\n";
    const std::vector<uint8_t> header =
        ishtest::headerRaw(o, fileSize, volume, volumeSize, static_cast<uint16_t>(in.le32()), in.le32(),
                           static_cast<uint16_t>(in.le32()));
    const std::string headerLine = ishtest::encodeLine(
        o.variant == ish::Variant::Jis8 ? ish::Variant::Jis8 : ish::Variant::Jis7, header);

    const ish::VariantInfo &info = ish::variantInfo(o.variant);
    std::string text = headerLine + lineEnd;
    int lines = 0;
    while (!in.empty() && lines++ < 4000) {
        const uint8_t number = in.byte();
        if (number == 0xF0) {
            text += headerLine + lineEnd;
            continue;
        }
        if (number == 0xF1) {
            text += "noise between the lines" + lineEnd;
            continue;
        }
        std::vector<uint8_t> raw(static_cast<size_t>(info.rawLength), 0);
        raw[0] = static_cast<uint8_t>(number % 91); // non-kana writes the number as one character
        for (int i = 1; i <= info.payload(); ++i)
            raw[static_cast<size_t>(i)] = in.byte();
        const uint16_t crc = ish::crc16(raw.data(), raw.size() - 2);
        raw[raw.size() - 2] = static_cast<uint8_t>(crc >> 8);
        raw[raw.size() - 1] = static_cast<uint8_t>(crc);
        text += ishtest::encodeLine(o.variant, raw) + lineEnd;
    }
    ish::MemorySource source(reinterpret_cast<const uint8_t *>(text.data()), text.size());
    ishtest::SizeCheckSink sink([](const std::string &) { std::abort(); });
    ish::extractText(source, sink);
    return 0;
}
