// Canonical Huffman decoding tables for Deflate64, read LSB first: a root
// table indexed by the next rootBits bits of the stream, and second-level
// tables for longer codes. Each entry already carries what the symbol means
// (a literal, the end of the block, or a length or distance base with its
// count of extra bits), so the symbol loop needs one lookup per code.
#pragma once

#include <cstdint>
#include <vector>

namespace deflate64 {

// Entry layout: bits 0-4 the bits to drop (the whole code length, root and
// second level), bits 5-9 the count of extra bits (for a subtable pointer:
// its index width), flags in bits 10-13, the value in bits 16-31 (literal
// byte, length or distance base, or the subtable's offset).
namespace entry {
constexpr uint32_t kLiteral = 1u << 10;
constexpr uint32_t kEndOfBlock = 1u << 11;
constexpr uint32_t kSubtable = 1u << 12;
constexpr uint32_t kInvalid = 1u << 13;

inline unsigned codeLength(uint32_t e) {
    return e & 31;
}
inline unsigned extraBits(uint32_t e) {
    return (e >> 5) & 31;
}
inline uint32_t value(uint32_t e) {
    return e >> 16;
}
} // namespace entry

constexpr unsigned kMaxCodeLength = 15;
constexpr unsigned kLitLenSymbols = 288;  // 286 and 287 take part in the code but are invalid
constexpr unsigned kDistanceSymbols = 32; // Deflate64 uses all 32, 30 and 31 included
constexpr unsigned kCodeLengthSymbols = 19;

enum class Alphabet { LitLen, Distance, CodeLength };

class DecodeTable {
  public:
    DecodeTable(Alphabet alphabet, unsigned rootBits);

    // Builds from code lengths (0 = unused). False when the lengths do not
    // form a prefix code: over-subscribed, or incomplete (except a lone code
    // of one bit for literal/length and distance codes). A distance code
    // with no symbols at all is valid; every entry is then invalid.
    bool build(const uint8_t *lengths, unsigned count);

    const uint32_t *entries() const { return entries_.data(); }
    unsigned rootBits() const { return rootBits_; }

  private:
    Alphabet alphabet_;
    unsigned rootBits_;
    std::vector<uint32_t> entries_;
};

} // namespace deflate64
