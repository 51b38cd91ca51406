// Files that are written before they get their names: an unnamed file
// (O_TMPFILE) where the file system allows, a temporary name in the final
// folder otherwise.
#pragma once

#include "archivers/core/extract_session.h"
#include "archivers/core/volume_traits.h"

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
    uint64_t temp = 0; // the number tempName was made from (Staging::tempName)
    bool held = false; // an unnamed file counted as held open for a deferred commit
    bool unnamed() const { return tempName.empty(); }
};

class Staging {
  public:
    // options.deferCommit says whether finished files are held (open) for a
    // later commit; it may change during the session.
    explicit Staging(const ExtractOptions &options);

    // A temporary name no other session uses, and the number it is made
    // from (a name kept as a number costs no allocation).
    std::string nextTempName() { return tempName(nextTemp()); }
    uint64_t nextTemp() { return ++counter_; }
    std::string tempName(uint64_t temp) const;

    // Finds what the volume of the folder dirFd can hold, once: the first
    // call probes, later ones return what it found.
    const VolumeTraits &volume(int dirFd);
    // How a file staged under a temporary name gets its name.
    CommitMethod namedMethod() const;
    // Whether new files are made unnamed (O_TMPFILE) and linked.
    bool unnamedFiles() const { return unnamedFiles_; }

    // A new file for an entry in dirFd, with no name yet where the file
    // system allows. fd -1 with *error set when it cannot be made.
    StagedFile create(int dirFd, mode_t mode, int *error);

    // Closes the file's handle (its temporary name, if any, stays).
    void release(StagedFile &staged);

    // As many unnamed files are held open for deferred commits as the
    // process's handles allow: the session spills their data.
    bool holdsTooMany() const;

  private:
    const ExtractOptions &options_;
    std::string prefix_;
    uint64_t counter_ = 0;
    bool probed_ = false;
    VolumeTraits volume_;
    bool unnamedFiles_ = false; // O_TMPFILE and linkat work here (cleared at a refusal)
    size_t heldOpen_ = 0;       // unnamed files held open for deferred commits
};

} // namespace archcore
