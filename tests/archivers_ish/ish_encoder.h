// A small ish encoder written from the format description, for making test
// and benchmark inputs that the fixtures do not cover.
#pragma once

#include "archivers/ish/ish_variant.h"

#include <cstdint>
#include <string>
#include <vector>

namespace ishtest {

struct EncodeOptions {
    ish::Variant variant = ish::Variant::Jis7;
    std::string base = "FILE";     // up to 8 bytes, stored padded with spaces
    std::string extension = "BIN"; // up to 3 bytes
    uint8_t os = 0x00;
    uint32_t dosTime = 0x20708208; // 1996-03-16 16:16:16
    int32_t zoneWest = -32400;     // UTC+9
    uint8_t flags = 0x03;
    int separatorEvery = 50; // text lines between separator lines; 0 for none
    std::string lineEnd = "\n";
};

// Raw lines (header copies excluded) in the order the encoder writes them.
std::vector<std::vector<uint8_t>> encodeBodyLines(const std::vector<uint8_t> &data, ish::Variant variant);

// One encoded text line for a raw line of `variant` (headers: pass Jis7 or Jis8).
std::string encodeLine(ish::Variant variant, const std::vector<uint8_t> &raw);

// The raw header line of a single file or of volume `volume` of a set.
std::vector<uint8_t> headerRaw(const EncodeOptions &o, uint32_t size, uint8_t volume = 0,
                               uint32_t volumeSize = 0, uint16_t fileCrc16 = 0, uint32_t fileCrc32 = 0,
                               uint16_t volumeCrc16 = 0);

// A complete ish text of a single file: title, three header copies, body, separators.
std::string encodeFile(const std::vector<uint8_t> &data, const EncodeOptions &o);

// The volumes of a multi-volume set with `blocksPerVolume` full blocks each.
std::vector<std::string> encodeVolumes(const std::vector<uint8_t> &data, const EncodeOptions &o,
                                       int blocksPerVolume);

// Encoded text lines of one file (header copies first), without title or separators.
std::vector<std::string> encodeFileLines(const std::vector<uint8_t> &data, const EncodeOptions &o);

} // namespace ishtest
