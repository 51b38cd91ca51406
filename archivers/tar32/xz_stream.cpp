/*
 * Decodes a compressed file into chunks of at most 1 MiB. The constructor starts the decoder and
 * then allocates both buffers. Each next() call refills the input once it has run dry and runs the
 * decoder until it yields bytes, ends or fails. An error sets ended_ together with status_, so
 * later calls return -1 without touching the decoder.
 */
#include "archivers/tar32/xz_stream.h"

#include "archivers/include/archiver_api.h"

#include <algorithm>
#include <thread>

namespace tar32 {
namespace {

constexpr size_t kInput = 1 << 20;
constexpr size_t kOutput = 1 << 20;
constexpr uint32_t kMostThreads = 8;

std::string lzmaError(lzma_ret ret) {
    switch (ret) {
    case LZMA_MEM_ERROR:
        return "out of memory";
    case LZMA_FORMAT_ERROR:
        return "not xz data";
    case LZMA_OPTIONS_ERROR:
        return "unsupported xz options";
    case LZMA_DATA_ERROR:
        return "damaged xz data";
    case LZMA_BUF_ERROR:
        return "the xz data is cut short";
    default:
        return "xz decoding failed (" + std::to_string(static_cast<int>(ret)) + ")";
    }
}

} // namespace

XzStream::XzStream(const archcore::InputFile &file) : file_(file) {
    lzma_mt mt{};
    mt.flags = LZMA_CONCATENATED;
    // hardware_concurrency() may return 0 when the count is unknown; the clamp makes that 1, and
    // turns 16 into 8.
    mt.threads = std::clamp<uint32_t>(std::thread::hardware_concurrency(), 1, kMostThreads);
    // Threads only while their buffers fit in a quarter of the memory; past
    // that liblzma decodes on one thread, never stopping for memory.
    mt.memlimit_threading = std::max<uint64_t>(lzma_physmem() / 4, 64u << 20);
    mt.memlimit_stop = UINT64_MAX;
    const lzma_ret ret = lzma_stream_decoder_mt(&stream_, &mt);
    if (ret != LZMA_OK) {
        status_ = ARC_ERROR_INTERNAL;
        why_ = "cannot start the xz decoder: " + lzmaError(ret);
        // Makes next() return -1 at once, before it could reach the buffers, which are still null
        // here.
        ended_ = true;
        return;
    }
    in_.reset(new uint8_t[kInput]);
    out_.reset(new uint8_t[kOutput]);
}

XzStream::~XzStream() {
    lzma_end(&stream_);
}

long XzStream::next(const void **data) {
    if (ended_)
        return status_ == 0 ? 0 : -1;
    for (;;) {
        if (stream_.avail_in == 0 && !inputEnded_) {
            const size_t got = file_.readAt(offset_, in_.get(), kInput);
            offset_ += got;
            inputEnded_ = got == 0;
            stream_.next_in = in_.get();
            stream_.avail_in = got;
        }
        stream_.next_out = out_.get();
        stream_.avail_out = kOutput;
        // With LZMA_CONCATENATED, liblzma reports LZMA_STREAM_END only after it is told
        // LZMA_FINISH, since another stream might follow.
        const lzma_ret ret = lzma_code(&stream_, inputEnded_ ? LZMA_FINISH : LZMA_RUN);
        const size_t produced = kOutput - stream_.avail_out;
        if (ret == LZMA_STREAM_END)
            ended_ = true;
        else if (ret != LZMA_OK) {
            ended_ = true;
            status_ = ret == LZMA_MEM_ERROR ? ARC_ERROR_INTERNAL : ARC_ERROR_DAMAGED;
            why_ = "the compressed stream is damaged: " + lzmaError(ret);
            return -1;
        }
        // The last bytes can arrive together with the stream's end: they go out now, and the next
        // call returns 0.
        if (produced > 0) {
            *data = out_.get();
            return static_cast<long>(produced);
        }
        if (ended_)
            return 0;
    }
}

} // namespace tar32
