// One reading of a folder's entries for the folder and file lists: the names
// of its subfolders and of its files, hidden entries left out, in no order.
// Links count as what they point to; broken links are left out.
//
// The folder and file lists of both panes often show one folder at the same
// moment (at start-up, after a folder copy button): a reading younger than
// half a second of an unchanged folder is handed out again. A refresh asks
// for a fresh reading.
#pragma once

#include <QString>
#include <QStringList>

namespace pelimoor {

struct FolderListing {
    QStringList folders;
    QStringList files;
};

enum class Reading { MayReuse, Fresh };

// A name as the file system holds it and as the lists show it.
struct ShownName {
    QString name;  // lossless: the entry's path is built from it
    QString shown; // decoded, control characters escaped
};
// The names with their shown forms, in the order of the shown forms
// (letter case aside).
QList<ShownName> shownInOrder(const QStringList &names);

// True when the path names a folder whose entries can be listed and opened.
bool isListableFolder(const QString &folder);

// Names come in the lossless form of engine/names/file_names.h.
FolderListing readFolder(const QString &folder, Reading reading = Reading::MayReuse);

} // namespace pelimoor
