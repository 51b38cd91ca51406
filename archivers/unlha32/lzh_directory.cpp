#include "archivers/unlha32/lzh_directory.h"

#include <algorithm>
#include <vector>

namespace archcore::lzh {
namespace {

bool followedByArchive(HeaderBytes &file, const Header &h) {
    if (h.endOffset() > file.size())
        return false;
    Header next;
    HeaderStatus s = readHeader(file, h.endOffset(), next);
    return s == HeaderStatus::End || (s == HeaderStatus::Ok && knownMethod(next.method));
}

// Transfers in 128-byte blocks padded the last one with 0x1A (or zeros):
// such a tail after the last entry is no damage.
bool onlyPadding(HeaderBytes &file, uint64_t pos) {
    constexpr uint64_t kBlock = 1024;
    if (file.size() - pos > kBlock)
        return false;
    uint8_t tail[kBlock];
    const size_t n = file.readAt(pos, tail, static_cast<size_t>(file.size() - pos));
    return std::all_of(tail, tail + n, [](uint8_t b) { return b == 0x1A || b == 0x00; });
}

} // namespace

std::optional<uint64_t> locateArchive(const InputFile &input) {
    HeaderBytes file(input);
    Header h;
    if (readHeader(file, 0, h) == HeaderStatus::Ok)
        return 0;
    uint8_t magic[2] = {};
    if (file.readAt(0, magic, 2) != 2)
        return std::nullopt;
    const bool dosStub = magic[0] == 'M' && magic[1] == 'Z';
    const bool humanStub = magic[0] == 'H' && magic[1] == 'U';
    if (!dosStub && !humanStub)
        return std::nullopt;

    const size_t window = static_cast<size_t>(std::min<uint64_t>(file.size(), kStubScanLimit + 32));
    std::vector<uint8_t> buf(window);
    const size_t got = file.readAt(0, buf.data(), buf.size());
    for (size_t p = 2; p + 22 <= got; ++p) {
        // Cheap filter first: "-xxx-" at +2 and a level byte at +20.
        if (buf[p + 2] != '-' || buf[p + 6] != '-' || buf[p + 20] > 3 || buf[p] == 0)
            continue;
        if (readHeader(file, p, h) == HeaderStatus::Ok && knownMethod(h.method) && followedByArchive(file, h))
            return p;
    }
    return std::nullopt;
}

Directory readDirectory(const InputFile &input, uint64_t start) {
    HeaderBytes file(input);
    Directory dir;
    dir.start = start;
    uint64_t pos = start;
    while (true) {
        if (pos >= file.size())
            break;
        Header h;
        HeaderStatus s = readHeader(file, pos, h);
        if (s == HeaderStatus::End)
            break;
        if (s != HeaderStatus::Ok) {
            if (!dir.entries.empty() && onlyPadding(file, pos))
                break;
            dir.end = s == HeaderStatus::Truncated ? Directory::End::Truncated : Directory::End::Damaged;
            break;
        }
        const bool cut = h.endOffset() > file.size();
        dir.entries.push_back(std::move(h));
        if (cut) {
            dir.end = Directory::End::Truncated;
            dir.lastEntryTruncated = true;
            break;
        }
        pos = dir.entries.back().endOffset();
    }
    return dir;
}

} // namespace archcore::lzh
