// The one place that writes extracted entries to disk.
//
// Guarantees, for every reader:
// - Nothing is written outside the destination folder. A leading "/", "\" or
//   drive prefix ("C:") is stripped. Every folder on the way is opened with O_NOFOLLOW from the
//   destination down, so nothing is ever written through a symbolic link.
//   ".." components are dropped and the entry is placed inside
//   ("../shared/lib.c" becomes "shared/lib.c", with a report line).
// - A symbolic link is kept only when its target stays inside: the target is
//   relative, its leading ".." components do not climb above the destination,
//   and no ".." follows a normal component (which could climb out through
//   another link). A hard link must name an entry extracted earlier in the
//   same call. Devices, FIFOs and sockets are never made. Set-uid, set-gid and
//   sticky bits are dropped. Each refused entry counts as skipped: it is not
//   on disk, so the archive must stay. An entry without a usable name (empty,
//   or only separators) other than the destination folder itself fails with
//   ARC_ERROR_DAMAGED.
// - A file is written without a name (or under a temporary one) in its own
//   folder and named only when the reader says it is complete and verified; a
//   failed entry leaves nothing behind. How it gets its name is decided once
//   per session for the destination's volume (file_commit.h): O_TMPFILE and
//   linkat, a rename that does not replace, link and unlink, or a check and a
//   rename. With deferred commit (streams whose checksum is known only at
//   their end) the names wait for commitPending().
// - An existing file is never replaced unless ExtractOptions::overwrite is
//   set: the same content counts as already there, a different content (or a
//   folder in the way) is kept and the call fails with ARC_ERROR_FILE_EXISTS
//   after the other entries.
// - A later entry of the same stored name replaces what this call wrote for
//   the earlier one. Two different stored names that meet at one path (after
//   decoding and NFC, a ".." part dropped, or two names that differ only in
//   letter case on a volume that ignores it) are a conflict: the first stays,
//   the second counts as already there when its content is the same, and
//   otherwise fails the call with ARC_ERROR_FILE_EXISTS, even with overwrite.
// - Timestamps of files, links and folders are restored; permission bits are
//   restored on files (subject to the umask); read-only DOS files lose their
//   write bits. Modes and owners are only ever given at creation, so volumes
//   that refuse fchmod and fchown (FAT, NTFS-3g, CIFS) lose nothing.
// - What the volume cannot hold fails that entry alone with
//   ARC_ERROR_NOT_HELD, and the other entries go on: a symbolic link where
//   the volume has none; a name it refuses (on volumes that fold case, as FAT,
//   exFAT and Windows shares do, any name with : ? " * < > | \ or a control
//   character, or ending in a dot or a space, is refused before anything is
//   written); a time before 1980 on FAT and exFAT, where the file is kept with
//   the first day of 1980. A hard link to a file extracted in this call
//   becomes a copy of that file where the volume has no hard links (a note
//   in the report, not a failure): its content is on disk as it is.
// - ENOSPC/EDQUOT gives ARC_ERROR_DISK_FULL, EACCES/EROFS gives
//   ARC_ERROR_CANNOT_WRITE; both stop the extraction (stopped()), as a
//   stop the progress callback asks for does.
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
    // The single-file form: the one entry's name is the output file's name,
    // byte for byte ("\" and ":" are not separators or drive prefixes).
    bool literalName = false;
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
    // Opens on the folder another session opened, through its handle: the
    // path is not looked up again, so a folder swapped for a link since
    // cannot redirect this session. False when the handle cannot be had.
    bool shareDestination(const ExtractSession &opened);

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

    // A full disk, an unwritable destination or a stop the progress callback
    // asked for: stop reading entries.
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
