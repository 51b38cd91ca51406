// The text forms of stored values: every value of the settings store is text.
#pragma once

#include <QString>
#include <cstdint>
#include <optional>

namespace pelimoor {

// "True" or "False".
QString boolToText(bool value);
// True or False in any letter case, or a decimal number (0 is false, any other
// number true); surrounding blanks are ignored. Nothing for any other text.
std::optional<bool> textToBool(const QString &text);

// Decimal, with a leading minus sign when negative.
QString int16ToText(int16_t value);
// A decimal number, rounded half to even, that fits in 16 bits; nothing otherwise.
std::optional<int16_t> textToInt16(const QString &text);

// Decimal with "." as the point; an integral value carries no point ("100").
QString singleToText(float value);
// A finite decimal number within the range of a single; nothing otherwise.
std::optional<float> textToSingle(const QString &text);

} // namespace pelimoor
