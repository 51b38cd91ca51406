// The last step of every file and link: giving the finished staged file its
// name without replacing what the session must keep.
#pragma once

#include "archivers/core/extract_session.h"
#include "archivers/core/file_records.h"
#include "archivers/core/outcome.h"
#include "archivers/core/staged_file.h"

#include <string>

namespace archcore {

class NameCommit {
  public:
    NameCommit(Outcome &outcome, const ExtractOptions &options, Staging &staging, FileRecords &files)
        : outcome_(outcome), options_(options), staging_(staging), files_(files) {}

    // Gives the finished staged file its name leaf in dirFd: a no-replace
    // link or rename, or a replacing rename with overwrite and for a name
    // this same call wrote before for an entry of the same stored name (a
    // later entry of one name replaces the earlier one). What an entry of
    // another stored name wrote there is never replaced. The same content
    // already there counts as already there, a different one is kept and
    // fails. Records the name (stored: storedNameKey of the entry) and
    // reports it.
    void finalize(int dirFd, StagedFile staged, const std::string &leaf, const std::string &rel,
                  const std::string &display, uint64_t stored, bool isSymlink = false);

  private:
    // Whether the staged file (or link temp) and the existing leaf hold the same thing.
    bool sameAsExisting(int dirFd, const StagedFile &staged, const std::string &leaf);
    // Records a name that could not be given.
    void failNaming(int error, const std::string &display);

    Outcome &outcome_;
    const ExtractOptions &options_;
    Staging &staging_;
    FileRecords &files_;
};

} // namespace archcore
