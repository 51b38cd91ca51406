/*
 * Builds the whole archive in memory, entry by entry. Each header is assembled apart from the
 * output, because its length and checksum bytes stand first but depend on what follows them. The
 * CRC covers the entry's data and the checksum only the header. Multi-byte fields go out low byte
 * first.
 */
#include "tests/archivers_lzh/stored_lzh_writer.h"

namespace archtest {
namespace {

void put32(std::string &out, uint32_t v) {
    for (int i = 0; i < 4; ++i)
        out.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
}

} // namespace

uint16_t bitwiseCrc16(const std::string &data) {
    uint16_t crc = 0;
    for (unsigned char c : data) {
        crc ^= c;
        for (int k = 0; k < 8; ++k)
            crc = (crc & 1) ? static_cast<uint16_t>((crc >> 1) ^ 0xA001) : static_cast<uint16_t>(crc >> 1);
    }
    return crc;
}

std::string storedLzhArchive(const std::vector<StoredEntry> &entries) {
    std::string out;
    for (const StoredEntry &e : entries) {
        std::string h;
        h += "-lh0-";
        put32(h, static_cast<uint32_t>(e.data.size()));
        put32(h, static_cast<uint32_t>(e.data.size()));
        put32(h, 0x5A8C6000u); // 2025-04-12 12:00:00, DOS date and time
        h.push_back('\x20');   // archive attribute
        h.push_back('\0');     // level 0
        h.push_back(static_cast<char>(e.name.size()));
        h += e.name;
        // The XOR below flips eight bits, so the stored CRC can never equal the real one.
        uint16_t crc = bitwiseCrc16(e.data);
        if (e.badCrc)
            crc ^= 0x5555;
        h.push_back(static_cast<char>(crc & 0xFF));
        h.push_back(static_cast<char>(crc >> 8));
        if (e.unixMode) {
            h.push_back('U');
            h.push_back('\0');
            put32(h, 1744459200u); // 2025-04-12 12:00:00 UTC
            h.push_back(static_cast<char>(*e.unixMode & 0xFF));
            h.push_back(static_cast<char>(*e.unixMode >> 8));
            h.append(4, '\0'); // uid and gid
        }
        uint8_t sum = 0;
        for (unsigned char c : h)
            sum = static_cast<uint8_t>(sum + c);
        // One byte holds the length: 22 bytes plus the name, so "short.txt" gives 31. Names must
        // stay within 233 bytes, or 221 with the 12-byte UNIX extension.
        out.push_back(static_cast<char>(h.size()));
        out.push_back(static_cast<char>(sum));
        out += h;
        out += e.data;
    }
    out.push_back('\0');
    return out;
}

} // namespace archtest
