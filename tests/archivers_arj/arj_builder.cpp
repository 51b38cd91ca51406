/*
 * Assembles ARJ archives in memory as byte strings, with fields written low byte first. buildArj()
 * joins the main block, then each entry's local block followed by its data, then the end marker.
 * Both kinds of header go through block(), which adds the framing and checksums, so the callers
 * only lay out the fields. Entry values are written as given, even when they contradict each
 * other, which lets tests make odd archives.
 */
#include "arj_builder.h"

#include <fstream>

#include "archivers/arj/crc32.h"

namespace {

void put16(std::string &s, uint32_t v) {
    s += static_cast<char>(v & 0xFF);
    s += static_cast<char>((v >> 8) & 0xFF);
}

void put32(std::string &s, uint32_t v) {
    put16(s, v & 0xFFFF);
    put16(s, v >> 16);
}

uint32_t crcOf(const std::string &s) {
    return arj::crc32Update(0, reinterpret_cast<const uint8_t *>(s.data()), s.size());
}

// Frames a header as marker, 16-bit size, bytes and CRC. The size counts only the basic bytes, and
// each extended header carries its own size and CRC. A zero size ends that list, so it is written
// even when the list is empty.
std::string block(const std::string &basic, const std::vector<std::string> &extended) {
    std::string out = "\x60\xEA";
    put16(out, static_cast<uint32_t>(basic.size()));
    out += basic;
    put32(out, crcOf(basic));
    for (const std::string &ext : extended) {
        put16(out, static_cast<uint32_t>(ext.size()));
        out += ext;
        put32(out, crcOf(ext));
    }
    put16(out, 0);
    return out;
}

} // namespace

std::string symlinkPayload(const std::string &target) {
    std::string p;
    // The low five bits hold the length up to 30; 31 says that a 16-bit length follows. A 5-byte
    // target gives 0x45, a 40-byte one 0x5F and then 40.
    p += static_cast<char>((2 << 5) | (target.size() < 31 ? target.size() : 31));
    if (target.size() >= 31)
        put16(p, static_cast<uint32_t>(target.size()));
    return p + target;
}

std::string arjMainBlock(uint8_t lastChapter) {
    std::string main;
    // Counts the fixed bytes before the name, this one included, so adding a field below means
    // changing it; the 46 in arjLocalBlock() works the same way.
    main += static_cast<char>(34);
    main += "\x0B\x01";
    main += '\0'; // host DOS
    main += static_cast<char>(0x10);
    main += '\0'; // security version
    main += static_cast<char>(2);
    main += '\0';
    put32(main, 0x56CF528F);
    put32(main, 0x56CF528F);
    put32(main, 0);
    put32(main, 0);
    put16(main, 0);
    put16(main, 0);
    main += '\0';
    main += static_cast<char>(lastChapter);
    put32(main, 0);
    main += std::string("built.arj") + '\0' + '\0';
    return block(main, {});
}

std::string arjLocalBlock(const BuiltEntry &e, uint8_t lastChapter, int64_t compressedSize) {
    std::string h;
    h += static_cast<char>(46);
    h += "\x0B\x01";
    h += static_cast<char>(e.hostOs);
    h += static_cast<char>(e.flags);
    h += static_cast<char>(e.method);
    h += static_cast<char>(e.fileType);
    h += '\0';
    put32(h, e.mtime);
    const uint32_t size =
        compressedSize >= 0 ? static_cast<uint32_t>(compressedSize) : static_cast<uint32_t>(e.data.size());
    // The packed and original sizes are equal because the data is stored uncompressed.
    put32(h, size);
    put32(h, size);
    put32(h, crcOf(e.data) + (e.badCrc ? 1 : 0));
    put16(h, 0);
    put16(h, e.mode);
    h += static_cast<char>(lastChapter);
    h += static_cast<char>(lastChapter);
    put32(h, 0);
    put32(h, 0);
    put32(h, 0);
    put32(h, 0);
    h += e.name + '\0' + '\0';
    std::vector<std::string> ext;
    if (!e.unixSpecial.empty())
        ext.push_back(std::string("U") + '\0' + e.unixSpecial);
    return block(h, ext);
}

std::string arjEndMarker() {
    // The explicit length keeps the two zero bytes, which would otherwise end the string early.
    return std::string("\x60\xEA\x00\x00", 4);
}

std::string buildArj(const std::vector<BuiltEntry> &entries, uint8_t lastChapter) {
    std::string out = arjMainBlock(lastChapter);
    for (const BuiltEntry &e : entries)
        out += arjLocalBlock(e, lastChapter) + e.data;
    return out + arjEndMarker();
}

bool writeFile(const std::string &path, const std::string &bytes) {
    std::ofstream f(path, std::ios::binary);
    f.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    return static_cast<bool>(f);
}
