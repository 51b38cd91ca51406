// The file-system steps of one extraction: the target folder, its removal
// when it stayed empty, and the copy and delete of the post action.
#pragma once

#include <QString>

#include <cstdint>
#include <optional>

namespace pelimoor {

// Makes the folder. Returns whether it counts as made by this call: false
// when it (or a file of that name) already exists or access is refused; any
// other failure still counts as made.
bool makeTargetFolder(const QString &path);

// Removes the folder when it is empty; every failure is ignored.
void removeFolderIfEmpty(const QString &path);

// Which file a path names: the post action touches an archive only while
// it is still the file that was extracted (not one renamed over it since).
struct FileIdentity {
    uint64_t device = 0, inode = 0, size = 0;
    int64_t mtimeSeconds = 0, mtimeNanoseconds = 0;
    bool operator==(const FileIdentity &) const = default;
};
std::optional<FileIdentity> fileIdentity(const QString &path);

enum class CopyOutcome {
    Copied,       // the copy is complete, verified and named
    TargetExists, // the name is taken (never overwritten): nothing was copied
    Failed        // reading, writing or naming failed: nothing was left behind
};
// Copies a file under a name of its own only once all of it is written, its
// size checked and its data flushed; a failed copy leaves nothing. The copy
// keeps the source's modification time. With expected, a source that is no
// longer that file fails.
CopyOutcome copyFileKeepingExisting(const QString &from, const QString &to,
                                    const std::optional<FileIdentity> &expected = std::nullopt);

enum class DeleteOutcome { Deleted, AccessDenied, Replaced, Failed };
// Deletes a file; with expected, only while the path still names that file
// (otherwise Replaced, and nothing is deleted).
DeleteOutcome deleteFile(const QString &path, const std::optional<FileIdentity> &expected = std::nullopt);

} // namespace pelimoor
