// One LZH entry header (levels 0 to 3) read from its raw bytes. Names stay raw
// bytes here: the archive-wide name decision comes later.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "archivers/core/input_file.h"

namespace archcore::lzh {

struct Header {
    uint64_t offset = 0;       // of the header's first byte in the file
    uint64_t headerSize = 0;   // every header byte, extended headers included
    uint64_t dataSize = 0;     // compressed bytes that follow the header
    uint64_t originalSize = 0; // bytes after decoding
    std::string method;        // the five characters, such as "-lh5-"
    int level = 0;
    uint16_t crc = 0;      // CRC-16 of the decoded data
    bool hasCrc = true;    // a level 0 header may end before its CRC field
    uint8_t attribute = 0; // MS-DOS attribute byte
    uint8_t osId = 0;      // the writer's system ('M' MS-DOS, 'U' UNIX ...), 0 when not stored
    int64_t mtime = 0;     // seconds since the epoch
    std::optional<uint32_t> unixMode;
    std::optional<uint32_t> codePage;   // declared by extended header 0x46
    std::vector<std::string> rawFolder; // components of the folder header (0xFF separated)
    std::string rawName;                // name field, may hold "\" separated folders

    uint64_t dataOffset() const { return offset + headerSize; }
    uint64_t endOffset() const { return offset + headerSize + dataSize; }
    bool isDirectory() const { return method == "-lhd-"; }
};

// Reads header bytes through a 64 KB window: walking a thousand small headers
// costs a few reads of the file rather than several per header.
class HeaderBytes {
  public:
    explicit HeaderBytes(const InputFile &file) : file_(file) {}
    uint64_t size() const { return file_.size(); }
    size_t readAt(uint64_t offset, void *dst, size_t n);

  private:
    const InputFile &file_;
    std::vector<uint8_t> window_;
    uint64_t start_ = 0;
};

enum class HeaderStatus {
    Ok,
    End,       // the end-of-archive mark, or the end of the file at a header boundary
    Truncated, // the file ends inside the header
    Invalid    // not a well-formed header (bad checksum, impossible sizes, unknown level)
};

// Reads the header at offset. Validates the checksum (levels 0 and 1), the
// header CRC (level 2 when present), the level and the sizes, and that the
// method looks like an LZH method id.
HeaderStatus readHeader(HeaderBytes &file, uint64_t offset, Header &out);

// Methods libarchive decodes (-lh0- -lh5- -lh6- -lh7- and -lhd- folders).
bool libarchiveDecodes(const std::string &method);
// Any method id this family knows by name, decodable or not (-lh2-, -lh3- ...).
bool knownMethod(const std::string &method);

} // namespace archcore::lzh
