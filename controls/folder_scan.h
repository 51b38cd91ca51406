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

FolderListing readFolder(const QString &folder, Reading reading = Reading::MayReuse);

} // namespace pelimoor
