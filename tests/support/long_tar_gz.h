// A .tar.gz that takes long to extract but little to make: a small file
// "first.txt", then "big.bin" of `members` x 64 MiB of zeros, written as one
// gzip member for the headers and the small file, one member compressed once
// and repeated for each 64 MiB of zeros, and one for the end-of-archive blocks
// (concatenated members are one valid gzip stream). About 65 KB per member.
#pragma once

#include <zlib.h>

#include <cstdio>
#include <cstring>
#include <stdexcept>
#include <string>
#include <vector>

namespace testutil {

inline constexpr size_t kLongChunk = size_t(64) << 20;

inline std::string gzipMember(const std::string &data) {
    z_stream z{};
    if (deflateInit2(&z, Z_BEST_SPEED, Z_DEFLATED, 31, 9, Z_DEFAULT_STRATEGY) != Z_OK)
        throw std::runtime_error("deflateInit2");
    std::string out(deflateBound(&z, data.size()), '\0');
    z.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(data.data()));
    z.avail_in = static_cast<uInt>(data.size());
    z.next_out = reinterpret_cast<Bytef *>(out.data());
    z.avail_out = static_cast<uInt>(out.size());
    const int rc = deflate(&z, Z_FINISH);
    out.resize(z.total_out);
    deflateEnd(&z);
    if (rc != Z_STREAM_END)
        throw std::runtime_error("deflate");
    return out;
}

inline std::string tarHeader(const std::string &name, unsigned long long size) {
    std::string h(512, '\0');
    std::memcpy(h.data(), name.data(), name.size());
    std::snprintf(h.data() + 100, 8, "%07o", 0644);
    std::snprintf(h.data() + 108, 8, "%07o", 0);
    std::snprintf(h.data() + 116, 8, "%07o", 0);
    std::snprintf(h.data() + 124, 12, "%011llo", size);
    std::snprintf(h.data() + 136, 12, "%011o", 1600000000);
    h[156] = '0';
    std::memcpy(h.data() + 257,
                "ustar\0"
                "00",
                8);
    std::memset(h.data() + 148, ' ', 8);
    unsigned sum = 0;
    for (unsigned char c : h)
        sum += c;
    std::snprintf(h.data() + 148, 8, "%06o", sum);
    return h;
}

inline void writeLongTarGz(const std::string &path, int members, const std::string &firstText = "first\n") {
    std::FILE *f = std::fopen(path.c_str(), "wb");
    if (!f)
        throw std::runtime_error("cannot write " + path);
    std::string head = tarHeader("first.txt", firstText.size()) + firstText;
    head.resize((head.size() + 511) / 512 * 512, '\0');
    head += tarHeader("big.bin", static_cast<unsigned long long>(members) * kLongChunk);
    const std::string first = gzipMember(head);
    const std::string zeros = gzipMember(std::string(kLongChunk, '\0'));
    const std::string tail = gzipMember(std::string(1024, '\0'));
    std::fwrite(first.data(), 1, first.size(), f);
    for (int i = 0; i < members; ++i)
        std::fwrite(zeros.data(), 1, zeros.size(), f);
    std::fwrite(tail.data(), 1, tail.size(), f);
    std::fclose(f);
}

} // namespace testutil
