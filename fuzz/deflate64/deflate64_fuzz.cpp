// libFuzzer target: the Deflate64 decoder on arbitrary bytes. The first
// byte picks the piece sizes the rest is fed in; the same stream fed all at
// once must give the same status, output and stream length, so that the
// pauses of the streaming decoder (between pieces) are checked as well as
// its memory safety. Output is bounded per input.
#include "archivers/deflate64/inflater64.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace {

constexpr uint64_t kOutputCap = 32u << 20;

struct Run {
    deflate64::Status status = deflate64::Status::NeedInput;
    uint64_t out = 0;
    uint64_t hash = 1469598103934665603ull; // FNV-1a of the output
    uint64_t streamBytes = 0;
};

Run decode(const uint8_t *data, size_t size, size_t piece) {
    deflate64::Inflater64 inflater;
    Run run;
    const deflate64::Inflater64::Sink sink = [&](const uint8_t *p, size_t n) {
        for (size_t i = 0; i < n; ++i)
            run.hash = (run.hash ^ p[i]) * 1099511628211ull;
        run.out += n;
        return run.out < kOutputCap;
    };
    size_t at = 0;
    do {
        const size_t n = piece == 0 ? size - at : std::min(piece, size - at);
        run.status = inflater.feed(data + at, n, sink);
        at += n;
    } while (at < size && run.status == deflate64::Status::NeedInput);
    if (run.status == deflate64::Status::NeedInput)
        run.status = inflater.finish(sink);
    if (run.status == deflate64::Status::End)
        run.streamBytes = inflater.streamBytes();
    if (inflater.totalOut() != run.out && run.status != deflate64::Status::Stopped)
        std::abort();
    return run;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *input, size_t size) {
    if (size == 0)
        return 0;
    static const size_t kPieces[8] = {1, 2, 3, 7, 16, 100, 641, 4099};
    const size_t piece = kPieces[input[0] & 7];
    const Run whole = decode(input + 1, size - 1, 0);
    const Run pieces = decode(input + 1, size - 1, piece);
    if (whole.status == deflate64::Status::Stopped || pieces.status == deflate64::Status::Stopped)
        return 0; // the output cap was reached; the two may stop at different points
    if (whole.status != pieces.status || whole.out != pieces.out || whole.hash != pieces.hash ||
        whole.streamBytes != pieces.streamBytes)
        std::abort();
    if (whole.status == deflate64::Status::End && whole.streamBytes > size - 1)
        std::abort();
    return 0;
}
