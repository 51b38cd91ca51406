#include "archivers/cab32/mszip_folders.h"

#include <algorithm>
#include <cstdio>

namespace archcore::cab {
namespace {

constexpr size_t kBlockHeader = 8;               // csum, cbData, cbUncomp
constexpr size_t kBlockOutput = 0x8000;          // every block but a folder's last one holds this much
constexpr size_t kReadAhead = size_t(256) << 10; // blocks lie one after the other: read many at once

// The reasons a block fails, worded as the reports of stored and LZX folders
// (decoded by libarchive) word theirs.
const char *const kInvalidBlock = "Invalid CFDATA";
const char *const kTruncated = "Truncated CAB header";
const char *const kNoSignature = "CFDATA incorrect(no MSZIP signature)";
const char *const kNoMemory = "Out of memory for deflate decompression";

std::string printed(const char *format, auto... values) {
    char text[128];
    std::snprintf(text, sizeof text, format, values...);
    return text;
}

// zlib's codes: the data is invalid, or it ends before the block's output.
std::string inflateFailed(int code) {
    return printed("Deflate decompression failed (%d)", code);
}
constexpr int kDataError = -3, kInputEnded = -5, kStreamError = -2;

} // namespace

MszipFolders::MszipFolders(const InputFile &file, const Cabinet &cab, const std::vector<FolderData> &folders)
    : file_(file), cab_(cab), folders_(folders), failures_(folders.size()), decodedEnd_(folders.size(), 0) {
    for (std::vector<uint8_t> &buffer : output_)
        buffer.resize(kBlockOutput);
}

void MszipFolders::restart(uint16_t folder) {
    current_ = folder;
    next_ = 0;
    blockStart_ = 0;
    blockSize_ = 0;
}

MszipFolders::Result MszipFolders::read(uint16_t folder, uint64_t from, uint64_t end, const Sink &sink) {
    if (folder >= folders_.size())
        return {false, kInvalidBlock};
    // Every byte below end is needed, also for the history of the ones asked for.
    if (const std::optional<Failure> &failed = failures_[folder]; failed && end > failed->start)
        return {false, failed->why};
    if (!sink && end <= decodedEnd_[folder])
        return {};
    if (current_ != folder || from < blockStart_)
        restart(folder);
    for (;;) {
        const uint64_t blockEnd = blockStart_ + blockSize_;
        const uint64_t low = std::max(from, blockStart_), high = std::min(end, blockEnd);
        if (sink && low < high &&
            !sink(output_[decoded_].data() + (low - blockStart_), static_cast<size_t>(high - low)))
            return {false, "", true};
        if (end <= blockEnd)
            return {};
        std::string why;
        if (!decodeNext(why)) {
            failures_[folder] = Failure{blockEnd, why};
            return {false, why};
        }
    }
}

bool MszipFolders::decodeNext(std::string &why) {
    const FolderData &data = folders_[current_];
    const size_t count = cab_.folders[current_].dataBlocks;
    const size_t k = next_;
    if (k >= data.blocks.size()) {
        // Past the folder's blocks, or at one whose header is unusable or
        // that the end of the file cuts off.
        why = k >= count || data.damaged ? kInvalidBlock : kTruncated;
        return false;
    }
    const DataBlock &block = data.blocks[k];
    if (block.unpackedSize == 0 || block.unpackedSize > kBlockOutput ||
        (k + 1 < count && block.unpackedSize != kBlockOutput)) {
        why = kInvalidBlock;
        return false;
    }
    const size_t header = kBlockHeader + cab_.dataReserve;
    const size_t packedSize = block.packedSize;
    const uint8_t *bytes = blockBytes(block, header + packedSize);
    if (!bytes) {
        why = kTruncated;
        return false;
    }
    const uint8_t *packed = bytes + header;
    if (packedSize < 2 || packed[0] != 'C' || packed[1] != 'K') {
        why = kNoSignature;
        return false;
    }
    // The previous block's output is the history of this one.
    const bool started =
        k == 0 ? (inflater_.reset(), true) : inflater_.reset(output_[decoded_].data(), blockSize_);
    if (!started) {
        why = inflateFailed(kStreamError);
        return false;
    }
    uint8_t *out = output_[decoded_ ^ 1].data();
    const uint8_t *in = packed + 2;
    size_t left = packedSize - 2, produced = 0;
    const RawInflate::Status status = inflater_.run(in, left, out, block.unpackedSize, produced);
    if (status == RawInflate::Status::Damaged || status == RawInflate::Status::NoMemory) {
        why = status == RawInflate::Status::NoMemory ? kNoMemory : inflateFailed(kDataError);
        return false;
    }
    const bool ended = status == RawInflate::Status::End;
    // The checksum is settled once the block's bytes are used up or its
    // output is complete (what follows the stream then is only counted).
    const bool inputUsed = ended ? inflater_.totalIn() == packedSize - 2 : left == 0;
    if ((inputUsed || produced == block.unpackedSize) && block.checksum != 0) {
        const uint32_t sum = blockChecksum(bytes + 4, header - 4, blockChecksum(packed, packedSize, 0));
        if (sum != block.checksum) {
            why = printed("Checksum error CFDATA[%d] %x:%x in %d bytes", static_cast<int>(k), block.checksum,
                          sum, static_cast<int>(packedSize));
            return false;
        }
    }
    if (produced < block.unpackedSize) {
        const bool fileEnds = block.offset + header + packedSize >= file_.size();
        why = ended      ? printed("Invalid uncompressed size (%d < %d)", static_cast<int>(produced),
                                   static_cast<int>(block.unpackedSize))
              : fileEnds ? kTruncated
                         : inflateFailed(kInputEnded);
        return false;
    }
    decoded_ ^= 1;
    blockStart_ += blockSize_;
    blockSize_ = block.unpackedSize;
    next_ = k + 1;
    decodedEnd_[current_] = std::max(decodedEnd_[current_], blockStart_ + blockSize_);
    return true;
}

const uint8_t *MszipFolders::blockBytes(const DataBlock &block, size_t size) {
    if (block.offset < inputStart_ || block.offset + size > inputStart_ + inputSize_) {
        const size_t want = std::max(size, kReadAhead);
        if (input_.size() < want)
            input_.resize(want);
        inputStart_ = block.offset;
        inputSize_ = file_.readAt(block.offset, input_.data(), want);
        if (inputSize_ < size)
            return nullptr;
    }
    return input_.data() + (block.offset - inputStart_);
}

} // namespace archcore::cab
