#include "archivers/unlha32/lzh_directory.h"

#include <algorithm>
#include <cstring>
#include <unordered_set>
#include <vector>

#include "archivers/core/little_endian.h"
#include "archivers/unlha32/lzh_outer_archives.h"

namespace archcore::lzh {
namespace {

bool followedByArchive(HeaderBytes &file, const Header &h) {
    if (h.endOffset() > file.size())
        return false;
    Header next;
    HeaderStatus s = readHeader(file, h.endOffset(), next);
    return s == HeaderStatus::End || (s == HeaderStatus::Ok && knownMethod(next.method));
}

// Most of a header's fixed fields in place (the method's two dashes, its "l"
// or "p", a level of 0 to 3): what a header shows after a byte or two of it
// changed. Random bytes rarely match three of the four.
bool headerShaped(const uint8_t *b) {
    const int marks = (b[2] == '-') + (b[6] == '-') + (b[3] == 'l' || b[3] == 'p') + (b[20] <= 3);
    return marks >= 3;
}

// Where a header's own size fields put the next header, nothing else of it
// validated. b holds at least 32 bytes from offset at.
std::optional<uint64_t> rawEnd(const uint8_t *b, uint64_t at) {
    const uint64_t packed = le32(b + 7);
    switch (b[20]) {
    case 0:
    case 1:
        return at + b[0] + 2 + packed; // level 1 counts its extended headers in packed
    case 2:
        return at + le16(b) + packed;
    case 3:
        return at + le32(b + 24) + packed;
    default:
        return std::nullopt;
    }
}

// End of a DOS program's image as its "MZ" header gives it (pages of 512
// bytes, the last one partly used); none for a Windows program, whose "PE"
// image reaches further. A DOS self-extractor's archive starts there.
std::optional<uint64_t> dosImageEnd(const uint8_t *b, size_t got) {
    if (got < 0x40)
        return std::nullopt;
    const uint32_t lastPage = le16(b + 2), pages = le16(b + 4);
    const uint64_t pe = le32(b + 0x3C);
    if (pages == 0 || lastPage >= 512 ||
        (pe >= 0x40 && pe + 4 <= got && std::memcmp(b + pe, "PE\0\0", 4) == 0))
        return std::nullopt;
    return uint64_t{pages} * 512 - (lastPage ? 512 - lastPage : 0);
}

bool damagedHeaderAt(HeaderBytes &file, uint64_t pos) {
    uint8_t b[32] = {};
    return file.readAt(pos, b, sizeof b) >= 22 && headerShaped(b);
}

// Past a header that does not validate but keeps a header's shape: where its
// sizes lead, when a validated header that is itself followed by one (or by
// the end) stands there.
std::optional<uint64_t> pastDamagedHeader(HeaderBytes &file, uint64_t pos) {
    uint8_t b[32] = {};
    if (file.readAt(pos, b, sizeof b) != sizeof b || !headerShaped(b))
        return std::nullopt;
    const std::optional<uint64_t> next = rawEnd(b, pos);
    if (!next || *next < pos + 22 || *next >= file.size())
        return std::nullopt;
    Header h;
    if (readHeader(file, *next, h) != HeaderStatus::Ok || !knownMethod(h.method) ||
        !followedByArchive(file, h))
        return std::nullopt;
    return next;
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

// Whether everything from pos to the end of the file is 0x00 or 0x1A: the
// padding that may follow an end mark. Anything else there (a header whose
// size bytes were zeroed, and its data) is damage, not the end.
bool paddingToTheEnd(HeaderBytes &file, uint64_t pos) {
    constexpr size_t kChunk = 4096;
    uint8_t chunk[kChunk];
    while (pos < file.size()) {
        const size_t n =
            file.readAt(pos, chunk, static_cast<size_t>(std::min<uint64_t>(kChunk, file.size() - pos)));
        if (n == 0)
            return true;
        if (!std::all_of(chunk, chunk + n, [](uint8_t b) { return b == 0x1A || b == 0x00; }))
            return false;
        pos += n;
    }
    return true;
}

} // namespace

std::optional<ArchiveStart> locateArchive(const InputFile &input) {
    HeaderBytes file(input);
    Header h;
    if (readHeader(file, 0, h) == HeaderStatus::Ok)
        return ArchiveStart{};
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
    // A validated header followed by a damaged one: the archive when no
    // header before it is followed by a valid one.
    std::optional<uint64_t> beforeDamage;
    // Where the sizes of header-shaped bytes that do not validate lead: a
    // damaged first header points at the second.
    std::unordered_set<uint64_t> damagedLeadTo;
    // A ZIP, ARJ or CAB self-extractor may ship an .lzh file: headers inside
    // that archive are not this one's.
    OuterArchives outer(input);
    for (size_t p = 2; p + 22 <= got; ++p) {
        const uint8_t *b = buf.data() + p;
        if (b[2] != '-' && b[6] != '-')
            continue;
        // Cheap filter first: "-xxx-" at +2 and a level byte at +20.
        if (b[2] == '-' && b[6] == '-' && b[20] <= 3 && b[0] != 0 &&
            readHeader(file, p, h) == HeaderStatus::Ok && knownMethod(h.method) &&
            h.endOffset() <= file.size()) {
            if (const std::optional<uint64_t> end = outer.endOfArchiveHolding(p)) {
                p = static_cast<size_t>(*end - 1); // a member's content: go on past that archive
                continue;
            }
            if (followedByArchive(file, h)) {
                if (beforeDamage)
                    return ArchiveStart{*beforeDamage, false};
                const std::optional<uint64_t> image = dosStub ? dosImageEnd(buf.data(), got) : std::nullopt;
                const bool damagedAtImageEnd =
                    image && *image < p && *image + 32 <= got && headerShaped(buf.data() + *image);
                return ArchiveStart{p, damagedLeadTo.count(p) > 0 || damagedAtImageEnd};
            }
            if (!beforeDamage && damagedHeaderAt(file, h.endOffset()))
                beforeDamage = p;
            continue;
        }
        if (p + 32 <= got && headerShaped(b))
            if (const std::optional<uint64_t> end = rawEnd(b, p))
                damagedLeadTo.insert(*end);
    }
    if (beforeDamage)
        return ArchiveStart{*beforeDamage, false};
    return std::nullopt;
}

Directory readDirectory(const InputFile &input, uint64_t start,
                        const std::function<void(const Header &)> &visit) {
    HeaderBytes file(input);
    Directory dir;
    dir.start = start;
    uint64_t pos = start;
    while (true) {
        if (pos >= file.size())
            break;
        Header h;
        HeaderStatus s = readHeader(file, pos, h);
        if (s == HeaderStatus::End) {
            if (!paddingToTheEnd(file, pos + 1))
                dir.end = Directory::End::DataAfterEnd;
            break;
        }
        if (s != HeaderStatus::Ok) {
            if (!dir.offsets.empty() && onlyPadding(file, pos))
                break;
            if (s == HeaderStatus::Invalid && !dir.offsets.empty()) {
                if (const std::optional<uint64_t> next = pastDamagedHeader(file, pos)) {
                    dir.afterDamage.push_back(dir.offsets.size());
                    pos = *next;
                    continue;
                }
            }
            dir.end = s == HeaderStatus::Truncated ? Directory::End::Truncated : Directory::End::Damaged;
            break;
        }
        dir.offsets.push_back(pos);
        visit(h);
        if (h.endOffset() > file.size()) {
            dir.end = Directory::End::Truncated;
            dir.lastEntryTruncated = true;
            break;
        }
        pos = h.endOffset();
    }
    return dir;
}

bool DirectoryHeaders::read(size_t index, Header &out) {
    return readHeader(bytes_, dir_.offsets[index], out) == HeaderStatus::Ok;
}

} // namespace archcore::lzh
