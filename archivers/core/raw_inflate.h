// Streaming inflate of raw deflate data with the CRC32 of the output, shared
// by the families that store deflate (gzip, ZIP method 8, the MSZIP blocks of
// cabinets). Intel's ISA-L decodes it where the build has it
// (PELIMOOR_WITH_ISAL); zlib otherwise.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

namespace archcore {

class RawInflate {
  public:
    enum class Status {
        Progress, // the input was used up or the output filled: call again
        End,      // the final block is complete; the input stops right after it
        Damaged,  // invalid data (error() says what)
        NoMemory,
    };

    // keepCrc false: crc() stays 0, for formats that check their data
    // otherwise.
    explicit RawInflate(bool keepCrc = true);
    ~RawInflate();
    RawInflate(const RawInflate &) = delete;
    RawInflate &operator=(const RawInflate &) = delete;

    // Starts a new stream: totals and CRC32 back to zero.
    void reset();
    // Starts a new stream whose window already holds the size bytes at
    // dictionary (the last 32 KiB of them count), for deflate data cut into
    // streams that refer back into the output of the one before.
    // false when the backend refuses it.
    bool reset(const uint8_t *dictionary, size_t size);

    // Inflates from in (inSize bytes) into out (capacity bytes); in and
    // inSize move past the input taken, produced is the output written. The
    // decoder may take a few bytes past the end of the stream: at End,
    // totalIn() says where the stream ended.
    Status run(const uint8_t *&in, size_t &inSize, uint8_t *out, size_t capacity, size_t &produced);

    uint32_t crc() const { return crc_; }
    uint64_t totalOut() const { return totalOut_; }
    // The stream's compressed length once run() returned End.
    uint64_t totalIn() const { return totalIn_; }
    const char *error() const { return error_; }

    // The backend's name, for the benchmarks' figures ("ISA-L" or "zlib").
    static const char *backend();

  private:
    // The totals, CRC32 and error of a new stream.
    void clearTotals();
    // Moves in past took bytes of input and counts them and gave bytes of output.
    void count(const uint8_t *&in, size_t &inSize, size_t &produced, size_t took, size_t gave);

    struct State;
    std::unique_ptr<State> state_;
    uint32_t crc_ = 0;
    uint64_t totalOut_ = 0;
    uint64_t totalIn_ = 0;
    const char *error_ = "";
    bool ended_ = false;
    bool keepCrc_ = true;
};

} // namespace archcore
