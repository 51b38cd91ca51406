// Walks an ARJ archive: finds the main header (also behind a
// self-extractor stub), then yields one local header per entry and decodes
// an entry's data on request, checking its CRC-32. Memory use is bounded
// whatever the archive's size.
#pragma once

#include <cstdint>
#include <vector>

#include "archivers/arj/arj_headers.h"
#include "archivers/arj/byte_source.h"
#include "archivers/arj/decode_status.h"
#include "archivers/arj/lz_window.h"

namespace arj {

enum class ReadStatus {
    Ok,         // a header was read
    End,        // the end marker was reached
    NotArchive, // no valid main header within the scan limit
    BadHeader,  // a header block where none is valid
    HeaderCrc,  // a header's CRC does not match
    Truncated,  // a header or an entry's data runs past the end of the file
    // A valid local header follows the end marker: a header whose size was
    // damaged to zero reads as the end, with more entries behind it.
    DataAfterEnd,
};

const char *describe(ReadStatus status);

class ArchiveReader {
  public:
    // How far into the file the main header is searched for.
    static constexpr uint64_t kScanLimit = 16u << 20;

    explicit ArchiveReader(ByteSource &source, uint64_t scanLimit = kScanLimit);

    // Finds and reads the main header.
    ReadStatus open();
    const MainHeader &mainHeader() const { return main_; }

    // Reads the next local header. On Truncated, `header` holds the entry
    // whose data runs past the end of the file.
    ReadStatus next(LocalHeader &header);

    // Decodes the data of the header last returned by next() into `sink`
    // and verifies its size and CRC. Entries not extracted are simply not
    // asked for; next() finds the following header by the sizes.
    DecodeStatus extract(const LocalHeader &header, const ChunkSink &sink);
    // The same with the entry's data read from `data` (a GarbledSource).
    DecodeStatus extract(const LocalHeader &header, const ChunkSink &sink, ByteSource &data);

  private:
    bool readExact(uint64_t offset, uint8_t *buffer, size_t size);
    // Whether a local header whose CRC checks out lies between offset and
    // the end of the file (other bytes there, such as recovery data or a mail
    // footer, are no entry).
    bool entryFollows(uint64_t offset);
    bool isMainHeaderAt(uint64_t pos, const uint8_t *candidate, size_t available);
    // Reads the block at pos_: basic header, then the extended-header chain.
    ReadStatus readBlock(std::vector<uint8_t> &basic, LocalHeader *local);

    ByteSource &source_;
    uint64_t scanLimit_;
    uint64_t pos_ = 0;
    MainHeader main_;
    std::vector<uint8_t> extended_;
};

// True when a valid main header lies within the scan limit: at the start,
// or behind a self-extractor stub of any kind.
bool checkArchive(ByteSource &source);

} // namespace arj
