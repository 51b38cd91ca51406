// A ZIP archive's central directory as the reader keeps it while it
// extracts: of each record the fields its checks use, in 40 bytes, and the
// stored names in one buffer (libarchive keeps a directory of its own).
#pragma once

#include "archivers/core/entry.h"
#include "archivers/core/input_file.h"
#include "archivers/unzip32/zip_layout.h"

#include <cstddef>
#include <cstdint>
#include <iterator>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace unzip32 {

// One central directory record, handed out by value; raw lies in the
// directory it came from and lives as long as that.
struct CentralName {
    std::string_view raw;      // name bytes as stored
    bool utf8 = false;         // general-purpose flag bit 11
    bool encrypted = false;    // flag bit 0
    bool symlink = false;      // Unix attributes say symbolic link
    uint8_t host = 0;          // "version made by" system: 0 MS-DOS, 3 Unix, 11 NTFS ...
    uint64_t size = 0;         // uncompressed size (0xFFFFFFFF for Zip64 entries)
    uint32_t crc = 0;          // CRC32 of the data
    uint64_t localOffset = 0;  // of its local header (0xFFFFFFFF for Zip64 entries)
    uint16_t method = 0;       // compression method
    uint64_t recordOffset = 0; // file offset of the central record
    // The exact modification time of its extra fields, when one holds it
    // (extended timestamp, NTFS, then Unix); otherwise the DOS time applies.
    std::optional<archcore::Timestamp> mtime;
};

class CentralDirectory {
  public:
    CentralDirectory() = default;
    // The records of layout's central directory, in its order: as many as
    // read whole from its start (none for a directory above 256 MB).
    CentralDirectory(const archcore::InputFile &file, const ZipLayout &layout);

    size_t size() const { return records_.size(); }
    CentralName operator[](size_t i) const;
    // Puts the records in the order of their local headers (records of one
    // offset keep theirs).
    void sortByLocalOffset();

    // The records in order, each made on request.
    class Iterator {
      public:
        using iterator_category = std::input_iterator_tag;
        using value_type = CentralName;
        using difference_type = std::ptrdiff_t;
        using pointer = void;
        using reference = CentralName;

        Iterator(const CentralDirectory &directory, size_t i) : directory_(&directory), i_(i) {}
        CentralName operator*() const { return (*directory_)[i_]; }
        Iterator &operator++() {
            ++i_;
            return *this;
        }
        Iterator operator++(int) {
            Iterator before = *this;
            ++i_;
            return before;
        }
        bool operator==(const Iterator &other) const { return i_ == other.i_; }

      private:
        const CentralDirectory *directory_;
        size_t i_;
    };
    Iterator begin() const { return {*this, 0}; }
    Iterator end() const { return {*this, records_.size()}; }

  private:
    struct Record {
        int64_t mtimeSeconds;
        uint32_t mtimeNanoseconds;
        uint32_t size;
        uint32_t crc;
        uint32_t localOffset;
        uint32_t recordAt; // from the directory's start (at most 256 MB)
        uint32_t nameAt;   // in names_
        uint16_t nameLength;
        uint16_t method;
        uint8_t host;
        uint8_t flags; // kUtf8, kEncrypted, kSymlink, kHasTime
    };
    static_assert(sizeof(Record) == 40);

    uint64_t cdStart_ = 0;
    std::vector<Record> records_;
    std::string names_;
};

// The best modification time in a central directory record's extra fields.
std::optional<archcore::Timestamp> extraFieldTime(const unsigned char *extra, size_t size);

// The records of the central directory, in its order.
CentralDirectory readCentralNames(const archcore::InputFile &file, const ZipLayout &layout);

} // namespace unzip32
