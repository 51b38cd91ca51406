// The file-system steps of one extraction: the target folder, its removal
// when it stayed empty, and the copy and delete of the post action.
#pragma once

#include <QString>

namespace pelimoor {

// Makes the folder. Returns whether it counts as made by this call: false
// when it (or a file of that name) already exists or access is refused; any
// other failure still counts as made.
bool makeTargetFolder(const QString &path);

// Removes the folder when it is empty; every failure is ignored.
void removeFolderIfEmpty(const QString &path);

// Copies a file; an existing target is never overwritten (the copy fails).
// The copy keeps the source's modification time.
bool copyFileKeepingExisting(const QString &from, const QString &to);

enum class DeleteOutcome { Deleted, AccessDenied, Failed };
DeleteOutcome deleteFile(const QString &path);

} // namespace pelimoor
