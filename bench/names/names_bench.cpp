// The name decision's share of a whole extraction: a ZIP of 20,000 small
// stored entries with CP932 names and no UTF-8 flag (every name goes through
// the decision: UTF-8, CP932 and EUC-JP validity, then CP932 decoding and
// composition) against the same ZIP with the same names in UTF-8 and the
// flag set (no decision, no conversion, composition only), extracted through
// UnZip into a fresh folder on tmpfs, interleaved, median of the runs. The
// difference also holds the CP932 conversion that names always needed, so
// it is an upper bound of what the decision adds. Prints both medians and
// the slowdown; exits 1 above 2 %. Also prints the decision alone
// (chooseNameCharset over the 20,000 raw names).
//
//   bench_names [entries] [runs]
#include "archivers/core/name_detection.h"
#include "archivers/include/archiver_api.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dlfcn.h>
#include <filesystem>
#include <fstream>
#include <iconv.h>
#include <string>
#include <unistd.h>
#include <vector>
#include <zlib.h>

namespace fs = std::filesystem;

namespace {

std::string toCp932(const std::string &utf8) {
    iconv_t cd = iconv_open("CP932", "UTF-8");
    std::string out(utf8.size() * 2, '\0');
    char *in = const_cast<char *>(utf8.data());
    size_t inLeft = utf8.size(), outLeft = out.size();
    char *o = out.data();
    iconv(cd, &in, &inLeft, &o, &outLeft);
    iconv_close(cd);
    out.resize(out.size() - outLeft);
    return out;
}

void put16(std::string &s, uint16_t v) {
    s.push_back(static_cast<char>(v & 0xFF));
    s.push_back(static_cast<char>(v >> 8));
}
void put32(std::string &s, uint32_t v) {
    put16(s, static_cast<uint16_t>(v & 0xFFFF));
    put16(s, static_cast<uint16_t>(v >> 16));
}

// A stored ZIP of the given names, made on MS-DOS (host 0).
std::string zipOf(const std::vector<std::string> &names, bool utf8Flag) {
    std::string out, central;
    const uint16_t flags = utf8Flag ? 0x0800 : 0;
    for (size_t i = 0; i < names.size(); ++i) {
        const std::string data = "entry " + std::to_string(i) + " of the name benchmark\n";
        const uint32_t crc = static_cast<uint32_t>(
            crc32(0, reinterpret_cast<const Bytef *>(data.data()), static_cast<uInt>(data.size())));
        const uint32_t offset = static_cast<uint32_t>(out.size());
        put32(out, 0x04034B50);
        put16(out, 20), put16(out, flags), put16(out, 0), put16(out, 0), put16(out, 0x3C21);
        put32(out, crc), put32(out, static_cast<uint32_t>(data.size())),
            put32(out, static_cast<uint32_t>(data.size()));
        put16(out, static_cast<uint16_t>(names[i].size())), put16(out, 0);
        out += names[i] + data;
        put32(central, 0x02014B50);
        put16(central, 20), put16(central, 20), put16(central, flags), put16(central, 0), put16(central, 0);
        put16(central, 0x3C21), put32(central, crc), put32(central, static_cast<uint32_t>(data.size()));
        put32(central, static_cast<uint32_t>(data.size())),
            put16(central, static_cast<uint16_t>(names[i].size()));
        put16(central, 0), put16(central, 0), put16(central, 0), put16(central, 0), put32(central, 0x20);
        put32(central, offset);
        central += names[i];
    }
    const uint32_t start = static_cast<uint32_t>(out.size());
    out += central;
    put32(out, 0x06054B50);
    put16(out, 0), put16(out, 0), put16(out, static_cast<uint16_t>(names.size()));
    put16(out, static_cast<uint16_t>(names.size())), put32(out, static_cast<uint32_t>(central.size()));
    put32(out, start), put16(out, 0);
    return out;
}

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

} // namespace

int main(int argc, char **argv) {
    const size_t entries = argc > 1 ? std::strtoul(argv[1], nullptr, 10) : 20000;
    const int runs = argc > 2 ? std::atoi(argv[2]) : 7;
    if (entries > 65535 || runs < 1) {
        std::fprintf(stderr, "usage: bench_names [entries (at most 65535)] [runs]\n");
        return 2;
    }
    const fs::path bin = fs::read_symlink("/proc/self/exe").parent_path();
    void *lib = dlopen((bin / "libunzip32.so").c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!lib) {
        std::fprintf(stderr, "cannot load libunzip32.so: %s\n", dlerror());
        return 2;
    }
    auto unzip = reinterpret_cast<ArchiverExtractFn>(dlsym(lib, "UnZip"));

    std::vector<std::string> utf8Names, cp932Names;
    for (size_t i = 0; i < entries; ++i) {
        char name[128];
        std::snprintf(name, sizeof name, "資料フォルダ%03zu/会議の議事録・第%05zu号.txt", i % 100, i);
        utf8Names.push_back(name);
        cp932Names.push_back(toCp932(name));
    }
    const fs::path work = fs::exists("/dev/shm") ? fs::path("/dev/shm") : fs::temp_directory_path();
    const fs::path root = work / ("pm-bench-names-" + std::to_string(getpid()));
    fs::create_directories(root);
    const fs::path detected = root / "cp932.zip", flagged = root / "utf8.zip";
    std::ofstream(detected, std::ios::binary) << zipOf(cp932Names, false);
    std::ofstream(flagged, std::ios::binary) << zipOf(utf8Names, true);

    const auto timeExtract = [&](const fs::path &archive, int run) {
        const fs::path dest = root / ("out" + std::to_string(run));
        const std::string line = "-x \"" + archive.string() + "\" \"" + dest.string() + "/\"";
        char area[256];
        const auto t0 = std::chrono::steady_clock::now();
        const int32_t code = unzip(0, line.c_str(), area, sizeof area);
        const double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        if (code != 0) {
            std::fprintf(stderr, "UnZip failed (%d): %s\n", code, area);
            std::exit(2);
        }
        fs::remove_all(dest);
        return s;
    };
    timeExtract(flagged, -1); // warm-up
    timeExtract(detected, -1);
    std::vector<double> with, without;
    for (int r = 0; r < runs; ++r) {
        with.push_back(timeExtract(detected, r));
        without.push_back(timeExtract(flagged, r));
    }

    std::vector<double> decide;
    for (int r = 0; r < runs; ++r) {
        const auto t0 = std::chrono::steady_clock::now();
        const archcore::NameCharset charset = archcore::chooseNameCharset(cp932Names);
        decide.push_back(std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count());
        if (charset != archcore::NameCharset::Cp932) {
            std::fprintf(stderr, "the names were not taken as CP932\n");
            return 2;
        }
    }
    fs::remove_all(root);

    const double w = median(with), wo = median(without);
    const double slowdown = (w - wo) / wo * 100.0;
    std::printf("entries                          %zu\n", entries);
    std::printf("with detection (CP932, no flag)  %.3f s (median of %d)\n", w, runs);
    std::printf("without (UTF-8 flag)             %.3f s (median of %d)\n", wo, runs);
    std::printf("slowdown                         %+.2f %% (bar 2.00 %%)\n", slowdown);
    std::printf("decision alone                   %.2f ms over %zu names\n", median(decide) * 1000, entries);
    return slowdown > 2.0 ? 1 : 0;
}
