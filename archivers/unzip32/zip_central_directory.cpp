/*
 * Loads a ZIP central directory into memory once and keeps it as small fixed-size records plus one
 * string with the names joined together. The constructor walks the raw bytes twice, first to size
 * both containers and then to fill them, taking an exact time from the extra fields where there is
 * one. Indexing rebuilds a full CentralName from a record on each call. A directory that is too
 * large or cannot be read in full leaves the object empty, with no error reported.
 */
#include "archivers/unzip32/zip_central_directory.h"

#include "archivers/core/little_endian.h"

#include <algorithm>

namespace unzip32 {
namespace {

using archcore::le16;
using archcore::le32;
using archcore::le64;

constexpr uint32_t kCentralSig = 0x02014b50;
// Limits the buffer the directory is read into, and keeps the 32-bit recordAt and nameAt from
// overflowing.
constexpr uint64_t kLargestDirectory = 256u << 20;

// Bits of Record::flags, not the ZIP format's own: general-purpose bit 11 is stored here as 1.
enum : uint8_t { kUtf8 = 1, kEncrypted = 2, kSymlink = 4, kHasTime = 8 };

// Calls take(pos, nameLength, extraLength) for each record of cd that is
// read whole from its start, in order.
template <typename Take> void walkRecords(const std::vector<unsigned char> &cd, Take take) {
    size_t pos = 0;
    while (pos + 46 <= cd.size() && le32(&cd[pos]) == kCentralSig) {
        const size_t nameLen = le16(&cd[pos + 28]);
        const size_t extraLen = le16(&cd[pos + 30]);
        const size_t commentLen = le16(&cd[pos + 32]);
        // Only the 46 fixed bytes and the name have to fit. A last record whose extra field or
        // comment runs past the end is still taken, so take must check extraLen before it reads
        // there; pos then lies beyond the end and the loop stops.
        if (pos + 46 + nameLen > cd.size())
            break;
        take(pos, nameLen, extraLen);
        pos += 46 + nameLen + extraLen + commentLen;
    }
}

} // namespace

CentralDirectory::CentralDirectory(const archcore::InputFile &file, const ZipLayout &layout)
    : cdStart_(layout.cdStart) {
    if (layout.cdSize > kLargestDirectory)
        return;
    std::vector<unsigned char> cd(static_cast<size_t>(layout.cdSize));
    if (file.readAt(layout.cdStart, cd.data(), cd.size()) != cd.size())
        return;
    // Counted first, so that both hold exactly what they need.
    size_t count = 0, nameBytes = 0;
    walkRecords(cd, [&](size_t, size_t nameLen, size_t) {
        ++count;
        nameBytes += nameLen;
    });
    records_.reserve(count);
    names_.reserve(nameBytes);
    walkRecords(cd, [&](size_t pos, size_t nameLen, size_t extraLen) {
        const unsigned char *c = &cd[pos];
        const uint16_t flags = le16(c + 8);
        const uint8_t host = c[5];
        const uint32_t external = le32(c + 38);
        Record record{};
        record.size = le32(c + 24);
        record.crc = le32(c + 16);
        record.localOffset = le32(c + 42);
        record.recordAt = static_cast<uint32_t>(pos);
        // Must be read before the name is appended below, while the size of names_ is still where
        // this name will start.
        record.nameAt = static_cast<uint32_t>(names_.size());
        record.nameLength = static_cast<uint16_t>(nameLen);
        record.method = le16(c + 10);
        record.host = host;
        // For host 3 the upper 16 bits of the external attributes are the Unix mode, and the mask
        // leaves its file type: 0120777 becomes 0120000, a symbolic link.
        record.flags = ((flags & 0x0800) ? kUtf8 : 0) | ((flags & 0x0001) ? kEncrypted : 0) |
                       (host == 3 && ((external >> 16) & 0170000) == 0120000 ? kSymlink : 0);
        // When the extra field is cut off, kHasTime stays clear and operator[] leaves mtime empty.
        if (pos + 46 + nameLen + extraLen <= cd.size())
            if (const std::optional<archcore::Timestamp> time = extraFieldTime(c + 46 + nameLen, extraLen)) {
                record.flags |= kHasTime;
                record.mtimeSeconds = time->seconds;
                record.mtimeNanoseconds = time->nanoseconds;
            }
        names_.append(reinterpret_cast<const char *>(c + 46), nameLen);
        records_.push_back(record);
    });
}

// The index is not checked: i must be below size().
CentralName CentralDirectory::operator[](size_t i) const {
    const Record &record = records_[i];
    CentralName name;
    name.raw = std::string_view(names_).substr(record.nameAt, record.nameLength);
    name.utf8 = (record.flags & kUtf8) != 0;
    name.encrypted = (record.flags & kEncrypted) != 0;
    name.symlink = (record.flags & kSymlink) != 0;
    name.host = record.host;
    name.size = record.size;
    name.crc = record.crc;
    name.localOffset = record.localOffset;
    name.method = record.method;
    name.recordOffset = cdStart_ + record.recordAt;
    if (record.flags & kHasTime)
        name.mtime = archcore::Timestamp{record.mtimeSeconds, record.mtimeNanoseconds};
    return name;
}

// Changes which record an index stands for. names_ can stay as it is, because each record carries
// its own nameAt. Zip64 entries with offset 0xFFFFFFFF go last, in directory order.
void CentralDirectory::sortByLocalOffset() {
    const auto before = [](const Record &a, const Record &b) { return a.localOffset < b.localOffset; };
    // Writers put the directory in the order of the local headers: most
    // archives need no sort (nor its buffer).
    if (!std::is_sorted(records_.begin(), records_.end(), before))
        std::stable_sort(records_.begin(), records_.end(), before);
}

CentralDirectory readCentralNames(const archcore::InputFile &file, const ZipLayout &layout) {
    return CentralDirectory(file, layout);
}

// Collects one candidate per kind and chooses after the loop, so the order of different kinds of
// field does not matter. Within a kind, a later extended timestamp or NTFS time replaces the
// earlier one, while the first Unix time stays.
std::optional<archcore::Timestamp> extraFieldTime(const unsigned char *extra, size_t size) {
    // 100 ns intervals between 1601-01-01 and 1970-01-01, both UTC.
    constexpr uint64_t kNtfsEpoch = 116444736000000000ull;
    std::optional<archcore::Timestamp> stamp, ntfs, unix;
    for (size_t pos = 0; pos + 4 <= size;) {
        const uint16_t id = le16(extra + pos);
        const size_t length = le16(extra + pos + 2);
        const unsigned char *field = extra + pos + 4;
        // A field that claims more bytes than are left ends the walk; times found before it still
        // count.
        if (pos + 4 + length > size)
            break;
        if (id == 0x5455 && length >= 5 && (field[0] & 1) != 0) {
            // Extended timestamp: flags, then the modification time first.
            stamp = archcore::Timestamp{static_cast<int64_t>(le32(field + 1)), 0};
        } else if (id == 0x000a && length >= 4) {
            // NTFS: reserved, then tagged attributes; tag 1 holds mtime, atime, ctime.
            for (size_t at = 4; at + 4 <= length;) {
                const uint16_t tag = le16(field + at), tagSize = le16(field + at + 2);
                if (at + 4 + tagSize > length)
                    break;
                // The three times take 8 bytes each, hence 24, though only the first is used.
                if (tag == 1 && tagSize >= 24) {
                    const uint64_t ticks = le64(field + at + 4);
                    if (ticks >= kNtfsEpoch) {
                        const uint64_t since = ticks - kNtfsEpoch;
                        // Splits ticks into seconds and a remainder: 15000001 ticks give 1 s and
                        // 500000100 ns.
                        ntfs = archcore::Timestamp{static_cast<int64_t>(since / 10000000),
                                                   static_cast<uint32_t>(since % 10000000) * 100};
                    } else {
                        const uint64_t before = kNtfsEpoch - ticks;
                        // Before 1970 the seconds are rounded down so that the nanoseconds count
                        // forward from them: one tick before the epoch gives -1 s and 999999900
                        // ns. The outer remainder below turns a full 10000000 into 0 when the time
                        // falls on a whole second.
                        const int64_t seconds = -static_cast<int64_t>((before + 9999999) / 10000000);
                        ntfs = archcore::Timestamp{
                            seconds, static_cast<uint32_t>((10000000 - before % 10000000) % 10000000) * 100};
                    }
                }
                at += 4 + tagSize;
            }
        } else if ((id == 0x5855 || id == 0x000d) && length >= 8 && !unix) {
            // Old Info-ZIP Unix and PKWARE Unix: access time, then modification time.
            unix = archcore::Timestamp{static_cast<int64_t>(le32(field + 4)), 0};
        }
        pos += 4 + length;
    }
    // Precision does not decide: an extended timestamp in whole seconds wins over an NTFS time in
    // 100 ns steps.
    if (stamp)
        return stamp;
    if (ntfs)
        return ntfs;
    return unix;
}

} // namespace unzip32
