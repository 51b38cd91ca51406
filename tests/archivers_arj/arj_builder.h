// Writes small ARJ archives with hand-picked headers (stored data only), for
// names and entry kinds that the arj program itself will not produce.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct BuiltEntry {
    std::string name;     // raw bytes
    std::string data;     // stored (method 0)
    uint8_t hostOs = 0;   // 0 DOS, 2 UNIX
    uint8_t fileType = 0; // 0 file, 3 folder, 6 special
    uint8_t flags = 0x10;
    uint8_t method = 0;
    uint16_t mode = 0x20;
    uint32_t mtime = 0x56CF528F;
    std::string unixSpecial; // payload of a "U" extended header, if any
    bool badCrc = false;     // data CRC off by one
};

std::string buildArj(const std::vector<BuiltEntry> &entries, uint8_t lastChapter = 0);
// The pieces, for archives assembled by hand: the main header block, one
// entry's header block (its data not included; compressedSize replaces the
// data's size when given), and the end marker.
std::string arjMainBlock(uint8_t lastChapter = 0);
std::string arjLocalBlock(const BuiltEntry &entry, uint8_t lastChapter = 0, int64_t compressedSize = -1);
std::string arjEndMarker();
// A "U" extended-header payload for a symlink to target.
std::string symlinkPayload(const std::string &target);
bool writeFile(const std::string &path, const std::string &bytes);
