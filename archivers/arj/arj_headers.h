// The header blocks of an ARJ archive: the main header and the local header
// of every entry, parsed from a block whose size and CRC were checked.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

namespace arj {

inline constexpr uint16_t kHeaderId = 0xEA60;
inline constexpr size_t kMinBasicSize = 30;
inline constexpr size_t kMaxBasicSize = 2600;
inline constexpr uint8_t kNewestExtractVersion = 11;

enum MainFlags : uint8_t {
    kMainGarbled = 0x01,
    kMainAnsi = 0x02,
    kMainVolume = 0x04,
    kMainDualName = 0x80,
};

enum LocalFlags : uint8_t {
    kLocalGarbled = 0x01,
    kLocalVolume = 0x04,
    kLocalExtFile = 0x08,
    kLocalPathSym = 0x10,
};

enum FileType : uint8_t {
    kTypeBinary = 0,
    kTypeText = 1,
    kTypeMain = 2,
    kTypeDirectory = 3,
    kTypeVolumeLabel = 4,
    kTypeChapterLabel = 5,
    kTypeUnixSpecial = 6,
};

enum HostOs : uint8_t { kHostDos = 0, kHostUnix = 2, kHostNext = 8 };

// Host systems whose time fields are Unix times and whose mode field is a Unix mode.
inline bool hostIsUnix(uint8_t host) {
    return host == kHostUnix || host == kHostNext;
}

struct MainHeader {
    uint64_t offset = 0; // where the header block starts in the file
    uint8_t archiverVersion = 0;
    uint8_t minVersion = 0;
    uint8_t hostOs = 0;
    uint8_t flags = 0;
    uint32_t created = 0;
    uint32_t modified = 0;
    uint8_t encryptionVersion = 0;
    uint8_t lastChapter = 0;
    std::string name;    // raw bytes
    std::string comment; // raw bytes
};

struct LocalHeader {
    uint64_t offset = 0;     // where the header block starts
    uint64_t dataOffset = 0; // first byte of the compressed data
    uint8_t archiverVersion = 0;
    uint8_t minVersion = 0;
    uint8_t hostOs = 0;
    uint8_t flags = 0;
    uint8_t method = 0;
    uint8_t fileType = 0;
    uint8_t garbleModifier = 0; // mixed into the password keystream of a garbled entry
    uint32_t modified = 0;
    uint32_t compressedSize = 0;
    uint32_t originalSize = 0;
    uint32_t crc = 0;
    uint16_t mode = 0;
    uint8_t firstChapter = 0;
    uint8_t lastChapter = 0;
    uint32_t accessed = 0; // 0 when absent
    uint32_t created = 0;  // 0 when absent
    std::string name;      // raw bytes
    std::string comment;   // raw bytes
    // From a UNIX special-file extended header ("U"), when present.
    std::optional<uint8_t> specialKind; // 0 FIFO, 1 hard link, 2 symlink, 3 block, 4 character device
    std::string specialData;            // link target or device number
};

// The basic-header layout checks shared by both kinds: first-size range and
// NUL-terminated name and comment. `basic` holds exactly `size` bytes.
struct BasicStrings {
    std::string name;
    std::string comment;
};
std::optional<BasicStrings> splitBasicStrings(const uint8_t *basic, size_t size);

std::optional<MainHeader> parseMainHeader(const uint8_t *basic, size_t size);
std::optional<LocalHeader> parseLocalHeader(const uint8_t *basic, size_t size);

// Parses the payload of a "U" extended header (type byte and continuation
// byte already removed) into the header's special fields.
void parseUnixSpecial(const uint8_t *payload, size_t size, LocalHeader &header);

inline uint16_t readU16(const uint8_t *p) {
    return static_cast<uint16_t>(p[0] | (p[1] << 8));
}
inline uint32_t readU32(const uint8_t *p) {
    return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) |
           (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[3]) << 24);
}

} // namespace arj
