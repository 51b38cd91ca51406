/*
 * Writes the MSZIP files of a cabinet through the session, pulling each one's byte range out of
 * its folder's uncompressed data. A caller asks handles() first, then calls extract() in record
 * order; streaming_ carries over whether the last read succeeded.
 */
#include "archivers/cab32/mszip_entries.h"

#include "archivers/include/archiver_api.h"

namespace archcore::cab {

MszipEntries::MszipEntries(const InputFile &file, const Cabinet &cab, const std::vector<FolderData> &folders)
    : cab_(cab), folders_(folders), data_(file, cab, folders) {
    // With only empty files this ends at files.size(), which no index exceeds.
    while (firstWithData_ < cab.files.size() && cab.files[firstWithData_].size == 0)
        ++firstWithData_;
}

bool MszipEntries::handles(const File &f) const {
    // The range checks must precede both lookups by folder.
    return !f.continued() && f.folder < cab_.folders.size() && f.folder < folders_.size() &&
           cab_.folders[f.folder].compression == kCompressMszip && !folders_[f.folder].fromPrevious;
}

void MszipEntries::extract(size_t index, uint64_t sizeBefore, const Entry &entry, ExtractSession &session) {
    const File &f = cab_.files[index];
    // 64 bits keep offset plus size from wrapping.
    const uint64_t start = f.folderOffset, end = start + f.size;
    // Files of other folders come first when the sizes before this one do
    // not add up to its offset.
    if (!streaming_ && sizeBefore != start && firstWithData_ < index) {
        // For example, after 100 bytes in folder 0, a file at offset 0 of folder 1 has sizeBefore
        // 100.
        const File &first = cab_.files[firstWithData_];
        streaming_ = handles(first) &&
                     data_.read(first.folder, first.folderOffset, first.folderOffset + first.size).ok;
    }
    if (streaming_) {
        // The empty range tests reaching start before the session begins an entry.
        const MszipFolders::Result passed = data_.read(f.folder, start, start);
        if (!passed.ok) {
            streaming_ = false;
            session.outcome().failed(ARC_ERROR_DAMAGED, entry.name, passed.why);
            return;
        }
    }
    if (session.beginEntry(entry) != ExtractSession::Begin::WriteData)
        return;
    const MszipFolders::Result read =
        data_.read(f.folder, start, end, [&](const uint8_t *p, size_t n) { return session.writeData(p, n); });
    streaming_ = read.ok;
    if (read.sinkStopped)
        return; // the session gave the file up and said why
    session.endEntry(read.ok ? 0 : ARC_ERROR_DAMAGED, read.why);
}

} // namespace archcore::cab
