#include "archivers/cab32/cab_folder_data.h"

#include <algorithm>
#include <bit>
#include <cstring>

#include "archivers/core/little_endian.h"

namespace archcore::cab {
namespace {

constexpr size_t kBlockHeader = 8;             // csum, cbData, cbUncomp
constexpr uint32_t kMaxPacked = 0x8000 + 6144; // the most an LZX block may grow
constexpr uint32_t kMaxUnpacked = 0x8000;

} // namespace

std::vector<FolderData> readFolderData(const InputFile &file, const Cabinet &cab) {
    std::vector<FolderData> result(cab.folders.size());
    if (result.empty())
        return result;
    result.front().fromPrevious = (cab.flags & kFlagPrevCabinet) != 0;
    result.back().toNext = (cab.flags & kFlagNextCabinet) != 0;
    for (const File &f : cab.files) {
        if (f.folder == kFolderContinuedFromPrev || f.folder == kFolderContinuedPrevAndNext)
            result.front().fromPrevious = true;
        if (f.folder == kFolderContinuedToNext || f.folder == kFolderContinuedPrevAndNext)
            result.back().toNext = true;
    }
    // Folders hold their blocks one after the other, after the file records;
    // a folder's blocks end where the next folder's begin. Out of order, no
    // block is taken at all (libarchive refuses such a header too), which
    // also keeps the walk to one pass over the file.
    for (size_t k = 0; k < cab.folders.size(); ++k)
        if (cab.folders[k].dataOffset < cab.recordsEnd ||
            (k > 0 && cab.folders[k].dataOffset <= cab.folders[k - 1].dataOffset)) {
            for (FolderData &data : result)
                data.damaged = true;
            return result;
        }
    const size_t header = kBlockHeader + cab.dataReserve;
    for (size_t k = 0; k < cab.folders.size(); ++k) {
        FolderData &data = result[k];
        const uint64_t limit =
            k + 1 < cab.folders.size() ? cab.offset + cab.folders[k + 1].dataOffset : file.size();
        uint64_t pos = cab.offset + cab.folders[k].dataOffset;
        uint16_t n = 0;
        bool fileEnds = false; // the walk stopped at the end of the file
        for (; n < cab.folders[k].dataBlocks; ++n) {
            uint8_t h[kBlockHeader];
            fileEnds = pos + header > file.size();
            if (pos + header > limit || file.readAt(pos, h, sizeof h) != sizeof h)
                break;
            DataBlock block;
            block.offset = pos;
            block.checksum = le32(h);
            block.packedSize = le16(h + 4);
            block.unpackedSize = le16(h + 6);
            block.start = data.unpackedSize;
            fileEnds = pos + header + block.packedSize > file.size();
            if (block.packedSize == 0 || block.packedSize > kMaxPacked || block.unpackedSize > kMaxUnpacked ||
                pos + header + block.packedSize > limit)
                break;
            data.blocks.push_back(block);
            data.unpackedSize += block.unpackedSize;
            pos += header + block.packedSize;
        }
        data.complete = n == cab.folders[k].dataBlocks;
        data.damaged = !data.complete && !fileEnds;
    }
    return result;
}

std::vector<bool> checkFileLayout(const Cabinet &cab, const std::vector<FolderData> &folders) {
    const size_t none = folders.size();
    // The folder whose blocks a record's offset counts in: files continued
    // into the next cabinet end the last folder; offsets that count from data
    // in the previous cabinet cannot be checked here.
    const auto folderOf = [&](const File &f) {
        const size_t k = f.folder == kFolderContinuedToNext ? folders.size() - 1 : f.folder;
        if ((f.continued() && f.folder != kFolderContinuedToNext) || k >= folders.size() ||
            folders[k].fromPrevious)
            return none;
        return k;
    };
    std::vector<uint64_t> pos(folders.size(), 0); // where the next file must start
    std::vector<size_t> last(folders.size(), cab.files.size());
    std::vector<bool> broken(folders.size(), false);
    for (size_t i = 0; i < cab.files.size(); ++i) {
        const File &f = cab.files[i];
        const size_t k = folderOf(f);
        if (k == none)
            continue;
        if (f.folderOffset != pos[k])
            broken[k] = true;
        pos[k] = uint64_t(f.folderOffset) + f.size;
        last[k] = i;
    }
    const auto used = [&](size_t k) { return last[k] != cab.files.size(); };
    // A folder that goes on in the next cabinet ends beyond this one's blocks.
    for (size_t k = 0; k < folders.size(); ++k)
        if (used(k) && folders[k].complete && !folders[k].toNext && pos[k] != folders[k].unpackedSize)
            broken[k] = true;
    std::vector<bool> untrusted(cab.files.size(), false);
    for (size_t i = 0; i < cab.files.size(); ++i) {
        const size_t k = folderOf(cab.files[i]);
        if (k == none)
            continue;
        // With the blocks themselves damaged the folder's end is unknown, so
        // neither an empty file nor the last one can be told from one whose
        // size was damaged.
        if (broken[k] || (folders[k].damaged && (cab.files[i].size == 0 || i == last[k])))
            untrusted[i] = true;
    }
    return untrusted;
}

uint32_t blockChecksum(const uint8_t *data, size_t size, uint32_t seed) {
    uint32_t sum = seed;
    const size_t whole = size & ~size_t(3);
    size_t i = 0;
    if constexpr (std::endian::native == std::endian::little) {
        // Eight bytes at a time: the XOR of two little-endian words is the
        // XOR of the halves of one 64-bit word.
        uint64_t wide = 0;
        for (; i + 8 <= whole; i += 8) {
            uint64_t w;
            std::memcpy(&w, data + i, 8);
            wide ^= w;
        }
        sum ^= static_cast<uint32_t>(wide) ^ static_cast<uint32_t>(wide >> 32);
    }
    for (; i < whole; i += 4)
        sum ^= le32(data + i);
    uint32_t tail = 0;
    for (i = whole; i < size; ++i)
        tail = (tail << 8) | data[i];
    return sum ^ tail;
}

BlockVerifier::BlockVerifier(const InputFile &file, const Cabinet &cab,
                             const std::vector<FolderData> &folders)
    : file_(file), folders_(folders), reserve_(cab.dataReserve), verified_(folders.size(), 0),
      failed_(folders.size(), false) {}

bool BlockVerifier::verify(uint16_t folder, uint64_t end, std::string &why) {
    const FolderData &data = folders_[folder];
    size_t needed = data.blocks.size(); // blocks [0, needed) must be good
    if (!data.fromPrevious) {
        const auto holding =
            std::partition_point(data.blocks.begin(), data.blocks.end(),
                                 [&](const DataBlock &b) { return b.start + b.unpackedSize < end; });
        needed = static_cast<size_t>(holding - data.blocks.begin());
        if (needed == data.blocks.size()) {
            why = "the cabinet's data ends before the file's";
            return false;
        }
        ++needed;
    }
    size_t &verified = verified_[folder];
    while (verified < needed && !failed_[folder]) {
        if (!verifyBlock(data.blocks[verified]))
            failed_[folder] = true;
        else
            ++verified;
    }
    if (verified < needed) {
        why = "checksum error in data block " + std::to_string(verified);
        return false;
    }
    return true;
}

bool BlockVerifier::verifyBlock(const DataBlock &block) {
    if (block.checksum == 0)
        return true;
    const size_t header = kBlockHeader + reserve_;
    const size_t size = header + block.packedSize;
    buffer_.resize(size);
    if (file_.readAt(block.offset, buffer_.data(), size) != size)
        return false;
    const uint32_t sum = blockChecksum(buffer_.data() + header, block.packedSize, 0);
    return blockChecksum(buffer_.data() + 4, header - 4, sum) == block.checksum;
}

} // namespace archcore::cab
