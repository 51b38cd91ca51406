#include "archivers/unzip32/zip_deflate_entry.h"

#include "archivers/core/little_endian.h"
#include "archivers/core/raw_inflate.h"
#include "archivers/deflate64/inflater64.h"
#include "archivers/include/archiver_api.h"

#if defined(PELIMOOR_HAVE_LIBDEFLATE)
#include <libdeflate.h>
#else
#include <zlib.h>
#endif

#include <algorithm>
#include <initializer_list>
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
constexpr size_t kLeastOutput = 4 << 10; // the output buffer's, however small the stated size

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

enum class Zip64 { Found, Missing, TooShort };

// The 64-bit values from a Zip64 extra field (id 1) for those of fields that
// hold 0xFFFFFFFF, in the order given.
Zip64 zip64Fields(const std::vector<unsigned char> &extra, std::initializer_list<uint64_t *> fields) {
    for (size_t pos = 0; pos + 4 <= extra.size();) {
        const uint16_t id = le16(&extra[pos]), size = le16(&extra[pos + 2]);
        if (pos + 4 + size > extra.size())
            return Zip64::Missing;
        if (id == 0x0001) {
            size_t at = pos + 4;
            const size_t end = at + size;
            for (uint64_t *field : fields) {
                if (*field != 0xFFFFFFFF)
                    continue;
                if (at + 8 > end)
                    return Zip64::TooShort;
                *field = le64(&extra[at]);
                at += 8;
            }
            return Zip64::Found;
        }
        pos += 4 + size;
    }
    return Zip64::Missing;
}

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
    if (data.compressed == 0xFFFFFFFF || data.size == 0xFFFFFFFF || local == 0xFFFFFFFF) {
        std::vector<unsigned char> extra(extraLen);
        if (file.readAt(record.recordOffset + 46 + nameLen, extra.data(), extra.size()) != extra.size()) {
            why = "the central directory record is cut short";
            return false;
        }
        const Zip64 found = zip64Fields(extra, {&data.size, &data.compressed, &local});
        if (found == Zip64::TooShort) {
            why = "the Zip64 extra field is too short";
            return false;
        }
        if (found == Zip64::Missing) {
            why = "the Zip64 extra field is missing";
            return false;
        }
    }
    unsigned char h[30];
    const uint64_t header = layout.base + local;
    if (local > layout.cdStart || file.readAt(header, h, 30) != 30 || le32(h) != kLocalSig ||
        le16(h + 8) != record.method) {
        why = "the local header does not match the central directory";
        return false;
    }
    // Without a data descriptor the local header repeats the CRC32 and the
    // sizes: where they disagree with the central record, one of the two is
    // damaged (a central record damaged to say "empty" would lose the data).
    if ((le16(h + 6) & 0x0008) == 0 && le32(h + 18) != 0xFFFFFFFF && le32(h + 22) != 0xFFFFFFFF &&
        (le32(h + 14) != data.crc || le32(h + 18) != data.compressed || le32(h + 22) != data.size)) {
        why = "the local header's CRC32 or sizes differ from the central directory's";
        return false;
    }
    data.offset = header + 30 + le16(h + 26) + le16(h + 28);
    if (data.offset > layout.cdStart || data.compressed > layout.cdStart - data.offset) {
        why = "the data runs past the end of the archive";
        return false;
    }
    return true;
}

// What decoding one entry's data gave.
struct Decoded {
    bool written = false;     // every byte decoded went to the session
    bool tooLong = false;     // more output than the size the header states
    bool ended = false;       // the stream's final block was reached
    std::string error;        // why the stream is not valid, when it is not
    uint64_t size = 0;        // bytes decoded
    uint64_t streamBytes = 0; // compressed bytes the stream took (after its end)
    uint32_t crc = 0;
};

// Hands decoded bytes to the session's open file while they stay within
// maxSize; false once they do not or the session gave the entry up.
struct EntrySink {
    Decoded &d;
    uint64_t maxSize;
    archcore::ExtractSession &session;
    bool gaveUp = false;
    bool take(const uint8_t *out, size_t n, bool crcKnown) {
        if (n > maxSize - d.size) {
            d.tooLong = true;
            return false;
        }
        if (!crcKnown)
            d.crc = crc32Update(d.crc, out, n);
        d.size += n;
        if (!session.writeData(out, n)) {
            gaveUp = true;
            return false;
        }
        return true;
    }
};

// Decodes the Deflate64 stream at offset, at most available bytes of it.
void decodeDeflate64(const archcore::InputFile &file, uint64_t offset, uint64_t available, EntrySink &sink) {
    Decoded &d = sink.d;
    deflate64::Inflater64 inflater;
    const deflate64::Inflater64::Sink take = [&](const uint8_t *out, size_t n) {
        return sink.take(out, n, false);
    };
    std::unique_ptr<uint8_t[]> buffer(new uint8_t[kReadChunk]);
    deflate64::Status status = deflate64::Status::NeedInput;
    for (uint64_t done = 0; done < available && status == deflate64::Status::NeedInput;) {
        const size_t want = static_cast<size_t>(std::min<uint64_t>(kReadChunk, available - done));
        const size_t got = file.readAt(offset + done, buffer.get(), want);
        if (got == 0)
            break;
        status = inflater.feed(buffer.get(), got, take);
        done += got;
    }
    if (status == deflate64::Status::NeedInput)
        status = inflater.finish(take);
    d.ended = status == deflate64::Status::End;
    if (!d.ended)
        d.error = std::string("damaged Deflate64 data: ") + inflater.error();
    d.streamBytes = inflater.streamBytes();
}

// Decodes the deflate stream at offset, at most available bytes of it, with
// the core's inflate, which keeps the CRC32 as it goes.
void decodeDeflate(const archcore::InputFile &file, uint64_t offset, uint64_t available, EntrySink &sink) {
    Decoded &d = sink.d;
    archcore::RawInflate inflater;
    // Buffers of the entry's size up to a megabyte: most entries are small.
    const size_t inputSize = static_cast<size_t>(std::clamp<uint64_t>(available, 1, kReadChunk));
    const size_t outputSize =
        static_cast<size_t>(std::clamp<uint64_t>(sink.maxSize, kLeastOutput, kReadChunk));
    std::unique_ptr<uint8_t[]> input(new uint8_t[inputSize]);
    std::unique_ptr<uint8_t[]> output(new uint8_t[outputSize]);
    const uint8_t *in = input.get();
    size_t inSize = 0;
    uint64_t done = 0;
    bool inputEnd = false;
    for (;;) {
        if (inSize == 0 && !inputEnd) {
            const size_t want = static_cast<size_t>(std::min<uint64_t>(inputSize, available - done));
            inSize = want > 0 ? file.readAt(offset + done, input.get(), want) : 0;
            in = input.get();
            done += inSize;
            inputEnd = inSize == 0;
        }
        size_t produced = 0;
        const archcore::RawInflate::Status status =
            inflater.run(in, inSize, output.get(), outputSize, produced);
        if (produced > 0 && !sink.take(output.get(), produced, true))
            return;
        if (status == archcore::RawInflate::Status::End) {
            d.ended = true;
            d.crc = inflater.crc();
            d.streamBytes = inflater.totalIn();
            return;
        }
        if (status != archcore::RawInflate::Status::Progress) {
            d.error = status == archcore::RawInflate::Status::NoMemory
                          ? std::string("out of memory")
                          : std::string("damaged deflate data: ") + inflater.error();
            return;
        }
        // The input is used up and nothing more came of it: cut short.
        if (inputEnd && produced == 0) {
            d.error = "damaged deflate data: the stream is cut short";
            return;
        }
    }
}

// Decodes the stream of the given method at offset, at most available bytes
// of it, into the session's open file. maxSize bounds the output when the
// header states a size (UINT64_MAX otherwise).
Decoded decodeStream(uint16_t method, const archcore::InputFile &file, uint64_t offset, uint64_t available,
                     uint64_t maxSize, archcore::ExtractSession &session) {
    Decoded d;
    EntrySink sink{d, maxSize, session};
    if (method == kMethodDeflate)
        decodeDeflate(file, offset, available, sink);
    else
        decodeDeflate64(file, offset, available, sink);
    d.written = !sink.gaveUp;
    return d;
}

// Ends the session's entry by what decoding gave and what it must give.
void endDecoded(const Decoded &d, uint64_t size, uint32_t crc, archcore::ExtractSession &session) {
    if (!d.written)
        return; // the session gave the entry up and recorded why
    if (d.tooLong)
        session.endEntry(ARC_ERROR_DAMAGED, "the data is longer than the size its header states");
    else if (!d.ended)
        session.endEntry(ARC_ERROR_DAMAGED, d.error);
    else if (d.size != size)
        session.endEntry(ARC_ERROR_DAMAGED, "the data ends before the size its header states");
    else if (d.crc != crc)
        session.endEntry(ARC_ERROR_DAMAGED, "CRC error: the data does not match its CRC32");
    else
        session.endEntry(0);
}

// The sizes of a local header's Zip64 extra field for the 32-bit fields that
// hold 0xFFFFFFFF (uncompressed first, then compressed).
bool localZip64Sizes(const archcore::InputFile &file, uint64_t header, const unsigned char *h, uint64_t &size,
                     uint64_t &compressed) {
    const uint16_t nameLen = le16(h + 26), extraLen = le16(h + 28);
    std::vector<unsigned char> extra(extraLen);
    if (file.readAt(header + 30 + nameLen, extra.data(), extra.size()) != extra.size())
        return false;
    return zip64Fields(extra, {&size, &compressed}) == Zip64::Found;
}

} // namespace

bool decodesItself(const archcore::Entry &entry, const CentralName &record) {
    return (record.method == kMethodDeflate || record.method == kMethodDeflate64) && !record.encrypted &&
           entry.kind == archcore::EntryKind::File && (entry.rawName.empty() || entry.rawName == record.raw);
}

void extractDeflated(const archcore::InputFile &file, const ZipLayout &layout, const CentralName &record,
                     const archcore::Entry &entry, archcore::ExtractSession &session) {
    const std::string display = entry.name.empty() ? entry.rawName : entry.name;
    StoredData data;
    std::string why;
    if (!locateData(file, layout, record, data, why)) {
        session.outcome().failed(ARC_ERROR_DAMAGED, display, why);
        return;
    }
    archcore::Entry sized = entry;
    sized.size = data.size;
    if (session.beginEntry(sized) != archcore::ExtractSession::Begin::WriteData)
        return;
    // Even an empty file takes a few bytes of deflate (one empty block): no
    // compressed bytes at all are damaged sizes, not an empty file.
    endDecoded(decodeStream(record.method, file, data.offset, data.compressed, data.size, session), data.size,
               data.crc, session);
}

bool isLocalDeflated(const archcore::InputFile &file, uint64_t header) {
    unsigned char h[30];
    return file.readAt(header, h, 30) == 30 && le32(h) == kLocalSig &&
           (le16(h + 8) == kMethodDeflate || le16(h + 8) == kMethodDeflate64) && (le16(h + 6) & 0x0001) == 0;
}

void extractDeflatedLocal(const archcore::InputFile &file, uint64_t header, const archcore::Entry &entry,
                          archcore::ExtractSession &session) {
    const std::string display = entry.name.empty() ? entry.rawName : entry.name;
    unsigned char h[30];
    if (file.readAt(header, h, 30) != 30 || le32(h) != kLocalSig) {
        session.outcome().failed(ARC_ERROR_DAMAGED, display, "the local header cannot be read");
        return;
    }
    const uint64_t offset = header + 30 + le16(h + 26) + le16(h + 28);
    if (offset > file.size()) {
        session.outcome().failed(ARC_ERROR_DAMAGED, display, "the archive ends inside the local header");
        return;
    }
    const bool descriptor = (le16(h + 6) & 0x0008) != 0;
    uint64_t size = le32(h + 22), compressed = le32(h + 18);
    const uint32_t crc = le32(h + 14);
    const uint16_t method = le16(h + 8);
    const bool zip64 = size == 0xFFFFFFFF || compressed == 0xFFFFFFFF;
    if (zip64 && !localZip64Sizes(file, header, h, size, compressed)) {
        session.outcome().failed(ARC_ERROR_DAMAGED, display, "the Zip64 extra field is missing or too short");
        return;
    }
    archcore::Entry sized = entry;
    if (!descriptor)
        sized.size = size;
    if (session.beginEntry(sized) != archcore::ExtractSession::Begin::WriteData)
        return;
    if (!descriptor) {
        endDecoded(
            decodeStream(method, file, offset, std::min(compressed, file.size() - offset), size, session),
            size, crc, session);
        return;
    }
    // Sizes and CRC32 follow the data, which ends where its stream ends: a
    // data descriptor, with or without its signature, with 32-bit or (Zip64)
    // 64-bit sizes; the form whose compressed size is the stream's is taken,
    // the 64-bit one first when the local header has a Zip64 field.
    const Decoded d = decodeStream(method, file, offset, file.size() - offset, UINT64_MAX, session);
    if (!d.written)
        return;
    if (!d.ended) {
        endDecoded(d, 0, 0, session);
        return;
    }
    unsigned char t[24];
    const size_t got = file.readAt(offset + d.streamBytes, t, sizeof t);
    const size_t skip = got >= 4 && le32(t) == 0x08074b50 ? 4 : 0;
    for (const bool wide : {zip64, !zip64}) {
        if (got < skip + (wide ? 20 : 12))
            continue;
        const uint64_t stated = wide ? le64(t + skip + 4) : le32(t + skip + 4);
        if (stated != d.streamBytes)
            continue;
        endDecoded(d, wide ? le64(t + skip + 12) : le32(t + skip + 8), le32(t + skip), session);
        return;
    }
    session.endEntry(ARC_ERROR_DAMAGED, "no data descriptor matches the data");
}

} // namespace unzip32
