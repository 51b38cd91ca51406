/*
 * Turns the raw bytes of an entry name into composed UTF-8 with "/" separators. The charset is
 * settled first, by the constructor, decideFrom or observe; decode then applies read, composedForm
 * and toSeparators in that order. Until a charset is settled, names are read with UTF-8 as the
 * default, so the same bytes may come out differently afterwards.
 */
#include "archivers/core/name_decoder.h"

#include "archivers/core/outcome.h"

#include <unicode/unorm2.h>
#include <unicode/ustring.h>

#include <algorithm>

namespace archcore {
namespace {

// Needs UTF-8 input: there 0x5C never occurs inside a longer character, so replacing byte by byte
// cannot split one.
std::string toSeparators(std::string text, bool backslashSeparates) {
    if (backslashSeparates)
        std::replace(text.begin(), text.end(), '\\', '/');
    return text;
}

// The order counts: read takes the first of these that decodes the whole name.
constexpr NameCharset kCandidates[] = {NameCharset::Utf8, NameCharset::Cp932, NameCharset::EucJp};

} // namespace

std::string composedForm(std::string_view utf8) {
    // Below U+0300 (lead bytes up to 0xCB) nothing composes or decomposes.
    if (std::none_of(utf8.begin(), utf8.end(), [](char c) { return static_cast<unsigned char>(c) >= 0xCC; }))
        return std::string(utf8);
    UErrorCode status = U_ZERO_ERROR;
    const UNormalizer2 *nfc = unorm2_getNFCInstance(&status);
    // The size limit keeps length * 3 + 1 below within int32_t. Every ICU failure in this function
    // returns the input unchanged.
    if (U_FAILURE(status) || utf8.size() > INT32_MAX / 4)
        return std::string(utf8);
    // UTF-8 -> UTF-16 -> NFC -> UTF-8; invalid sequences become U+FFFD, as
    // they would in any other conversion of the name.
    std::u16string text(utf8.size(), u'\0');
    int32_t length = 0;
    // One UTF-16 unit per input byte is enough room: テ has three bytes and needs one unit, a
    // four-byte character needs two.
    u_strFromUTF8WithSub(text.data(), static_cast<int32_t>(text.size()), &length, utf8.data(),
                         static_cast<int32_t>(utf8.size()), 0xFFFD, nullptr, &status);
    if (U_FAILURE(status))
        return std::string(utf8);
    // Composition never lengthens a string by more than a factor of three.
    std::u16string composed(static_cast<size_t>(length) * 3 + 1, u'\0');
    const int32_t composedLength = unorm2_normalize(nfc, text.data(), length, composed.data(),
                                                    static_cast<int32_t>(composed.size()), &status);
    if (U_FAILURE(status))
        return std::string(utf8);
    // A UTF-16 unit takes at most three bytes in UTF-8; a surrogate pair takes four for its two
    // units.
    std::string out(static_cast<size_t>(composedLength) * 3, '\0');
    int32_t outLength = 0;
    u_strToUTF8(out.data(), static_cast<int32_t>(out.size()), &outLength, composed.data(), composedLength,
                &status);
    // Text of three-byte characters fills out exactly; ICU's missing-terminator warning is not a
    // failure.
    if (U_FAILURE(status))
        return std::string(utf8);
    out.resize(static_cast<size_t>(outLength));
    return out;
}

// Replaces any earlier choice, unlike observe, which does nothing once decided_ is set.
void NameDecoder::decideFrom(const RawNames &rawNames, NameOrigin origin) {
    charset_ = chooseNameCharset(rawNames, origin);
    decided_ = true;
}

void NameDecoder::observe(std::string_view rawName, NameOrigin origin) {
    if (decided_ || (isAscii(rawName) && !hasEscape(rawName)))
        return;
    RawNames names;
    names.add(rawName);
    charset_ = chooseNameCharset(names, origin);
    decided_ = true;
}

std::string NameDecoder::read(std::string_view raw) const {
    // Must come before the ASCII test, since ISO-2022-JP is seven-bit and would be returned
    // undecoded.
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
    // The archive's charset starts as best and only a strictly lower count replaces it: at 2
    // against 2 it stays, at 2 against 1 it loses.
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

std::string NameDecoder::decode(std::string_view rawName, bool backslashSeparates) const {
    if (isAscii(rawName) && !hasEscape(rawName))
        return toSeparators(std::string(rawName), backslashSeparates);
    return toSeparators(composedForm(read(rawName)), backslashSeparates);
}

std::string NameDecoder::decodeUtf8Flagged(std::string_view rawName, bool backslashSeparates) const {
    // Valid bytes bypass charset_: C3 A9 stays é even in a CP932 archive.
    if (isValidUtf8(rawName))
        return toSeparators(composedForm(rawName), backslashSeparates);
    return decode(rawName, backslashSeparates);
}

void NameDecoder::report(Outcome &outcome) const {
    // Only charset_ is tested, so a declared charset is reported too.
    if (charset_ != NameCharset::Utf8 && charset_ != NameCharset::Cp932)
        outcome.namesReadAs(charsetName(charset_));
}

} // namespace archcore
