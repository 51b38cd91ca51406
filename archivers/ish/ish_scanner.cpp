#include "archivers/ish/ish_scanner.h"

#include "archivers/ish/ish_line_codec.h"
#include "archivers/ish/ish_line_reader.h"

#include <memory>
#include <optional>

namespace ish {
namespace {

class HandlerReceiver : public ByteReceiver {
  public:
    explicit HandlerReceiver(FileHandler &handler) : handler_(handler) {}
    bool receive(const uint8_t *data, size_t size) override { return handler_.data(data, size); }

  private:
    FileHandler &handler_;
};

class Scan {
  public:
    Scan(FileHandler &handler, const ScanOptions &options)
        : handler_(handler), receiver_(handler), options_(options) {}

    // False when scanning should stop.
    bool line(const TextLine &line) {
        if (line.size > 0 && (line.text[0] == '!' || line.text[0] == '#'))
            return headerCandidate(line);
        if (decoder_)
            return bodyCandidate(line);
        return true;
    }

    void end() { endFile(); }

  private:
    bool headerCandidate(const TextLine &line) {
        const auto raw = decodeHeaderLine(line.text, line.size);
        if (!raw || (lastHeader_ && *raw == *lastHeader_))
            return true; // not a header, or a further copy of the current one
        const auto header = parseHeader(*raw);
        if (!header)
            return true;
        const bool hadFile = decoder_ != nullptr;
        endFile();
        if (hadFile && options_.oneFile)
            return false;
        lastHeader_ = *raw;
        switch (handler_.begin(*header, line.offset)) {
        case FileHandler::Action::StopScan:
            return false;
        case FileHandler::Action::Skip:
            return true;
        case FileHandler::Action::Decode:
            break;
        }
        variant_ = &variantInfo(header->variant);
        decoder_ = std::make_unique<FileDecoder>(*header, receiver_);
        return true;
    }

    bool bodyCandidate(const TextLine &line) {
        uint8_t raw[kMaxRawLength];
        if (!decodeLine(variant_->variant, line.text, line.size, raw) ||
            !lineCrcMatches(raw, variant_->rawLength) || !FileDecoder::validLineNumber(*variant_, raw[0]))
            return true; // surrounding text or a damaged line
        if (decoder_->feed(raw) == FileDecoder::Progress::Done) {
            endFile();
            lastHeader_.reset(); // the same file may follow again, as a second copy
            return !options_.oneFile;
        }
        return true;
    }

    void endFile() {
        if (!decoder_)
            return;
        decoder_->finish();
        handler_.end(decoder_->status(), decoder_->repairedLines());
        decoder_.reset();
    }

    FileHandler &handler_;
    HandlerReceiver receiver_;
    ScanOptions options_;
    std::optional<HeaderLine> lastHeader_;
    const VariantInfo *variant_ = nullptr;
    std::unique_ptr<FileDecoder> decoder_;
};

} // namespace

bool scanText(TextSource &source, uint64_t startOffset, FileHandler &handler, const ScanOptions &options) {
    LineReader reader(source, startOffset, options.byteLimit);
    Scan scan(handler, options);
    TextLine line{};
    while (reader.next(line))
        if (!scan.line(line))
            break;
    scan.end();
    return !source.failed();
}

} // namespace ish
