// The folders below the destination, opened one component at a time without
// ever following a symbolic link, with their handles kept for the next entry.
#pragma once

#include "archivers/core/file_records.h"
#include "archivers/core/outcome.h"

#include <functional>
#include <string>
#include <unordered_map>
#include <unordered_set>

namespace archcore {

struct OpenFolder {
    int fd = -1;
    int error = 0;            // errno when it could not be opened or made
    bool throughLink = false; // a component is a symbolic link
    bool ownLink = false;     // ... one that this call made
    bool notFolder = false;   // a component is a file
};

class FolderCache {
  public:
    // records tells the links this call made from those found in the way.
    explicit FolderCache(const FileRecords &records) : records_(records) {}
    ~FolderCache(); // closes every handle, the destination's too
    FolderCache(const FolderCache &) = delete;
    FolderCache &operator=(const FolderCache &) = delete;

    // The destination folder, open; owned from now on.
    void setRoot(int fd) { root_ = fd; }
    int root() const { return root_; }

    // Opens the folder rel (relative to the destination), making missing
    // components when create is set. Never follows a symbolic link. Walks
    // down from the deepest folder already open, one component at a time.
    // The handle stays owned by the cache and is good until the next open():
    // a caller that needs it across another lookup keeps a duplicate. A
    // lookup that runs out of handles (EMFILE, ENFILE) gives back the cached
    // ones and tries once more.
    OpenFolder open(const std::string &rel, bool create);

    // Closes the handles kept below the destination.
    void closeAll();
    // Closes them all but keep's (whose handle stays good), when handles run
    // short. Returns whether it closed any.
    bool giveBack(const std::string &keep);
    // Called before handles are closed: whoever still uses one lets go first.
    void setBeforeClose(std::function<void()> hook) { beforeClose_ = std::move(hook); }

    // Folders this call made ("" the destination): nothing was in them before.
    void markMade(const std::string &rel) { made_.insert(rel); }
    bool made(const std::string &rel) const { return made_.count(rel) != 0; }
    const std::unordered_set<std::string> &madeFolders() const { return made_; }

  private:
    OpenFolder walk(const std::string &rel, bool create);

    const FileRecords &records_;
    int root_ = -1;
    std::unordered_map<std::string, int> open_; // relative folder -> fd
    std::unordered_set<std::string> made_;
    std::function<void()> beforeClose_;
};

// Whether a call failed for want of file handles (EMFILE, ENFILE).
bool outOfHandles(int error);

// Reports an entry whose folder could not be reached.
void reportFolder(Outcome &outcome, const OpenFolder &folder, const std::string &display);

} // namespace archcore
