// The files of a cabinet's MSZIP folders, written through the session with
// the data MszipFolders decodes. The data streams on from one file to the
// next: after a file that was read whole, the files passed over before the
// next one (kept because they exist, refused) are decoded before that one is
// begun, so damage among them fails it without leaving its folders behind;
// otherwise the file is begun first and fails inside its own data. A file
// behind data of other folders reads on as after the cabinet's first file
// with data, when that one decodes.
#pragma once

#include <vector>

#include "archivers/cab32/cab_directory.h"
#include "archivers/cab32/cab_folder_data.h"
#include "archivers/cab32/mszip_folders.h"
#include "archivers/core/entry.h"
#include "archivers/core/extract_session.h"
#include "archivers/core/input_file.h"

namespace archcore::cab {

class MszipEntries {
  public:
    MszipEntries(const InputFile &file, const Cabinet &cab, const std::vector<FolderData> &folders);

    // Whether f's data is decoded here: its folder is MSZIP and begins in
    // this cabinet (offsets into a folder begun in the previous one do not
    // count from its first block here).
    bool handles(const File &f) const;

    // Extracts file index (handled here, with data) as entry. sizeBefore:
    // the sizes of the files before it, added up.
    void extract(size_t index, uint64_t sizeBefore, const Entry &entry, ExtractSession &session);

  private:
    const Cabinet &cab_;
    const std::vector<FolderData> &folders_;
    MszipFolders data_;
    size_t firstWithData_ = 0;
    bool streaming_ = false; // the last file read was read whole
};

} // namespace archcore::cab
