// The four ish line encodings and the line geometry each one implies.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace ish {

enum class Variant : uint8_t { Jis7, Jis8, ShiftJis, NonKana };

struct VariantInfo {
    Variant variant;
    uint8_t code;                                      // header byte 11
    uint8_t unitBits;                                  // header byte 10
    int rawLength;                                     // N: raw bytes per line
    int textLength;                                    // characters per encoded line
    std::string_view name;                             // the word of the title line
    int payload() const { return rawLength - 3; }      // D
    int verticalLine() const { return rawLength - 2; } // L, also the size of the check matrix
    int diagonalLine() const { return rawLength; }     // N
};

const VariantInfo &variantInfo(Variant v);
std::optional<Variant> variantFromCode(uint8_t code);

// The longest raw line and encoded line of any variant.
constexpr int kMaxRawLength = 73;
constexpr int kMaxTextLength = 79;

} // namespace ish
