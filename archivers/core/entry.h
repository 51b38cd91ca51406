// One archive entry as a reader hands it to the extraction session.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

namespace archcore {

enum class EntryKind {
    File,      // regular file; its data follows through ExtractSession::writeData
    Directory, // folder
    Symlink,   // symbolic link; linkTarget is the link text
    Hardlink,  // hard link; linkTarget names an earlier entry of the archive
    Other      // device, FIFO, socket or anything else: never created
};

struct Timestamp {
    int64_t seconds = 0;      // since 1970-01-01 00:00:00 UTC
    uint32_t nanoseconds = 0; // 0..999999999
};

// DOS attribute bits as archives of DOS/Windows origin store them.
enum : uint32_t {
    kDosReadOnly = 0x01,
    kDosHidden = 0x02,
    kDosSystem = 0x04,
    kDosDirectory = 0x10,
    kDosArchive = 0x20,
};

struct Entry {
    std::string rawName; // the name bytes as stored (for reports when decoding failed)
    std::string name;    // decoded UTF-8, "/" separators (NameDecoder::decode)
    EntryKind kind = EntryKind::File;
    std::string linkTarget;                // decoded like name (Symlink, Hardlink)
    std::optional<uint64_t> size;          // uncompressed size when the header gives it
    std::optional<Timestamp> mtime;        // restored on files, links and folders
    std::optional<uint32_t> mode;          // POSIX permission bits when stored (set-uid/gid dropped)
    std::optional<uint32_t> dosAttributes; // kDos* bits when stored (read-only is honoured)
    size_t index = 0;                      // position in the archive, counted from 0 by the reader
    // "\" in name and linkTarget separates folders, as in names from DOS and
    // Windows hosts; a name from a Unix host keeps it as a character.
    bool backslashSeparates = true;
};

} // namespace archcore
