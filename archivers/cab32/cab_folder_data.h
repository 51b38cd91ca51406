// The CFDATA blocks of every folder, walked ahead of the data. They give each
// folder's uncompressed size, against which the file records are checked, and
// let every block a file depends on be verified by its checksum before the
// file is kept: libarchive checks a stored block only once it has read all of
// it, which can be after it handed out the last byte of a file inside it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "archivers/cab32/cab_directory.h"
#include "archivers/core/input_file.h"

namespace archcore::cab {

struct DataBlock {
    uint64_t offset = 0;   // of its header in the file
    uint32_t checksum = 0; // 0: none stored
    uint16_t packedSize = 0;
    uint16_t unpackedSize = 0;
    uint64_t start = 0; // of its bytes in the folder's uncompressed data
};

struct FolderData {
    std::vector<DataBlock> blocks; // those that could be read, in order
    bool complete = false;         // every block the folder record counts is there
    bool damaged = false;          // not complete, and not because the file ends
    bool fromPrevious = false;     // it began in the previous cabinet of a set:
                                   // file offsets do not count from its first block here
    bool toNext = false;           // it goes on in the next cabinet of a set
    uint64_t unpackedSize = 0;     // sum over blocks
};

// One entry per folder of cab.
std::vector<FolderData> readFolderData(const InputFile &file, const Cabinet &cab);

// Why a file record cannot be trusted, for those that checkFileLayout marks.
inline constexpr const char *kFileLayoutBroken = "its file record does not match the folder's data";

// For each file record, whether it cannot be trusted. In a folder the files follow each other without gap or
// overlap from offset 0 to the folder's end. The records carry no checksum and two changed fields can shorten
// one file while the break shows beside another, so a break anywhere condemns every record of the folder
// (libarchive refuses the whole header at a gap or overlap between two files too). When the folder's blocks
// are damaged (not merely cut off by the end of the file), its end is unknown and its empty files and its
// last file are refused as well.
std::vector<bool> checkFileLayout(const Cabinet &cab, const std::vector<FolderData> &folders);

// The checksum of a CFDATA block: the XOR of the little-endian 32-bit words of
// size bytes, the last one to three bytes packed high to low, from seed.
uint32_t blockChecksum(const uint8_t *data, size_t size, uint32_t seed);

// Verifies blocks once each, from a folder's first block on.
class BlockVerifier {
  public:
    BlockVerifier(const InputFile &file, const Cabinet &cab, const std::vector<FolderData> &folders);

    // Verifies every block of folder up to the one holding uncompressed byte
    // end - 1 (all blocks read when the folder began in another cabinet). false with why
    // when one fails or the data ends first.
    bool verify(uint16_t folder, uint64_t end, std::string &why);

  private:
    bool verifyBlock(const DataBlock &block);

    const InputFile &file_;
    const std::vector<FolderData> &folders_;
    size_t reserve_ = 0;
    std::vector<size_t> verified_; // per folder: blocks [0, n) are good
    std::vector<bool> failed_;     // per folder: block verified_[k] is bad
    std::vector<uint8_t> buffer_;
};

} // namespace archcore::cab
