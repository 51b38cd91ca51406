// Writes plain level 0 LZH archives of stored (-lh0-) entries, for tests that
// need many or large entries (the parallel path) or a chosen fault. The CRC
// here is a bit-by-bit CRC-16, independent of the library's table-driven one.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace archtest {

struct StoredEntry {
    std::string name; // raw bytes, "\" separated
    std::string data;
    bool badCrc = false;              // store a CRC that does not match the data
    std::optional<uint16_t> unixMode; // adds the UNIX extension ('U', time, mode, ids)
};

uint16_t bitwiseCrc16(const std::string &data);

// The archive bytes, ending with the end-of-archive mark.
std::string storedLzhArchive(const std::vector<StoredEntry> &entries);

} // namespace archtest
