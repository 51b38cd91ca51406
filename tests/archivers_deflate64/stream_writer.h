// Writes Deflate64 streams for the decoder tests: fixed-code and dynamic
// blocks of literals and matches (length symbol 285 with 16 extra bits, all
// 32 distance symbols), stored blocks and raw header bits. Alongside, it
// keeps the output a correct decoder must give.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace d64test {

class StreamWriter {
  public:
    // Raw bits, LSB first.
    void bits(uint32_t value, unsigned count);
    // A fixed-code block header; literals, matches and the end code follow.
    void fixedBlock(bool final);
    // A dynamic block header with these code lengths (257..286 literal/length
    // and 1..32 distance lengths, each sent as a plain code length).
    void dynamicBlock(bool final, const std::vector<uint8_t> &litLen, const std::vector<uint8_t> &distance);
    void literal(uint8_t byte);
    void literals(const std::string &text);
    // Length 3..65538 (above 258 through symbol 285), distance 1..65536.
    void match(uint32_t length, uint32_t distance);
    // Any literal/length symbol by the block's code (286 and 287 are invalid).
    void symbol(unsigned litLen);
    void endOfBlock() { symbol(256); }
    // A whole stored block (aligned to a byte first).
    void storedBlock(bool final, const std::string &data);

    std::vector<uint8_t> finish();
    const std::string &expected() const { return expected_; }

  private:
    struct Code {
        std::vector<uint32_t> codes;
        std::vector<uint8_t> lengths;
    };
    static Code canonical(const std::vector<uint8_t> &lengths);
    void code(uint32_t code, unsigned length);

    Code litLen_, distance_;
    std::vector<uint8_t> out_;
    uint64_t acc_ = 0;
    unsigned count_ = 0;
    std::string expected_;
};

} // namespace d64test
