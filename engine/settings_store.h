// The settings store: AppSettings between runs, as text values under the
// application "TRIVO", section "Pelimoor Win32" (QSettings, INI format, user
// scope: $XDG_CONFIG_HOME/TRIVO.ini on Linux).
//
// A write the platform refuses (the file or its folder is read-only, the disk
// is full, the file's place is taken by a folder) is reported by a false result;
// nothing is reported as saved that was not. The caller tells the user, naming
// Setting_FilePath(); the in-memory values stay as they are.
#pragma once

#include <QString>
#include <QStringList>

namespace pelimoor {

// Fills every stored field of appSettings() from the store. A key that is
// absent, or whose text does not convert to the key's form (a 16-bit integer;
// for File one of 0..3), gives the key's default. The folder keys default to
// the current directory at this moment. `available` and `version` are untouched.
void Setting_Load();

// Writes all 44 keys of appSettings() in order, changed or not. A file holding
// unreadable lines is written anew, keeping what could be read of this
// section. False when the platform refused the write.
bool Setting_Save();

// Removes the whole application "TRIVO": every key and section, the window
// places included. True also when nothing was stored; false when the store
// could not be removed.
bool Setting_DeleteAll();

// Where the store lives, for a message that names it.
QString Setting_FilePath();

// The 44 keys of AppSettings, in the order in which they are read and written.
QStringList Setting_Keys();

// One key of the section as stored text, or `fallback` when it is absent
// (a value that is no text, such as a hand-written list, is read as its text).
QString Setting_ReadText(const QString &key, const QString &fallback);
// Writes one key as text; false when the platform refused the write. While
// a Setting_WriteBatch lives the key waits (true) and is written with the
// others when the outermost batch ends, or by Setting_Save.
bool Setting_WriteText(const QString &key, const QString &value);

// A scope whose single-key writes reach the file together, once: a form's
// place keys, or everything the shut-down writes. The file is parsed once
// and kept open between calls while nothing else changes it, so that a
// section with many keys that are none of the program's costs one pass.
class Setting_WriteBatch {
  public:
    Setting_WriteBatch();
    ~Setting_WriteBatch(); // writes what waits; a refused write is not reported
    Setting_WriteBatch(const Setting_WriteBatch &) = delete;
    Setting_WriteBatch &operator=(const Setting_WriteBatch &) = delete;
};

} // namespace pelimoor
