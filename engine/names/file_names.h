// File names as the program holds them, hands them to the system and shows them.
//
// On POSIX a file name is bytes, and old media and Windows tools leave names
// in CP932 bytes that are not UTF-8. The program holds every path as a
// QString in one lossless form: valid UTF-8 decoded, and each byte that is
// not part of valid UTF-8 as the lone surrogate U+DC00 + the byte (U+DC80 to
// U+DCFF; valid UTF-8 never yields a surrogate, so the form is unambiguous).
// Every file-system call and every command line handed to a library goes
// through Path_Encode, every name read from the system or from argv through
// Path_Decode; Qt's own file classes would turn such bytes into U+FFFD.
//
// A name that is not UTF-8 is shown, and names a folder the program makes,
// decoded: CP932, else EUC-JP, else the UTF-8 it holds with every other byte
// as %XX (a literal "%" then as %25, so the escape reads back).
#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringList>

namespace pelimoor {

// The bytes of a path for a system call or a library's command line.
QByteArray Path_Encode(const QString &path);
// A name or path as the system or argv gave it.
QString Path_Decode(QByteArrayView bytes);
// True when the path holds bytes that are not UTF-8.
bool Path_HasRawBytes(const QString &path);
// argv[1] to argv[argc - 1], each decoded losslessly.
QStringList Path_Arguments(int argc, char **argv);
// The process's current folder, decoded losslessly (empty when unknown).
QString Path_CurrentFolder();
// True when the path names a folder (links followed).
bool Path_IsFolder(const QString &path);
// True when the path names a regular file (links followed).
bool Path_IsFile(const QString &path);

// The path with every component that holds raw bytes decoded (CP932, EUC-JP,
// else escaped): UTF-8 text, the separators kept. Names the folders made for
// an archive.
QString Path_Decoded(const QString &path);
// The path as the panes, the queue and the log show it: decoded, and every
// control or line-separator character as %XX of its UTF-8 bytes, so that no
// name can break a line. A path without raw bytes, control characters or
// line separators is shown as it is.
QString Path_Shown(const QString &path);

} // namespace pelimoor
