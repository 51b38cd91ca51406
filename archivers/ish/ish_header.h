// The header line of an ish file: what it says and whether it is one.
#pragma once

#include "archivers/ish/ish_variant.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>

namespace ish {

struct Header {
    Variant variant = Variant::Jis7; // encoding of the body lines
    bool jis8Header = false;         // the header line itself is a jis8 line
    uint8_t volume = 0;              // 0 single file, 1..99 volume of a set
    uint32_t size = 0;               // bytes of the whole file
    std::string name;                // 8.3 name as stored (raw bytes, no sanitising)
    uint8_t os = 0;
    uint8_t flags = 0;
    uint32_t dosTime = 0;             // MS-DOS packed local date and time
    int32_t zoneWest = 0;             // seconds west of UTC of the encoding machine
    uint16_t fileCrc16 = 0;           // multi-volume only
    uint32_t fileCrc32 = 0;           // multi-volume only
    uint32_t volumeSize = 0;          // multi-volume only: nominal bytes per volume
    uint16_t volumeCrc16 = 0;         // multi-volume only
    std::array<uint8_t, 42> setKey{}; // header bytes 2..43: equal for the volumes of one set

    bool multiVolume() const { return volume != 0; }
    uint32_t volumeCount() const;    // 1 for a single file
    uint64_t offsetOfVolume() const; // first file byte this volume holds
    uint32_t bytesInThisVolume() const;
};

// Tries a cleaned text line as a header line. Accepts only a line that decodes,
// has a correct line CRC, line number 0, a known variant with its standard line
// length, and a consistent multi-volume description.
std::optional<Header> parseHeaderLine(const uint8_t *text, size_t size);

// Raw bytes of the header line (63 or 69) for comparing copies.
struct HeaderLine {
    std::array<uint8_t, 69> raw{};
    int length = 0;
    bool operator==(const HeaderLine &) const = default;
};
std::optional<HeaderLine> decodeHeaderLine(const uint8_t *text, size_t size);
std::optional<Header> parseHeader(const HeaderLine &line);

} // namespace ish
