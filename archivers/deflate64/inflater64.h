// A streaming Deflate64 decoder (ZIP method 9): Deflate with a 64 KiB
// window, length symbol 285 carrying 16 extra bits (lengths 3 to 65538) and
// the distance symbols 30 and 31 (distances up to 65536).
//
// Feed it the compressed bytes in pieces of any size; it hands the output to
// a sink in chunks of up to a few hundred KB as it goes, and says when the
// stream has ended or is damaged. Memory stays fixed (about 600 KB) whatever
// the stream's size.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>

namespace deflate64 {

class DecodeTable;

enum class Status {
    NeedInput, // every byte fed was taken; more is needed
    End,       // the final block ended; bytes after it were left alone
    Damaged,   // the data is not a valid stream, or is cut short (see error())
    Stopped,   // the sink asked to stop
};

class Inflater64 {
  public:
    // Receives each piece of output in order; false stops the decoder.
    using Sink = std::function<bool(const uint8_t *data, size_t size)>;

    Inflater64();
    ~Inflater64();
    Inflater64(const Inflater64 &) = delete;
    Inflater64 &operator=(const Inflater64 &) = delete;

    // Takes size more bytes and decodes as far as they allow.
    Status feed(const uint8_t *data, size_t size, const Sink &sink);
    // There is no more input: decodes what is left. End, or Damaged when the
    // stream needs bits past the end of its data.
    Status finish(const Sink &sink);

    // Why the stream is damaged (a short English phrase), or "".
    const char *error() const { return error_; }
    // Bytes handed to the sink so far.
    uint64_t totalOut() const { return totalOut_; }
    // After End: the compressed bytes the stream took, up to the byte that
    // holds its last bit.
    uint64_t streamBytes() const { return streamBytes_; }

  private:
    enum class Phase { BlockHeader, Stored, Codes, Done, Failed };
    enum class Step { BlockEnd, NeedInput, OutputFull, Damaged };

    Status run(bool last, const Sink &sink);
    bool readBlockHeader(bool last);
    bool readDynamicTables();
    Step decodeCodes(bool last);
    bool startStored(bool last);
    Status copyStored(bool last, const Sink &sink);
    bool flush(const Sink &sink, bool all);
    Status fail(const char *why);

    // Bit input, LSB first, with a 64-bit buffer. The bits above `count`
    // may already hold the next input bits (the refill loads eight bytes
    // at a time), or zeros past the end of the data.
    void refill();
    uint32_t bits(unsigned n);
    bool overrun() const;          // more bits consumed than the input holds
    size_t availableBytes() const; // unread input bytes, past the bit buffer
    uint64_t consumedBits() const;

    std::unique_ptr<uint8_t[]> in_; // input, followed by zero padding
    size_t inEnd_ = 0;              // valid input bytes in in_
    uint64_t inBase_ = 0;           // stream offset of in_[0]
    const uint8_t *next_;           // next input byte to load into the bit buffer
    uint64_t bitBuffer_ = 0;
    unsigned bitCount_ = 0;

    std::unique_ptr<uint8_t[]> out_; // the window, then the output not yet handed out
    uint8_t *outPos_;                // where the next output byte goes
    uint8_t *flushed_;               // output before this has been handed to the sink

    std::unique_ptr<DecodeTable> litLen_, distance_, codeLength_;
    const uint32_t *litLenEntries_ = nullptr, *distanceEntries_ = nullptr;
    unsigned litLenBits_ = 0, distanceBits_ = 0;

    Phase phase_ = Phase::BlockHeader;
    bool finalBlock_ = false;
    uint32_t storedLeft_ = 0;
    uint64_t totalOut_ = 0;
    uint64_t streamBytes_ = 0;
    const char *error_ = "";
};

} // namespace deflate64
