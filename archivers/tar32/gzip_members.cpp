/*
 * Decodes a gzip file member by member into blocks supplied by the caller. For each member the
 * header is parsed to find where the deflate data starts, the data is inflated, and the trailer
 * behind it is compared with the inflater's CRC32 and length. The position after the trailer then
 * decides between another member, a clean end and foreign bytes. Output is committed as it is
 * produced, so the caller holds a member's data before its checks have run.
 */
#include "archivers/tar32/gzip_members.h"

#include "archivers/core/little_endian.h"
#include "archivers/core/raw_inflate.h"
#include "archivers/include/archiver_api.h"

#include <zlib.h>

#include <algorithm>
#include <memory>

namespace tar32 {
namespace {

constexpr unsigned char kFlagHcrc = 0x02, kFlagExtra = 0x04, kFlagName = 0x08, kFlagComment = 0x10;

// Whether [from, end of file) holds only zero bytes: the padding that may
// follow the last member. Anything else is a damaged member or foreign data.
bool onlyZerosFrom(const archcore::InputFile &file, uint64_t from) {
    unsigned char buffer[64 * 1024];
    while (from < file.size()) {
        const size_t got = file.readAt(from, buffer, sizeof buffer);
        // Nothing read before the end of the file counts as not padding; it also keeps the loop
        // from spinning in place.
        if (got == 0)
            return false;
        if (std::any_of(buffer, buffer + got, [](unsigned char c) { return c != 0; }))
            return false;
        from += got;
    }
    return true;
}

// Kept apart because only Truncated leads to cutShort in the result, while Damaged comes with its
// own reason in why.
enum class Header { Ok, Truncated, Damaged };

// The member header at offset: its length (to the deflate data) and time.
Header readHeader(const archcore::InputFile &file, uint64_t offset, uint64_t &length, uint32_t &time,
                  std::string &why) {
    unsigned char h[10];
    const size_t got = file.readAt(offset, h, sizeof h);
    // Each field is judged as soon as its bytes are there, before the length check below: a
    // three-byte file with a wrong signature is damaged, not truncated.
    if (got >= 2 && (h[0] != 0x1F || h[1] != 0x8B)) {
        why = "damaged gzip data: incorrect header check";
        return Header::Damaged;
    }
    if (got >= 3 && h[2] != 8) {
        why = "damaged gzip data: unknown compression method";
        return Header::Damaged;
    }
    if (got >= 4 && (h[3] & 0xE0) != 0) {
        why = "damaged gzip data: unknown header flags set";
        return Header::Damaged;
    }
    if (got < sizeof h)
        return Header::Truncated;
    const unsigned char flags = h[3];
    time = archcore::le32(h + 4);
    uint64_t at = offset + sizeof h;
    if (flags & kFlagExtra) {
        unsigned char n[2];
        if (file.readAt(at, n, 2) != 2)
            return Header::Truncated;
        // Skips the two length bytes and the field itself: a stored length of 6 moves at by 8.
        at += 2 + archcore::le16(n);
    }
    // The name and the comment end with a zero byte.
    for (const unsigned char flag : {kFlagName, kFlagComment}) {
        if (!(flags & flag))
            continue;
        unsigned char buffer[4096];
        for (;;) {
            const size_t n = file.readAt(at, buffer, sizeof buffer);
            if (n == 0)
                return Header::Truncated;
            const unsigned char *zero = std::find(buffer, buffer + n, 0);
            // Steps past the text and its zero byte: "a.txt" moves at by 6. Without a zero in the
            // buffer, at moves by all n bytes and the search goes on in the next read.
            at += (zero - buffer) + (zero < buffer + n ? 1 : 0);
            if (zero < buffer + n)
                break;
        }
    }
    if (flags & kFlagHcrc) {
        unsigned char stored[2];
        if (file.readAt(at, stored, 2) != 2)
            return Header::Truncated;
        // The low 16 bits of the CRC32 of the header up to here.
        uLong crc = crc32(0, nullptr, 0);
        std::unique_ptr<unsigned char[]> buffer(new unsigned char[64 * 1024]);
        // Read again from the file in pieces, since the optional fields can make the header longer
        // than a buffer. The range ends at at, which still points to the stored CRC, so that is
        // left out.
        for (uint64_t pos = offset; pos < at;) {
            const size_t n = file.readAt(pos, buffer.get(), std::min<uint64_t>(64 * 1024, at - pos));
            if (n == 0)
                return Header::Truncated;
            crc = crc32(crc, buffer.get(), static_cast<uInt>(n));
            pos += n;
        }
        if ((crc & 0xFFFF) != archcore::le16(stored)) {
            why = "damaged gzip data: header crc mismatch";
            return Header::Damaged;
        }
        at += 2;
    }
    length = at - offset;
    return Header::Ok;
}

} // namespace

GzipResult decodeGzipMembers(const archcore::InputFile &file, GzipOutput &output, size_t inputChunk,
                             void (*mtimeSeen)(void *, int64_t), void *context) {
    GzipResult r;
    archcore::RawInflate inflater;
    std::unique_ptr<uint8_t[]> input(new uint8_t[inputChunk]);
    // Marks the shared result and returns it; the time and byte count gathered so far stay in it.
    const auto truncated = [&r] {
        r.status = ARC_ERROR_DAMAGED;
        r.why = "the gzip data is truncated";
        r.cutShort = true;
        return r;
    };
    bool first = true;
    for (uint64_t member = 0;;) {
        uint64_t headerLength = 0;
        uint32_t time = 0;
        switch (readHeader(file, member, headerLength, time, r.why)) {
        case Header::Truncated:
            return truncated();
        case Header::Damaged:
            r.status = ARC_ERROR_DAMAGED;
            return r;
        case Header::Ok:
            break;
        }
        // Later members do not change the time. A zero time means none is recorded, and then the
        // callback is not called.
        if (first) {
            first = false;
            if (time != 0) {
                r.mtime = time;
                if (mtimeSeen)
                    mtimeSeen(context, time);
            }
        }
        // Every member starts afresh: the CRC and the totals compared with its trailer must cover
        // this member alone.
        inflater.reset();
        const uint64_t start = member + headerLength;
        uint64_t next = start; // file offset of the next input byte
        const uint8_t *in = input.get();
        size_t inSize = 0;
        archcore::RawInflate::Status status = archcore::RawInflate::Status::Progress;
        while (status == archcore::RawInflate::Status::Progress) {
            // Input is read only when the last chunk is used up; a full output block alone does
            // not cause a read.
            if (inSize == 0) {
                inSize = file.readAt(next, input.get(), inputChunk);
                in = input.get();
                next += inSize;
                // The deflate data has not reached its end, yet the file gives no more bytes.
                if (inSize == 0)
                    return truncated();
            }
            size_t capacity = 0;
            uint8_t *out = output.space(capacity);
            if (!out) {
                // status stays 0 here, so stopped is what tells the caller that the data is not
                // complete.
                r.stopped = true;
                return r;
            }
            size_t produced = 0;
            status = inflater.run(in, inSize, out, capacity, produced);
            // Committed before the status is looked at, so bytes decoded ahead of damage still
            // reach the output.
            output.commit(produced);
            r.produced += produced;
        }
        if (status == archcore::RawInflate::Status::NoMemory) {
            r.status = ARC_ERROR_INTERNAL;
            r.why = "out of memory";
            return r;
        }
        if (status == archcore::RawInflate::Status::Damaged) {
            r.status = ARC_ERROR_DAMAGED;
            r.why = std::string("damaged gzip data: ") + inflater.error();
            return r;
        }
        // The trailer: CRC32 and length (modulo 4 GiB) of the member's data.
        const uint64_t trailer = start + inflater.totalIn();
        // The trailer is located by the bytes the inflater consumed, not by next, which may
        // already be a chunk ahead. With start 10 and 100 bytes consumed it lies at 110, and the
        // next member at 118.
        unsigned char t[8];
        if (file.readAt(trailer, t, 8) != 8)
            return truncated();
        if (archcore::le32(t) != inflater.crc()) {
            r.status = ARC_ERROR_DAMAGED;
            r.why = "CRC error: the gzip CRC32 does not match the data";
            return r;
        }
        // The cast applies the same modulo: 5 GiB of data is stored as 1073741824.
        if (archcore::le32(t + 4) != static_cast<uint32_t>(inflater.totalOut())) {
            r.status = ARC_ERROR_DAMAGED;
            r.why = "the gzip length does not match the data";
            return r;
        }
        // Another member may follow (concatenated gzip files), or zero
        // padding to the end of the file. Any other bytes are a member whose
        // header is damaged: its data would be lost.
        member = trailer + 8;
        unsigned char two[2];
        // Two signature bytes are enough to go on; readHeader checks the rest, and a bad header
        // there fails the whole result.
        if (file.readAt(member, two, 2) == 2 && two[0] == 0x1F && two[1] == 0x8B)
            continue;
        // At the exact end of the file there is nothing to scan and the result is a success. A
        // single leftover byte also lands here and must be zero.
        if (!onlyZerosFrom(file, member)) {
            r.status = ARC_ERROR_DAMAGED;
            r.why = "damaged gzip data: the bytes after a member are neither a member nor padding";
            // Set along with the damaged status, so a caller can tell foreign bytes at the end
            // from damage inside a member.
            r.verifiedToEnd = true;
        }
        return r;
    }
}

} // namespace tar32
