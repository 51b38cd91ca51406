// The data of a cabinet's MSZIP folders, decoded block by block through the
// core's inflate. Each CFDATA block holds "CK" and a deflate stream of at most
// 32 KiB of output that may refer back into the previous block's output (the
// history carries over within a folder). Every block is checked before any of
// its bytes is handed on: its signature, its checksum when it has one, and
// that it decodes to exactly the size its header states. A folder that fails
// at a block keeps failing there with the same reason, without decoding again.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "archivers/cab32/cab_directory.h"
#include "archivers/cab32/cab_folder_data.h"
#include "archivers/core/input_file.h"
#include "archivers/core/raw_inflate.h"

namespace archcore::cab {

class MszipFolders {
  public:
    MszipFolders(const InputFile &file, const Cabinet &cab, const std::vector<FolderData> &folders);

    // Takes the next piece of a file's data; false stops the read.
    using Sink = std::function<bool(const uint8_t *data, size_t size)>;
    struct Result {
        bool ok = true;
        std::string why;          // why not, when a block failed
        bool sinkStopped = false; // the sink returned false
    };

    // Decodes folder up to byte end of its data and hands the bytes [from,
    // end) to sink. Reads go on from where the last one ended; one that starts
    // before it, or in another folder, decodes the folder again from its
    // first block. Without a sink, bytes known to decode are not decoded again.
    Result read(uint16_t folder, uint64_t from, uint64_t end, const Sink &sink = {});

  private:
    struct Failure {
        uint64_t start = 0; // of the failing block in the folder's data
        std::string why;
    };

    void restart(uint16_t folder);
    // Decodes the current folder's next block into the other buffer.
    bool decodeNext(std::string &why);
    // The header and packed bytes of block, read ahead in large pieces.
    const uint8_t *blockBytes(const DataBlock &block, size_t size);

    const InputFile &file_;
    const Cabinet &cab_;
    const std::vector<FolderData> &folders_;
    std::vector<std::optional<Failure>> failures_; // per folder
    std::vector<uint64_t> decodedEnd_;             // per folder: the bytes known to decode

    RawInflate inflater_{false}; // the blocks carry their own checksum
    int current_ = -1;           // the folder being decoded
    size_t next_ = 0;            // its next block
    uint64_t blockStart_ = 0;    // the decoded block's place in the folder's data
    size_t blockSize_ = 0;       // its size (0: none decoded yet)
    std::array<std::vector<uint8_t>, 2> output_;
    size_t decoded_ = 0; // the buffer that holds the decoded block

    std::vector<uint8_t> input_;
    uint64_t inputStart_ = 0; // file offset of input_'s first byte
    size_t inputSize_ = 0;    // bytes of input_ that are valid
};

} // namespace archcore::cab
