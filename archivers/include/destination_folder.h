// Opening the folder the user names as a destination, for the libraries
// (the archive's names are resolved below it by their FolderCache) and for
// the program's copy of an archive into it.
#pragma once

#include <string>

namespace archcore {

// Opens path as a folder; with create, missing folders are made as
// "mkdir -p" would. A symbolic link on the way is followed only when it
// belongs to this user or to the owner of the folder that holds it (the
// rule the kernel applies in shared sticky folders), so that a link planted
// in a shared folder such as /tmp cannot redirect what is written. -1 with
// error set, or refusedLink; made says whether the last folder was made by
// this call.
int openFolderPath(const std::string &path, int *error, bool *refusedLink, bool *made, bool create = true);

// The text of the symbolic link name in dirFd, however long.
bool readLinkAt(int dirFd, const std::string &name, std::string *text);

} // namespace archcore
