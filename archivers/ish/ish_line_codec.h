// Turns one encoded text line back into its raw bytes.
#pragma once

#include "archivers/ish/ish_variant.h"

#include <cstddef>
#include <cstdint>

namespace ish {

// Decodes the first textLength characters of `text` as a line of `variant` into
// rawLength bytes at `raw`. False when the text is too short or a character is
// outside the table its position requires. The line CRC is not checked here.
bool decodeLine(Variant variant, const uint8_t *text, size_t size, uint8_t *raw);

// True when the CRC stored in the last two bytes of a raw line matches the rest.
bool lineCrcMatches(const uint8_t *raw, int rawLength);

} // namespace ish
