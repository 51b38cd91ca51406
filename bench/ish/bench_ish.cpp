// Decoding a 50 MB ish text through libish32.so against coreutils `base64 -d`
// on a base64 text of the same size, side by side, medians of several runs.
// Each decoder runs in a child process so that its peak memory is its own;
// a text of a tenth of the size shows that the peak does not follow the input.
#include "ish_encoder.h"

#include "archivers/include/archiver_api.h"

#include <dlfcn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

struct Sample {
    double seconds;
    long peakKb;
};

// A fixed seed gives the same bytes on every run. Only whole groups of 8 are filled: with size 20,
// bytes 0 to 15 are random and 16 to 19 stay zero.
std::vector<uint8_t> randomBytes(size_t size, unsigned seed) {
    std::mt19937_64 rng(seed);
    std::vector<uint8_t> data(size);
    for (size_t i = 0; i + 8 <= size; i += 8) {
        const uint64_t v = rng();
        for (int k = 0; k < 8; ++k)
            data[i + static_cast<size_t>(k)] = static_cast<uint8_t>(v >> (8 * k));
    }
    return data;
}

// Each 3 bytes become 4 characters, and missing bytes are padded with '=': the single byte 0x4D
// gives "TQ==".
std::string base64Text(const std::vector<uint8_t> &data) {
    static const char *abc = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    out.reserve(data.size() * 4 / 3 + data.size() / 57 + 8);
    size_t column = 0;
    for (size_t i = 0; i < data.size(); i += 3) {
        const uint32_t v = static_cast<uint32_t>(data[i]) << 16 |
                           (i + 1 < data.size() ? static_cast<uint32_t>(data[i + 1]) << 8 : 0) |
                           (i + 2 < data.size() ? data[i + 2] : 0);
        out += abc[v >> 18 & 63];
        out += abc[v >> 12 & 63];
        out += i + 1 < data.size() ? abc[v >> 6 & 63] : '=';
        out += i + 2 < data.size() ? abc[v & 63] : '=';
        // 76 characters hold 57 input bytes, so a full line with its newline takes 77 bytes of
        // text.
        if ((column += 4) == 76) {
            out += '\n';
            column = 0;
        }
    }
    out += '\n';
    return out;
}

// Payload bytes that make an ish text of about `textBytes` bytes.
size_t ishPayloadFor(size_t textBytes, ish::Variant v) {
    const ish::VariantInfo &info = ish::variantInfo(v);
    const double d = info.payload();
    // Spreads the cost of 2 extra lines over every d data lines, plus 2 % for the rest. With d =
    // 50 and a text length of 70, a data line costs 71 * 52 / 50 * 1.02, about 75.3 bytes, so
    // 1,000,000 bytes of text need about 664,000 payload bytes.
    const double textPerDataLine = (info.textLength + 1) * (d + 2) / d * 1.02; // check and separator lines
    return static_cast<size_t>(textBytes / textPerDataLine * d);
}

void writeFile(const fs::path &path, const std::string &text) {
    std::ofstream out(path, std::ios::binary);
    out.write(text.data(), static_cast<std::streamsize>(text.size()));
}

// Runs child() in a forked process and uses its return value as the exit code. The time spans fork
// to exit, so loading the library or starting the program counts too.
template <typename Child> Sample inChild(Child child) {
    const auto start = std::chrono::steady_clock::now();
    const pid_t pid = fork();
    if (pid == 0)
        _exit(child());
    int status = 0;
    struct rusage usage {};
    // wait4 hands back the usage of this one child, so the peak of an earlier run cannot leak into
    // the sample.
    wait4(pid, &status, 0, &usage);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    // A signal or a nonzero code ends the whole benchmark, since a median over failed runs would
    // mean nothing. The raw wait status is printed: exit code 3 shows as 768.
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        std::fprintf(stderr, "a decoder failed (status %d)\n", status);
        std::exit(2);
    }
    return {seconds, usage.ru_maxrss};
}

Sample runIsh(const std::string &library, const fs::path &text, const fs::path &out) {
    // Clearing the old output happens before the fork, so it is not timed.
    fs::remove_all(out);
    return inChild([&] {
        // Loaded in the child, so that the parent never maps the library and every run pays for
        // loading it.
        void *handle = dlopen(library.c_str(), RTLD_NOW);
        if (!handle)
            return 3;
        auto ishEx = reinterpret_cast<ArchiverExtractNoOwnerFn>(dlsym(handle, "IshEx"));
        const std::string command = "/m " + text.string() + " /F=" + out.string() + "/";
        char output[256];
        return ishEx && ishEx(command.c_str(), output, sizeof output) == 0 ? 0 : 4;
    });
}

Sample runBase64(const fs::path &text, const fs::path &out) {
    return inChild([&] {
        const std::string target = out.string();
        // The file takes the place of stdout and survives the exec, so base64 writes straight into
        // it. freopen first flushes text inherited from the parent, which is why main flushes
        // stdout before it starts any child.
        FILE *sink = std::freopen(target.c_str(), "wb", stdout);
        if (!sink)
            return 5;
        execlp("base64", "base64", "-d", text.c_str(), static_cast<char *>(nullptr));
        // Reached only when execlp fails, as a successful exec does not return.
        return 6;
    });
}

// Sorts its own copy, so the caller's order stays. Needs at least one value; with an even count it
// takes the upper middle one, index 2 of 4.
double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

} // namespace

int main(int argc, char **argv) {
    const size_t megabytes = argc > 1 ? static_cast<size_t>(std::atol(argv[1])) : 50;
    const int runs = argc > 2 ? std::atoi(argv[2]) : 5;
    const std::string library = (fs::path(argv[0]).parent_path() / "libish32.so").string();
    const fs::path dir = fs::temp_directory_path() / ("bench-ish-" + std::to_string(getpid()));
    fs::create_directories(dir);

    std::printf("making inputs: %zu MB ish text (jis7) and base64 text, %zu MB and a tenth ...\n", megabytes,
                megabytes);
    // Inputs are made in a child of their own so that the decoders' children start small.
    std::fflush(stdout);
    inChild([&] {
        const size_t textBytes = megabytes << 20;
        const auto data = randomBytes(ishPayloadFor(textBytes, ish::Variant::Jis7), 1);
        ishtest::EncodeOptions o;
        writeFile(dir / "big.ish", ishtest::encodeFile(data, o));
        const auto small =
            std::vector<uint8_t>(data.begin(), data.begin() + static_cast<long>(data.size() / 10));
        writeFile(dir / "small.ish", ishtest::encodeFile(small, o));
        // Dividing first gives whole lines: for 50 MB, 52428800 / 77 = 680893 lines, made from
        // 38810901 random bytes.
        writeFile(dir / "big.b64", base64Text(randomBytes(textBytes / 77 * 57, 2)));
        return 0;
    });

    std::vector<double> ishTimes, b64Times;
    long ishPeak = 0, b64Peak = 0;
    // The decoders take turns, so a slow spell of the machine tends to hit both.
    for (int i = 0; i < runs; ++i) {
        const Sample a = runIsh(library, dir / "big.ish", dir / "out-ish");
        const Sample b = runBase64(dir / "big.b64", dir / "out.bin");
        ishTimes.push_back(a.seconds);
        b64Times.push_back(b.seconds);
        // Memory is kept as the highest peak of all rounds, while time is judged by the median.
        ishPeak = std::max(ishPeak, a.peakKb);
        b64Peak = std::max(b64Peak, b.peakKb);
    }
    const Sample smallRun = runIsh(library, dir / "small.ish", dir / "out-small");
    const double ratio = median(ishTimes) / median(b64Times);
    std::printf("ish text   %8.1f MB  median %.3f s  peak RSS %ld KB\n",
                static_cast<double>(fs::file_size(dir / "big.ish")) / (1 << 20), median(ishTimes), ishPeak);
    std::printf("base64 -d  %8.1f MB  median %.3f s  peak RSS %ld KB\n",
                static_cast<double>(fs::file_size(dir / "big.b64")) / (1 << 20), median(b64Times), b64Peak);
    std::printf("ish text   %8.1f MB  (a tenth)        peak RSS %ld KB\n",
                static_cast<double>(fs::file_size(dir / "small.ish")) / (1 << 20), smallRun.peakKb);
    std::printf("ratio ish / base64: %.2f (bar 2.00), %d runs each\n", ratio, runs);
    fs::remove_all(dir);
    return ratio <= 2.0 ? 0 : 1;
}
