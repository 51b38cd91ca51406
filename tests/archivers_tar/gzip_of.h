// Test data for the gzip stream: text of a few letters, and a gzip member of
// it made with zlib.
#pragma once

#include <random>
#include <string>
#include <zlib.h>

namespace archtest {

// size bytes drawn from the first letters letters of the alphabet.
inline std::string randomText(size_t size, unsigned seed, int letters) {
    std::mt19937 random(seed);
    std::string text(size, '\0');
    for (char &c : text)
        c = static_cast<char>('a' + random() % letters);
    return text;
}

// A gzip member of data, made with zlib at the given level.
inline std::string gzipOf(const std::string &data, int level) {
    z_stream zs{};
    deflateInit2(&zs, level, Z_DEFLATED, 16 + MAX_WBITS, 8, Z_DEFAULT_STRATEGY);
    std::string out(deflateBound(&zs, data.size()) + 64, '\0');
    zs.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(data.data()));
    zs.avail_in = static_cast<uInt>(data.size());
    zs.next_out = reinterpret_cast<Bytef *>(out.data());
    zs.avail_out = static_cast<uInt>(out.size());
    deflate(&zs, Z_FINISH);
    out.resize(zs.total_out);
    deflateEnd(&zs);
    return out;
}

} // namespace archtest
