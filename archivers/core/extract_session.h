// The one place that writes extracted entries to disk.
//
// Guarantees, for every reader:
// - Nothing is written outside the destination folder. A name with a ".."
//   component is refused; a leading "/", "\" or drive prefix ("C:") is
//   stripped. Every folder on the way is opened with O_NOFOLLOW from the
//   destination down, so nothing is ever written through a symbolic link.
// - A symbolic link is kept only when its target stays inside: the target is
//   relative, its leading ".." components do not climb above the destination,
//   and no ".." follows a normal component (which could climb out through
//   another link). A hard link must name an entry extracted earlier in the
//   same call. Devices, FIFOs and sockets are never made. Set-uid, set-gid and
//   sticky bits are dropped. Each of these refusals counts as skipped. An
//   entry without a usable name (empty, or only separators) other than the
//   destination folder itself fails with ARC_ERROR_DAMAGED.
// - A file is written under a temporary name in its own folder and renamed to
//   its name only when the reader says it is complete and verified; a failed
//   entry leaves nothing behind. With deferred commit (streams whose checksum
//   is known only at their end) the renames wait for commitPending().
// - An existing file is never replaced unless ExtractOptions::overwrite is
//   set: the same content counts as skipped, a different content (or a folder
//   in the way) is kept and the call fails with ARC_ERROR_FILE_EXISTS after
//   the other entries.
// - Timestamps of files, links and folders are restored; permission bits are
//   restored on files (subject to the umask); read-only DOS files lose their
//   write bits.
// - ENOSPC/EDQUOT gives ARC_ERROR_DISK_FULL, EACCES/EROFS/EPERM on creating
//   gives ARC_ERROR_CANNOT_WRITE; both stop the extraction (stopped()).
#pragma once

#include "archivers/core/entry.h"
#include "archivers/core/entry_path.h"
#include "archivers/core/outcome.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace archcore {

struct ExtractOptions {
    bool overwrite = false;   // replace existing files and links
    bool junkPaths = false;   // write every file directly into the destination
    bool deferCommit = false; // keep finished files under temporary names until commitPending()
    // The reader knows that every path comes once and no hard link follows:
    // the names of the files written need not be remembered (memory per entry).
    bool namesOnce = false;
};

class ExtractSession {
  public:
    explicit ExtractSession(Outcome &outcome, ExtractOptions options = {});
    ~ExtractSession(); // discards an unfinished entry and pending files
    ExtractSession(const ExtractSession &) = delete;
    ExtractSession &operator=(const ExtractSession &) = delete;

    // Opens the destination folder, creating it (and missing parents) when
    // needed. False when it cannot be used; the outcome holds why.
    bool openDestination(const std::string &folder);

    enum class Begin {
        WriteData, // a file was opened: call writeData() and then endEntry()
        SkipData   // done with this entry (made, refused or failed): skip its data
    };
    Begin beginEntry(const Entry &entry);

    // Appends data to the open file. False: the entry was given up (the
    // failure is recorded); skip the rest of its data, endEntry() is optional.
    bool writeData(const void *data, size_t size);
    // A hole of count zero bytes (sparse entries).
    bool writeZeros(uint64_t count);
    // Ends the open file. status 0: complete and verified, the file gets its
    // name (now, or at commitPending() with deferred commit). Otherwise the
    // entry's code (ARC_ERROR_DAMAGED, ...) and why: the file is removed.
    void endEntry(int32_t status = 0, std::string_view why = {});

    // Deferred commit: give every finished file its name, or remove them all
    // (recording the failure once) when the stream turned out damaged.
    void commitPending();
    void discardPending(int32_t code, std::string_view why);
    // The stream was verified before its end (checked apart): commit what
    // waits and give later files their names at once.
    void endDeferral();
    // Finished files waiting for commitPending().
    size_t pendingCount() const;

    // Restores folder timestamps and releases handles; pending files that were
    // never committed are removed. Call once after the last entry.
    void finish();
    // After finish(), on the session of a whole call (not a worker's): when
    // the call failed and what it extracted is folders only (an archive whose
    // every file is encrypted or damaged), removes the folders it made,
    // deepest first and the destination itself when the call made it, and
    // takes those that were entries out of the count. Folders that were
    // there before, or that hold anything, stay.
    void removeFoldersOfAFailedCall();

    // A full disk or an unwritable destination: stop reading entries.
    bool stopped() const { return outcome_.fatal(); }
    Outcome &outcome() { return outcome_; }
    const ExtractOptions &options() const { return options_; }

  private:
    struct Impl;
    // Where an entry goes below the destination: its path, split, the
    // display name, and the open folder that holds it (-1 for hard links,
    // whose folder is made only once their target is known).
    struct Place;
    std::optional<std::string> entryPath(const Entry &entry, const std::string &display);
    Begin beginHardLink(const Entry &entry, const Place &place);
    Begin beginFolder(const Entry &entry, const Place &place);
    Begin beginSymlink(const Entry &entry, const Place &place);
    Begin beginFile(const Entry &entry, const Place &place);

    Outcome &outcome_;
    ExtractOptions options_;
    std::unique_ptr<Impl> impl_;
};

// Maps an errno value met while creating or writing to a result code.
int32_t codeForErrno(int error);

} // namespace archcore
