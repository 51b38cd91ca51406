/*
 * Extracts one Deflate64 entry of a ZIP archive into an ExtractSession. decodesDeflate64 tells
 * whether an entry qualifies; extractDeflate64 then has locateData work out the data's place,
 * sizes and CRC32, begins the session's entry and feeds the compressed bytes in chunks to
 * Inflater64. The decoder hands its output to a sink that limits the length, updates the CRC32 and
 * writes. An entry that was begun for writing is ended once with its result, except when the
 * session itself stopped the writing.
 */
#include "archivers/unzip32/zip_deflate64_entry.h"

#include "archivers/core/little_endian.h"
#include "archivers/deflate64/inflater64.h"
#include "archivers/include/archiver_api.h"

#if defined(PELIMOOR_HAVE_LIBDEFLATE)
#include <libdeflate.h>
#else
#include <zlib.h>
#endif

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace unzip32 {
namespace {

using archcore::le16;
using archcore::le32;
using archcore::le64;

constexpr uint32_t kLocalSig = 0x04034b50;
constexpr uint32_t kCentralSig = 0x02014b50;
constexpr size_t kReadChunk = 1 << 20;

// Start with 0 and pass each result to the next call; both libraries continue a CRC32 that way.
uint32_t crc32Update(uint32_t crc, const uint8_t *data, size_t size) {
#if defined(PELIMOOR_HAVE_LIBDEFLATE)
    return libdeflate_crc32(crc, data, size);
#else
    return static_cast<uint32_t>(crc32_z(crc, data, size));
#endif
}

// Where an entry's data lies and what it must give.
struct StoredData {
    uint64_t offset = 0;     // file offset of the first compressed byte
    uint64_t compressed = 0; // compressed size
    uint64_t size = 0;       // uncompressed size
    uint32_t crc = 0;
};

// The central record's sizes and local header offset, the 0xFFFFFFFF ones
// taken from its Zip64 extra field; then the data offset from the local
// header. why says what does not fit.
bool locateData(const archcore::InputFile &file, const ZipLayout &layout, const CentralName &record,
                StoredData &data, std::string &why) {
    unsigned char c[46];
    if (file.readAt(record.recordOffset, c, 46) != 46 || le32(c) != kCentralSig) {
        why = "the central directory record cannot be read";
        return false;
    }
    data.crc = le32(c + 16);
    data.compressed = le32(c + 20);
    data.size = le32(c + 24);
    uint64_t local = le32(c + 42);
    const uint16_t nameLen = le16(c + 28), extraLen = le16(c + 30);
    // 0xFFFFFFFF in a 32-bit field says that the value is in the Zip64 extra field, so the extra
    // data is read only then.
    if (data.compressed == 0xFFFFFFFF || data.size == 0xFFFFFFFF || local == 0xFFFFFFFF) {
        std::vector<unsigned char> extra(extraLen);
        if (file.readAt(record.recordOffset + 46 + nameLen, extra.data(), extra.size()) != extra.size()) {
            why = "the central directory record is cut short";
            return false;
        }
        bool found = false;
        for (size_t pos = 0; pos + 4 <= extra.size() && !found;) {
            const uint16_t id = le16(&extra[pos]), size = le16(&extra[pos + 2]);
            // A field that claims more bytes than are left ends the walk, which is then reported
            // as a missing Zip64 field.
            if (pos + 4 + size > extra.size())
                break;
            if (id == 0x0001) {
                // The 64-bit values of the fields that hold 0xFFFFFFFF, in
                // this order.
                size_t at = pos + 4;
                const size_t end = at + size;
                // Fields with an ordinary value take no room there: when only size and local are
                // 0xFFFFFFFF, size is read from the first 8 bytes and local from the next 8.
                for (uint64_t *field : {&data.size, &data.compressed, &local}) {
                    if (*field != 0xFFFFFFFF)
                        continue;
                    if (at + 8 > end) {
                        why = "the Zip64 extra field is too short";
                        return false;
                    }
                    *field = le64(&extra[at]);
                    at += 8;
                }
                found = true;
            }
            pos += 4 + size;
        }
        if (!found) {
            why = "the Zip64 extra field is missing";
            return false;
        }
    }
    unsigned char h[30];
    const uint64_t header = layout.base + local;
    if (local > layout.cdStart || file.readAt(header, h, 30) != 30 || le32(h) != kLocalSig ||
        le16(h + 8) != kMethodDeflate64) {
        why = "the local header does not match the central directory";
        return false;
    }
    // The local header's own name and extra lengths count, as they may differ from the central
    // record's. With the header at 1000, a name of 8 and 20 extra bytes, the data starts at 1058.
    data.offset = header + 30 + le16(h + 26) + le16(h + 28);
    // Subtracting after the first test, rather than adding, keeps a huge Zip64 size from wrapping
    // past the limit.
    if (data.offset > layout.cdStart || data.compressed > layout.cdStart - data.offset) {
        why = "the data runs past the end of the archive";
        return false;
    }
    return true;
}

} // namespace

bool decodesDeflate64(const archcore::Entry &entry, const CentralName &record) {
    return record.method == kMethodDeflate64 && !record.encrypted &&
           entry.kind == archcore::EntryKind::File && (entry.rawName.empty() || entry.rawName == record.raw);
}

void extractDeflate64(const archcore::InputFile &file, const ZipLayout &layout, const CentralName &record,
                      const archcore::Entry &entry, archcore::ExtractSession &session) {
    const std::string display = entry.name.empty() ? entry.rawName : entry.name;
    StoredData data;
    std::string why;
    if (!locateData(file, layout, record, data, why)) {
        session.outcome().failed(ARC_ERROR_DAMAGED, display, why);
        return;
    }
    // beginEntry sees the size locateData found, whatever the caller's entry says.
    archcore::Entry sized = entry;
    sized.size = data.size;
    if (session.beginEntry(sized) != archcore::ExtractSession::Begin::WriteData)
        return;

    // An empty file may be stored with no compressed bytes at all.
    if (data.compressed == 0 && data.size == 0) {
        // The CRC32 of no bytes is 0.
        if (data.crc != 0)
            session.endEntry(ARC_ERROR_DAMAGED, "CRC error: the entry has no data but a CRC32");
        else
            session.endEntry(0);
        return;
    }

    deflate64::Inflater64 inflater;
    uint32_t crc = 0;
    bool tooLong = false, sessionGaveUp = false;
    const deflate64::Inflater64::Sink sink = [&](const uint8_t *out, size_t n) {
        // Tested before the CRC and the write, so a refused piece reaches neither. The flags keep
        // the two reasons for stopping apart for the result below.
        if (n > data.size - inflater.totalOut()) {
            tooLong = true;
            return false;
        }
        crc = crc32Update(crc, out, n);
        if (!session.writeData(out, n)) {
            sessionGaveUp = true;
            return false;
        }
        return true;
    };
    // At most 1 MiB, less for a small entry; 2.5 MiB of data are read as 1, 1 and 0.5.
    std::unique_ptr<uint8_t[]> buffer(
        new uint8_t[static_cast<size_t>(std::min<uint64_t>(kReadChunk, data.compressed))]);
    deflate64::Status status = deflate64::Status::NeedInput;
    for (uint64_t done = 0; done < data.compressed && status == deflate64::Status::NeedInput;) {
        const size_t want = static_cast<size_t>(std::min<uint64_t>(kReadChunk, data.compressed - done));
        const size_t got = file.readAt(data.offset + done, buffer.get(), want);
        if (got != want) {
            session.endEntry(ARC_ERROR_DAMAGED, "the archive cannot be read to the end of the entry's data");
            return;
        }
        status = inflater.feed(buffer.get(), got, sink);
        done += got;
    }
    // All input is in and the decoder still asks for more, so finish() gives the final status.
    if (status == deflate64::Status::NeedInput)
        status = inflater.finish(sink);

    if (sessionGaveUp)
        return; // the session recorded why
    // The order reports the first cause: a stop by the sink can also leave the size and CRC wrong,
    // and the CRC is compared only when the size fits.
    if (tooLong)
        session.endEntry(ARC_ERROR_DAMAGED, "the data is longer than the size its header states");
    else if (status == deflate64::Status::Damaged)
        session.endEntry(ARC_ERROR_DAMAGED, std::string("damaged Deflate64 data: ") + inflater.error());
    else if (inflater.totalOut() != data.size)
        session.endEntry(ARC_ERROR_DAMAGED, "the data ends before the size its header states");
    else if (crc != data.crc)
        session.endEntry(ARC_ERROR_DAMAGED, "CRC error: the data does not match its CRC32");
    else
        session.endEntry(0);
}

} // namespace unzip32
