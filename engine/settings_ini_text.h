// The values of the program's keys in one section of the INI settings file
// as the lines hold them, read in one pass over the file's bytes: for text
// values that a hand edit may write without the INI syntax (a comma, a ";"
// or surrounding spaces are then part of the text, where QSettings would
// read a list, a comment or trimmed text), and so that a section holding
// many keys that are none of the program's costs no more than reading it.
#pragma once

#include <QByteArray>
#include <QHash>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QStringView>
#include <optional>

namespace pelimoor {

class IniSectionText {
  public:
    // Reads the file's "key=value" lines under [section] (the section name as
    // QSettings writes it or spelled plainly) whose key, in any letter case,
    // is one of keys (given in lower case). A missing file, or one that is
    // not a regular file, gives an empty section.
    static IniSectionText read(const QString &path, const QString &section, const QSet<QByteArray> &keys);

    // The key as the section spells it: exactly, or else the first line's
    // key that differs only in letter case; nothing when absent.
    std::optional<QString> spelled(const QString &key) const;
    // The text after the first "=" of the key's line (the last such line
    // wins); nothing when absent.
    std::optional<QString> value(const QString &spelledKey) const;

  private:
    QHash<QString, QString> values_;        // key as spelled -> raw value
    QHash<QString, QStringList> spellings_; // key in lower case -> its spellings, first seen first
};

// Whether a value as it stands in the file is written in QSettings' own
// syntax and must be read through it: quoted, escaped with a backslash, or a
// typed value ("@..."). Everything else is taken as the user wrote it.
bool usesIniSyntax(QStringView raw);

// Whether QSettings reads the value as its trimmed text: no INI syntax, and
// no "," (a list) or ";" (a comment) in it.
bool readsAsTrimmedText(QStringView raw);

} // namespace pelimoor
