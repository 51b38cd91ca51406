// The state of one ExtractSession, shared by the files that implement it:
// the folders below the destination, the record of names written, the files
// being written and those waiting for a deferred commit.
#pragma once

#include "archivers/core/extract_session.h"
#include "archivers/core/file_records.h"
#include "archivers/core/folder_cache.h"
#include "archivers/core/name_commit.h"
#include "archivers/core/pending_ops.h"
#include "archivers/core/staged_file.h"
#include "archivers/core/write_pipeline.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <sys/stat.h>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

namespace archcore {

struct ExtractSession::Impl {
    struct CurrentFile {
        bool active = false;
        StagedFile staged;
        std::string parentRel, leaf, rel, display;
        uint64_t stored = 0;
        std::optional<Timestamp> mtime;
        uint64_t position = 0; // logical size written so far
        uint64_t written = 0;  // bytes actually handed to the file
        // Not made yet: a small file may be handed whole to the pipeline.
        bool unmade = false;
        mode_t mode = 0;
    };

    Outcome &outcome;
    ExtractOptions options;
    size_t rootLength = 0; // length of the destination path as given
    std::string rootPath;  // the destination path as given
    // Folder entries counted as extracted, and those of them this call made.
    uint32_t foldersExtracted = 0;
    std::unordered_set<std::string> foldersCounted;
    FileRecords files;
    FolderCache folders{files};
    Staging staging{options};
    NameCommit names{outcome, options, staging, files};
    // Without folders: the full name each file name was first written for.
    std::unordered_map<std::string, std::string> junkSources;
    PendingList pending;
    // One unnamed file in the destination holding the data of waiting files
    // once too many are held open (-1 until needed).
    int spillFd = -1;
    std::vector<std::string> createdLinks; // symlinks made while commits are deferred
    std::vector<std::pair<std::string, Timestamp>> folderTimes;
    CurrentFile current;
    std::unique_ptr<char[]> buffer; // made at the first small write, never zero-filled
    size_t buffered = 0;
    // Small finished files named in the background (write_pipeline.h), and
    // the record keys of the files handed out and not yet taken back.
    std::unique_ptr<WritePipeline> pipeline;
    std::unordered_set<uint64_t> outstanding;
    bool pipelineAllowed = true; // off for a session on another's folder (a parallel worker)
    size_t smallFiles = 0;       // files that could have gone to the pipeline
    std::string settledParent;   // the last folder checked against the files out
    bool takingBack = false;

    Impl(Outcome &o, ExtractOptions opts) : outcome(o), options(opts) {}
    ~Impl();

    // The file being written: flush() writes out the buffer (false: the
    // entry was given up); abandonCurrent() removes the unfinished file,
    // giveUpCurrent() removes it and records the failure.
    bool flush();
    void abandonCurrent();
    void giveUpCurrent(int32_t code, const std::string &why);

    // Removes a staged file that will not get its name.
    void discardStaged(const std::string &parentRel, StagedFile &staged);
    // Makes the current file when it was left unmade (false: given up).
    bool makeCurrent();
    // Closes a file staged under a temporary name (a late write error shows
    // there) and gives it its name.
    void nameFinished(int dirFd, StagedFile staged, const std::string &leaf, const std::string &rel,
                      const std::string &display, uint64_t stored);

    // The pipeline: whether the entry's file may go to it, handing the
    // finished current file to it (false: commit it here), taking back what
    // the workers finished in archive order, waiting until no more than
    // leave are out holding no more than leaveBytes, and doing so first when
    // an entry could meet a file still out.
    bool mayQueue(const Entry &entry);
    bool queueCurrent();
    void takeBack(size_t leave = 0, size_t leaveBytes = SIZE_MAX);
    void settleFor(const std::string &rel, const std::string &parentRel, EntryKind kind);
    // A job the worker left undone, committed here.
    void commitJob(WriteJob &job);

    // A hard link to the file targetRel, which this call wrote.
    void makeHardlink(const std::string &rel, const std::string &targetRel, const std::string &display,
                      uint64_t stored);
    // The same as a new file with the content of the file targetLeaf in
    // targetDirFd, for volumes without hard links.
    void copyAsFile(int targetDirFd, const std::string &targetLeaf, const struct stat &target, int dirFd,
                    const std::string &leaf, const std::string &rel, const std::string &display,
                    uint64_t stored);

    // Deferred commit: keeps a finished file (staged) or a hard link (to
    // target) for commitPending(), noting whether this call had written its
    // name before.
    void deferFile(const StagedFile &staged, const std::string &rel, const std::string &display,
                   uint64_t stored);
    void deferLink(const std::string &rel, const std::string &target, const std::string &display,
                   uint64_t stored);
    void deferName(PendingOp op, const std::string &rel, const std::string &display,
                   const std::string &target);
    // Removes the waiting files; they will not get their names.
    void removePendingFiles();
    // Moves the data of waiting files held open (of list from from on, the
    // last first, at most most of them) into the spill file and closes
    // them; they stay unnamed. Returns how many it moved. Opening the spill
    // file may give back the folder cache's handles.
    size_t spillWaiting(PendingList &list, size_t from = 0, size_t most = SIZE_MAX);
    size_t spillWaiting() { return spillWaiting(pending); }
    void openSpill();
    // A staged file in dirFd again with the data of a spilled one; when
    // handles run short, makeRoom() frees one (false: it cannot). The
    // failure is recorded when it cannot be made.
    StagedFile unspill(int dirFd, const PendingOp &spilled, const std::string &display,
                       const std::function<bool()> &makeRoom);
    void closeSpill();
};

} // namespace archcore
