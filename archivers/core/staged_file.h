// Files that are written before they get their names: an unnamed file
// (O_TMPFILE) where the file system allows, a temporary name in the final
// folder otherwise.
#pragma once

#include "archivers/core/extract_session.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <sys/types.h>

namespace archcore {

// A finished file on its way to its name: an unnamed file open as fd, or a
// temporary name in the final folder.
struct StagedFile {
    int fd = -1;
    std::string tempName;
    bool unnamed() const { return tempName.empty(); }
};

class Staging {
  public:
    // options.deferCommit says whether finished files are held (open) for a
    // later commit; it may change during the session.
    explicit Staging(const ExtractOptions &options);

    // A temporary name no other session uses.
    std::string nextTempName();

    // A new file for an entry in dirFd, with no name yet where the file
    // system allows. fd -1 with *error set when it cannot be made.
    StagedFile create(int dirFd, mode_t mode, int *error);

    // Closes the file's handle (its temporary name, if any, stays).
    void release(StagedFile &staged);

    // Deferral ended: no unnamed file is held for a commit any more.
    void endDeferral() { heldOpen_ = 0; }

  private:
    const ExtractOptions &options_;
    std::string prefix_;
    uint64_t counter_ = 0;
    bool unnamedFiles_ = true; // O_TMPFILE works here (cleared at the first refusal)
    size_t heldOpen_ = 0;      // unnamed files held open for deferred commits
};

// Gives the open file fd the name name in dirFd (linkat, never replacing).
int linkOpenFile(int fd, int dirFd, const char *name);

} // namespace archcore
