/*
 * Finds an ARJ archive in a byte source, walks its headers and decodes the data of single entries.
 * open() comes first: it searches for the main header and leaves pos_ at the first entry. Each
 * successful next() then reads one header through readBlock() and moves pos_ past that entry's
 * data without reading it. extract() works from the offsets in the header it is given and leaves
 * pos_ alone, so it can be called between calls of next(). Headers are checked by their own CRCs,
 * entry data by size and CRC after decoding.
 */
#include "archivers/arj/archive_reader.h"

#include <algorithm>
#include <cstring>

#include "archivers/arj/crc32.h"
#include "archivers/arj/fast_method_decoder.h"
#include "archivers/arj/static_huffman_decoder.h"

namespace arj {

const char *describe(ReadStatus status) {
    switch (status) {
    case ReadStatus::Ok:
        return "ok";
    case ReadStatus::End:
        return "end of archive";
    case ReadStatus::NotArchive:
        return "not an ARJ archive";
    case ReadStatus::BadHeader:
        return "bad header";
    case ReadStatus::HeaderCrc:
        return "header CRC error";
    case ReadStatus::Truncated:
        return "archive is truncated";
    case ReadStatus::DataAfterEnd:
        return "an entry follows the end marker: a header before it is damaged";
    }
    return "unknown";
}

ArchiveReader::ArchiveReader(ByteSource &source, uint64_t scanLimit)
    : source_(source), scanLimit_(scanLimit) {}

// Compares by subtraction because offset + size could overflow; the first test keeps the
// subtraction from wrapping below zero.
bool ArchiveReader::readExact(uint64_t offset, uint8_t *buffer, size_t size) {
    if (offset > source_.size() || size > source_.size() - offset)
        return false;
    return source_.readAt(offset, buffer, size) == size;
}

// Searches from offset to the end of the source for a block with the header signature, a size in
// range and a matching CRC. readBlock() uses it to tell a true end of the archive from an end
// marker with entries behind it.
bool ArchiveReader::entryFollows(uint64_t offset) {
    constexpr size_t kWindow = 64 * 1024;
    // The 4 extra bytes let a signature and size that begin on the last byte of a window be read
    // whole.
    std::vector<uint8_t> buffer(kWindow + 4);
    uint8_t basic[kMaxBasicSize + 4];
    for (uint64_t base = offset; base < source_.size(); base += kWindow) {
        const size_t got = source_.readAt(base, buffer.data(), buffer.size());
        for (size_t i = 0; i + 4 <= got && i < kWindow; ++i) {
            if (buffer[i] != 0x60 || buffer[i + 1] != 0xEA)
                continue;
            const size_t basicSize = readU16(buffer.data() + i + 2);
            if (basicSize < kMinBasicSize || basicSize > kMaxBasicSize ||
                !readExact(base + i + 4, basic, basicSize + 4))
                continue;
            // A main header does not count, so a second archive appended to this one is not by
            // itself taken for a lost entry.
            if (basic[6] != kTypeMain && crc32Update(0, basic, basicSize) == readU32(basic + basicSize))
                return true;
        }
    }
    return false;
}

// `candidate` points at pos and holds `available` bytes (at least 4).
bool ArchiveReader::isMainHeaderAt(uint64_t pos, const uint8_t *candidate, size_t available) {
    const size_t basicSize = readU16(candidate + 2);
    if (basicSize < kMinBasicSize || basicSize > kMaxBasicSize)
        return false;
    if (pos + 4 + basicSize + 4 > source_.size())
        return false;
    uint8_t block[kMaxBasicSize + 4];
    const uint8_t *basic;
    // Uses the caller's buffer when it holds the prefix, the basic header and the CRC; otherwise
    // the block is read from the source.
    if (available >= 4 + basicSize + 4) {
        basic = candidate + 4;
    } else {
        if (!readExact(pos + 4, block, basicSize + 4))
            return false;
        basic = block;
    }
    // The first byte gives the offset at which the strings begin, so it must lie within the block.
    const size_t first = basic[0];
    if (first < kMinBasicSize || first > basicSize || basic[6] != kTypeMain)
        return false;
    if (crc32Update(0, basic, basicSize) != readU32(basic + basicSize))
        return false;
    // The string there must end in a zero byte inside the block. With first equal to basicSize
    // nothing is left to search and the candidate is refused.
    return std::memchr(basic + first, 0, basicSize - first) != nullptr;
}

ReadStatus ArchiveReader::open() {
    constexpr size_t kWindow = 64 * 1024;
    // Longer than the window by the largest block with its prefix and CRC, so a header starting on
    // the window's last byte is still complete in the buffer if the source holds it.
    std::vector<uint8_t> buffer(kWindow + kMaxBasicSize + 8);
    const uint64_t limit = std::min(source_.size(), scanLimit_);
    uint64_t found = UINT64_MAX;
    for (uint64_t base = 0; base < limit && found == UINT64_MAX; base += kWindow) {
        const size_t got = source_.readAt(base, buffer.data(), buffer.size());
        if (got < 4)
            break;
        // Stops 3 bytes short of what was read, so that the 4-byte prefix can be looked at: with
        // got = 10 the last i is 6, which uses bytes 6 to 9. The last bound keeps a header from
        // being accepted at or beyond the scan limit.
        const size_t scanEnd = static_cast<size_t>(std::min<uint64_t>({kWindow, got - 3, limit - base}));
        for (size_t i = 0; i < scanEnd; ++i) {
            const void *hit = std::memchr(buffer.data() + i, 0x60, scanEnd - i);
            if (!hit)
                break;
            // Jumps to the next 0x60; if it starts no valid header, the loop's ++i goes on one
            // byte behind it.
            i = static_cast<const uint8_t *>(hit) - buffer.data();
            if (buffer[i + 1] == 0xEA && isMainHeaderAt(base + i, buffer.data() + i, got - i)) {
                found = base + i;
                break;
            }
        }
    }
    if (found == UINT64_MAX)
        return ReadStatus::NotArchive;
    pos_ = found;
    std::vector<uint8_t> basic;
    const ReadStatus status = readBlock(basic, nullptr);
    // End makes no sense for a main header, so open() reports it as BadHeader and never returns
    // End.
    if (status != ReadStatus::Ok)
        return status == ReadStatus::End ? ReadStatus::BadHeader : status;
    main_ = *parseMainHeader(basic.data(), basic.size());
    main_.offset = found;
    return ReadStatus::Ok;
}

// Reads the block at pos_: prefix, basic header, CRC, then the extended headers. With local null,
// as for the main header, the strings are only checked and nothing is parsed. pos_ moves when the
// whole block is good or an end marker is met; after other failures it still points at the bad
// block.
ReadStatus ArchiveReader::readBlock(std::vector<uint8_t> &basic, LocalHeader *local) {
    uint8_t prefix[4];
    if (!readExact(pos_, prefix, 4))
        return ReadStatus::Truncated;
    if (readU16(prefix) != kHeaderId)
        return ReadStatus::BadHeader;
    const size_t basicSize = readU16(prefix + 2);
    // A size of 0 is the end marker: 4 bytes in all, with no CRC or extended headers behind it.
    if (basicSize == 0) {
        pos_ += 4;
        return entryFollows(pos_) ? ReadStatus::DataAfterEnd : ReadStatus::End;
    }
    if (basicSize < kMinBasicSize || basicSize > kMaxBasicSize)
        return ReadStatus::BadHeader;
    basic.resize(basicSize + 4);
    if (!readExact(pos_ + 4, basic.data(), basicSize + 4))
        return ReadStatus::Truncated;
    if (crc32Update(0, basic.data(), basicSize) != readU32(basic.data() + basicSize))
        return ReadStatus::HeaderCrc;
    // Drops the CRC that was read along, so that the caller gets the header bytes alone.
    basic.resize(basicSize);
    if (local) {
        auto parsed = parseLocalHeader(basic.data(), basicSize);
        if (!parsed)
            return ReadStatus::BadHeader;
        *local = std::move(*parsed);
    } else if (!splitBasicStrings(basic.data(), basicSize)) {
        return ReadStatus::BadHeader;
    }
    // Past the prefix, the basic header and its CRC: a 40-byte header at 1000 gives 1048.
    uint64_t at = pos_ + 4 + basicSize + 4;
    // The extended headers: each a size, the bytes and their CRC, until a size of 0.
    bool continuesSpecial = false;
    for (;;) {
        uint8_t sizeField[2];
        if (!readExact(at, sizeField, 2))
            return ReadStatus::Truncated;
        at += 2;
        const size_t extSize = readU16(sizeField);
        if (extSize == 0)
            break;
        extended_.resize(extSize + 4);
        if (!readExact(at, extended_.data(), extSize + 4))
            return ReadStatus::Truncated;
        if (crc32Update(0, extended_.data(), extSize) != readU32(extended_.data() + extSize))
            return ReadStatus::HeaderCrc;
        at += extSize + 4;
        // A 'U' header whose second byte is 1 is continued by the next one, and that next one must
        // not be parsed as a start of its own. With second bytes 1, 0, 0 the first is parsed, the
        // second skipped, and the third parsed only if specialKind is still unset.
        if (local && extSize >= 2 && extended_[0] == 'U' && !local->specialKind && !continuesSpecial)
            parseUnixSpecial(extended_.data() + 2, extSize - 2, *local);
        continuesSpecial = extSize >= 2 && extended_[0] == 'U' && extended_[1] == 1;
    }
    pos_ = at;
    return ReadStatus::Ok;
}

ReadStatus ArchiveReader::next(LocalHeader &header) {
    std::vector<uint8_t> basic;
    header = LocalHeader{};
    const uint64_t start = pos_;
    const ReadStatus status = readBlock(basic, &header);
    if (status != ReadStatus::Ok)
        return status;
    header.offset = start;
    header.dataOffset = pos_;
    // readBlock() has read everything up to pos_, so pos_ is not beyond the size and the
    // subtraction cannot wrap.
    if (header.compressedSize > source_.size() - pos_)
        return ReadStatus::Truncated;
    pos_ += header.compressedSize;
    return ReadStatus::Ok;
}

DecodeStatus ArchiveReader::extract(const LocalHeader &header, const ChunkSink &sink) {
    return extract(header, sink, source_);
}

// The entry's bytes pass through checking, which updates CRC and count before handing them to the
// sink. The sink therefore has the data before the final checks are made, and the output counts as
// good only when Ok is returned.
DecodeStatus ArchiveReader::extract(const LocalHeader &header, const ChunkSink &sink, ByteSource &data) {
    uint32_t crc = 0;
    uint64_t produced = 0;
    const ChunkSink checking = [&](const uint8_t *bytes, size_t size) {
        crc = crc32Update(crc, bytes, size);
        produced += size;
        return sink(bytes, size);
    };
    DecodeStatus status;
    switch (header.method) {
    case 0: {
        // Method 0 stores the data as it is, so both sizes must agree.
        if (header.compressedSize != header.originalSize)
            return DecodeStatus::SizeMismatch;
        // An empty entry gives an empty chunk; the loop is then skipped and the CRC stays 0.
        std::vector<uint8_t> chunk(std::min<size_t>(header.originalSize, LzWindow::kChunk));
        uint64_t offset = header.dataOffset;
        uint64_t left = header.originalSize;
        status = DecodeStatus::Ok;
        while (left > 0) {
            const size_t part = static_cast<size_t>(std::min<uint64_t>(left, chunk.size()));
            if (data.readAt(offset, chunk.data(), part) != part) {
                status = DecodeStatus::Truncated;
                break;
            }
            if (!checking(chunk.data(), part)) {
                status = DecodeStatus::Stopped;
                break;
            }
            offset += part;
            left -= part;
        }
        break;
    }
    case 1:
    case 2:
    case 3:
        status = decodeStaticHuffman(kArjParams, data, header.dataOffset, header.compressedSize,
                                     header.originalSize, checking);
        break;
    case 4:
        // Method 4 of the 1.x pre-releases was a different scheme.
        if (header.archiverVersion == 1)
            return DecodeStatus::Unsupported;
        status =
            decodeFastMethod(data, header.dataOffset, header.compressedSize, header.originalSize, checking);
        break;
    default:
        return DecodeStatus::Unsupported;
    }
    if (status != DecodeStatus::Ok)
        return status;
    // Tested before the CRC, so that output of the wrong length is reported as Truncated and not
    // as a CRC mismatch.
    if (produced != header.originalSize)
        return DecodeStatus::Truncated;
    if (crc != header.crc)
        return DecodeStatus::CrcMismatch;
    return DecodeStatus::Ok;
}

bool checkArchive(ByteSource &source) {
    // The same search as extraction: a main header that validates (size,
    // type, CRC) behind any stub, within the scan limit.
    ArchiveReader reader(source);
    // Only the main header and its extended headers are read; true says nothing about the entries.
    return reader.open() == ReadStatus::Ok;
}

} // namespace arj
