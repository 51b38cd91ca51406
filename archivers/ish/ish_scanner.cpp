#include "archivers/ish/ish_scanner.h"

#include "archivers/ish/ish_line_codec.h"
#include "archivers/ish/ish_line_reader.h"

#include <memory>
#include <optional>

namespace ish {
namespace {

// Three consecutive lines of one variant whose line CRCs match are no chance
// match in surrounding text.
constexpr uint64_t kOrphanRun = 3;

class DiscardReceiver : public ByteReceiver {
  public:
    bool receive(const uint8_t *, size_t) override { return true; }
};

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
        orphanCandidate(line);
        return true;
    }

    void end() {
        endOrphans();
        endFile();
    }

  private:
    bool headerCandidate(const TextLine &line) {
        const auto raw = decodeHeaderLine(line.text, line.size);
        if (!raw || (lastHeader_ && *raw == *lastHeader_))
            return true; // not a header, or a further copy of the current one
        const auto header = parseHeader(*raw);
        if (!header)
            return true;
        endOrphans();
        claimed_ = false;
        const bool hadFile = decoder_ != nullptr && !skipping_;
        endFile();
        if (hadFile && options_.oneFile)
            return false;
        lastHeader_ = *raw;
        switch (handler_.begin(*header, line.offset)) {
        case FileHandler::Action::StopScan:
            return false;
        case FileHandler::Action::Skip:
            // Its lines are still followed, to know where they end.
            variant_ = &variantInfo(header->variant);
            decoder_ = std::make_unique<FileDecoder>(*header, discard_);
            skipping_ = true;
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
            const bool skipped = skipping_;
            // A file that ended early (unrecoverable, refused) leaves lines of its own.
            claimed_ = decoder_->status() != FileStatus::Ok;
            endFile();
            lastHeader_.reset(); // the same file may follow again, as a second copy
            return skipped || !options_.oneFile;
        }
        return true;
    }

    // A line outside every file: counts toward a run of body lines whose
    // header is lost.
    void orphanCandidate(const TextLine &line) {
        if (claimed_)
            return;
        const VariantInfo *match = nullptr;
        uint8_t raw[kMaxRawLength];
        for (const Variant v : {Variant::Jis7, Variant::Jis8, Variant::ShiftJis, Variant::NonKana}) {
            const VariantInfo &info = variantInfo(v);
            if (decodeLine(v, line.text, line.size, raw) && lineCrcMatches(raw, info.rawLength) &&
                FileDecoder::validLineNumber(info, raw[0])) {
                match = &info;
                break;
            }
        }
        if (!match) {
            run_ = 0; // surrounding text; a damaged line inside a found run does not end it
            return;
        }
        if (run_ == 0 || match != runVariant_) {
            run_ = 0;
            runVariant_ = match;
            runStart_ = line.offset;
        }
        ++run_;
        if (orphanLines_ > 0) {
            ++orphanLines_;
        } else if (run_ >= kOrphanRun) {
            orphanLines_ = run_;
            orphanStart_ = runStart_;
        }
    }

    void endOrphans() {
        if (orphanLines_ > 0)
            handler_.orphanLines(orphanStart_, orphanLines_);
        orphanLines_ = 0;
        run_ = 0;
        runVariant_ = nullptr;
    }

    void endFile() {
        if (!decoder_)
            return;
        decoder_->finish();
        if (!skipping_)
            handler_.end(decoder_->status(), decoder_->repairedLines());
        decoder_.reset();
        skipping_ = false;
    }

    FileHandler &handler_;
    HandlerReceiver receiver_;
    DiscardReceiver discard_;
    ScanOptions options_;
    std::optional<HeaderLine> lastHeader_;
    const VariantInfo *variant_ = nullptr;
    std::unique_ptr<FileDecoder> decoder_;
    bool skipping_ = false; // decoder_ follows a file the handler did not want
    bool claimed_ = false;  // the lines up to the next header belong to a file that ended early
    uint64_t run_ = 0;      // consecutive valid body lines outside every file
    const VariantInfo *runVariant_ = nullptr;
    uint64_t runStart_ = 0;
    uint64_t orphanLines_ = 0; // lines of the run found, once it is long enough
    uint64_t orphanStart_ = 0;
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
