// Readable GoogleTest output for Qt text types.
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <ostream>

// GoogleTest finds these overloads by argument-dependent lookup, so they stay in the global
// namespace beside the Qt types.
inline void PrintTo(const QString &text, std::ostream *os) {
    *os << '"' << text.toStdString() << '"';
}
inline void PrintTo(const QByteArray &bytes, std::ostream *os) {
    *os << '"' << bytes.toStdString() << '"';
}
inline void PrintTo(const QStringList &list, std::ostream *os) {
    *os << "{\n";
    // One entry per line makes differing elements easy to spot.
    for (const QString &line : list)
        *os << "  \"" << line.toStdString() << "\"\n";
    *os << "}";
}
