/*
 * Holds the line geometry of each encoding and finds it by variant or by header code.
 */
#include "archivers/ish/ish_variant.h"

#include <array>

namespace ish {
namespace {

// Rows must stay in the order of the Variant enum, because variantInfo uses the enum value as
// index.
constexpr std::array<VariantInfo, 4> kVariants{{
    {Variant::Jis7, 13, 16, 63, 78, "jis7"},
    {Variant::Jis8, 8, 8, 69, 79, "jis8"},
    {Variant::ShiftJis, 15, 16, 73, 78, "shift_jis"},
    {Variant::NonKana, 14, 16, 69, 79, "non-kana"},
}};

} // namespace

const VariantInfo &variantInfo(Variant v) {
    return kVariants[static_cast<size_t>(v)];
}

std::optional<Variant> variantFromCode(uint8_t code) {
    for (const VariantInfo &info : kVariants)
        if (info.code == code)
            return info.variant;
    return std::nullopt;
}

} // namespace ish
