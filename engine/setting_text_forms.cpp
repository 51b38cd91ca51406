// Conversions between stored texts and values. Numbers always use "." as the
// point, whatever the user's locale, so that a store reads the same everywhere.
#include "engine/setting_text_forms.h"

#include <charconv>
#include <cmath>
#include <limits>

namespace pelimoor {

namespace {

std::optional<double> textToNumber(const QString &text) {
    bool ok = false;
    const double value = text.trimmed().toDouble(&ok);
    if (!ok || !std::isfinite(value))
        return std::nullopt;
    return value;
}

} // namespace

QString boolToText(bool value) {
    return value ? QStringLiteral("True") : QStringLiteral("False");
}

std::optional<bool> textToBool(const QString &text) {
    const QString word = text.trimmed();
    if (word.compare(u"true", Qt::CaseInsensitive) == 0)
        return true;
    if (word.compare(u"false", Qt::CaseInsensitive) == 0)
        return false;
    // Numbers come last, after both words have failed: "2.5" gives true, "0.0" false, and an empty
    // text nothing.
    if (const std::optional<double> number = textToNumber(word))
        return *number != 0;
    return std::nullopt;
}

QString int16ToText(int16_t value) {
    return QString::number(value);
}

std::optional<int16_t> textToInt16(const QString &text) {
    const std::optional<double> number = textToNumber(text);
    if (!number)
        return std::nullopt;
    const double rounded = std::nearbyint(*number); // the default rounding: half to even
    // The range is tested after rounding, so 32767.4 becomes 32767 and passes, while 32767.5 goes
    // to the even 32768 and is refused. Testing before the cast matters, since casting a double
    // out of range is undefined.
    if (rounded < std::numeric_limits<int16_t>::min() || rounded > std::numeric_limits<int16_t>::max())
        return std::nullopt;
    return static_cast<int16_t>(rounded);
}

QString singleToText(float value) {
    if (!std::isfinite(value))
        return QStringLiteral("0");
    // The bound keeps the cast well inside qint64. A negative zero also passes here and comes out
    // as "0".
    if (value == std::trunc(value) && std::fabs(value) < 1e15f)
        return QString::number(static_cast<qint64>(value));
    char buffer[64];
    // Without a precision, to_chars gives the shortest digits that read back as the same float:
    // 0.1f gives "0.1", not the longer digits of its double. The longest fixed form of a float
    // fits in 64 characters. No terminator is written, so the length comes from result.ptr.
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed);
    return QString::fromLatin1(buffer, result.ptr - buffer);
}

std::optional<float> textToSingle(const QString &text) {
    const std::optional<double> number = textToNumber(text);
    if (!number || std::fabs(*number) > std::numeric_limits<float>::max())
        return std::nullopt;
    return static_cast<float>(*number);
}

} // namespace pelimoor
