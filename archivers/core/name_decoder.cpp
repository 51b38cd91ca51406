#include "archivers/core/name_decoder.h"

#include "archivers/core/outcome.h"

#include <QString>

#include <algorithm>

namespace archcore {
namespace {

std::string toSeparators(std::string text) {
    std::replace(text.begin(), text.end(), '\\', '/');
    return text;
}

constexpr NameCharset kCandidates[] = {NameCharset::Utf8, NameCharset::Cp932, NameCharset::EucJp};

} // namespace

std::string composedForm(std::string_view utf8) {
    // Below U+0300 (lead bytes up to 0xCB) nothing composes or decomposes.
    if (std::none_of(utf8.begin(), utf8.end(), [](char c) { return static_cast<unsigned char>(c) >= 0xCC; }))
        return std::string(utf8);
    const QString text = QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size()));
    const QByteArray composed = text.normalized(QString::NormalizationForm_C).toUtf8();
    return std::string(composed.constData(), static_cast<size_t>(composed.size()));
}

void NameDecoder::decideFrom(const std::vector<std::string> &rawNames, NameOrigin origin) {
    charset_ = chooseNameCharset(rawNames, origin);
    decided_ = true;
}

void NameDecoder::observe(std::string_view rawName, NameOrigin origin) {
    if (decided_ || (isAscii(rawName) && !hasEscape(rawName)))
        return;
    charset_ = chooseNameCharset({std::string(rawName)}, origin);
    decided_ = true;
}

std::string NameDecoder::read(std::string_view raw) const {
    if (hasEscape(raw))
        if (std::optional<std::string> text = decodeStrict(raw, NameCharset::Iso2022Jp))
            return *text;
    if (isAscii(raw))
        return std::string(raw);
    if (!declared_ && isStrongUtf8(raw))
        return std::string(raw);
    if (std::optional<std::string> text = decodeStrict(raw, charset_))
        return *text;
    for (NameCharset candidate : kCandidates)
        if (candidate != charset_)
            if (std::optional<std::string> text = decodeStrict(raw, candidate))
                return *text;
    EscapedName best = decodeEscaped(raw, charset_);
    for (NameCharset candidate : kCandidates) {
        if (candidate == charset_)
            continue;
        EscapedName other = decodeEscaped(raw, candidate);
        if (other.undecodable < best.undecodable)
            best = std::move(other);
    }
    return std::move(best.text);
}

std::string NameDecoder::decode(std::string_view rawName) const {
    if (isAscii(rawName) && !hasEscape(rawName))
        return toSeparators(std::string(rawName));
    return toSeparators(composedForm(read(rawName)));
}

std::string NameDecoder::decodeUtf8Flagged(std::string_view rawName) const {
    if (isValidUtf8(rawName))
        return toSeparators(composedForm(rawName));
    return decode(rawName);
}

void NameDecoder::report(Outcome &outcome) const {
    if (charset_ != NameCharset::Utf8 && charset_ != NameCharset::Cp932)
        outcome.namesReadAs(charsetName(charset_));
}

} // namespace archcore
