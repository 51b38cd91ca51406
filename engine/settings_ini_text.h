// The values of one section of the INI settings file as the lines hold them,
// for text values that a hand edit may write without the INI syntax: a
// comma, a ";" or surrounding spaces are then part of the text, where
// QSettings would read a list, a comment or trimmed text.
#pragma once

#include <QHash>
#include <QString>
#include <QStringView>
#include <optional>

namespace pelimoor {

class IniSectionText {
  public:
    // Reads the file's "key=value" lines under [section] (the section name as
    // QSettings writes it or spelled plainly). A missing file, or one that is
    // not a regular file, gives an empty section.
    static IniSectionText read(const QString &path, const QString &section);

    // The text after the first "=" of the key's line (the last such line
    // wins); nothing when absent.
    std::optional<QString> value(const QString &key) const;

  private:
    QHash<QString, QString> values_; // key as spelled -> raw value
};

// Whether a value as it stands in the file is written in QSettings' own
// syntax and must be read through it: quoted, escaped with a backslash, or a
// typed value ("@..."). Everything else is taken as the user wrote it.
bool usesIniSyntax(QStringView raw);

} // namespace pelimoor
