// The table of contents of a cabinet (CFHEADER, CFFOLDER and CFFILE records),
// read and validated before anything is extracted, and the search for a
// cabinet behind a DOS/Windows "MZ" program stub.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "archivers/core/input_file.h"

namespace archcore::cab {

constexpr uint64_t kStubScanLimit = 8ull * 1024 * 1024;

enum : uint16_t {
    kFlagPrevCabinet = 0x0001,
    kFlagNextCabinet = 0x0002,
    kFlagReservePresent = 0x0004,
};

enum : uint16_t {
    kFolderContinuedFromPrev = 0xFFFD,
    kFolderContinuedToNext = 0xFFFE,
    kFolderContinuedPrevAndNext = 0xFFFF,
};

enum : uint16_t {
    kCompressNone = 0,
    kCompressMszip = 1,
    kCompressQuantum = 2,
    kCompressLzx = 3,
};

enum : uint16_t {
    kAttrReadOnly = 0x01,
    kAttrNameIsUtf8 = 0x80,
};

struct Folder {
    uint32_t dataOffset = 0; // first CFDATA, from the cabinet's start
    uint16_t dataBlocks = 0;
    uint16_t compression = 0; // low four bits of typeCompress
};

// A file record in 24 bytes; its name is in Cabinet::names.
struct File {
    uint32_t size = 0;
    uint32_t folderOffset = 0;
    uint32_t dosDateTime = 0; // date in the high 16 bits
    uint32_t nameAt = 0;      // in Cabinet::names
    uint16_t nameLength = 0;
    uint16_t folder = 0;
    uint16_t attributes = 0;

    bool continued() const { return folder >= kFolderContinuedFromPrev; }
};

struct Cabinet {
    uint64_t offset = 0;    // of "MSCF" in the file
    uint32_t totalSize = 0; // cbCabinet
    uint16_t flags = 0;
    uint8_t dataReserve = 0; // bytes reserved in each CFDATA header
    uint64_t recordsEnd = 0; // end of the last file record, from the cabinet's start
    std::vector<Folder> folders;
    std::vector<File> files;
    std::string names; // the files' names as stored, one after the other

    std::string_view rawName(const File &f) const {
        return std::string_view(names).substr(f.nameAt, f.nameLength);
    }
};

enum class ReadStatus { Ok, NotCabinet, Truncated };

// Reads and checks the header and every folder and file record at offset.
ReadStatus readCabinet(const InputFile &file, uint64_t offset, Cabinet &out);

// A cabinet at offset 0, or the first valid one behind an "MZ" stub that
// starts within scanLimit bytes (one that also fits inside the file).
std::optional<uint64_t> locateCabinet(const InputFile &file, uint64_t scanLimit = kStubScanLimit);

} // namespace archcore::cab
