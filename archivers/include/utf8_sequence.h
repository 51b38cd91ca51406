// The one test of a UTF-8 sequence that the program and the libraries share:
// names that are not valid UTF-8 are told apart by it on both sides.
#pragma once

#include <cstddef>
#include <cstdint>

namespace archcore {

// Length of the valid UTF-8 sequence at p (1 for ASCII), 0 when the bytes
// there are not one (stray continuation, overlong, surrogate, cut short).
inline size_t utf8SequenceAt(const unsigned char *p, const unsigned char *end) {
    const unsigned char c = *p;
    size_t n;
    uint32_t cp;
    if (c < 0x80)
        return 1;
    if (c >= 0xC2 && c <= 0xDF) {
        n = 1;
        cp = c & 0x1F;
    } else if (c >= 0xE0 && c <= 0xEF) {
        n = 2;
        cp = c & 0x0F;
    } else if (c >= 0xF0 && c <= 0xF4) {
        n = 3;
        cp = c & 0x07;
    } else {
        return 0;
    }
    if (static_cast<size_t>(end - p) <= n)
        return 0;
    for (size_t i = 1; i <= n; ++i) {
        if ((p[i] & 0xC0) != 0x80)
            return 0;
        cp = (cp << 6) | (p[i] & 0x3F);
    }
    if ((n == 2 && cp < 0x800) || (n == 3 && (cp < 0x10000 || cp > 0x10FFFF)) ||
        (cp >= 0xD800 && cp <= 0xDFFF))
        return 0;
    return n + 1;
}

} // namespace archcore
