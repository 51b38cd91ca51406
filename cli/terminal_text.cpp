/*
 * Goes through the text one UTF-16 unit at a time; a tab, for example, comes out as the four
 * characters \x09.
 */
#include "cli/terminal_text.h"

namespace pelimoor {

QString terminalText(QStringView text) {
    QString out;
    out.reserve(text.size());
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        if (u < 0x20 || (u >= 0x7F && u <= 0x9F))
            out += QStringLiteral("\\x%1").arg(u, 2, 16, QLatin1Char('0'));
        else
            out += c;
    }
    return out;
}

} // namespace pelimoor
