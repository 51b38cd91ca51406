#include "archivers/tar32/gzip_stream.h"

#include "archivers/include/archiver_api.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <new>
#include <sys/mman.h>
#include <zlib.h>

#ifdef PELIMOOR_HAVE_LIBDEFLATE
#include <libdeflate.h>
#endif

namespace tar32 {
namespace {
constexpr size_t kBlock = 128 << 10;
constexpr size_t kBlocks = 4;
constexpr size_t kCheckBlock = 64 << 10; // a stream inflated only to check it
// Largest output decompressed in one piece (memory held at once: the input
// and the output). Larger files stream in blocks, in about as little time.
constexpr uint64_t kWholeLimit = 8u << 20;

// Whether [from, end of file) holds only zero bytes: the padding that may
// follow the last member. Anything else is a damaged member or foreign data.
bool onlyZerosFrom(const archcore::InputFile &file, uint64_t from) {
    unsigned char buffer[64 * 1024];
    while (from < file.size()) {
        const size_t got = file.readAt(from, buffer, sizeof buffer);
        if (got == 0)
            return false;
        if (std::any_of(buffer, buffer + got, [](unsigned char c) { return c != 0; }))
            return false;
        from += got;
    }
    return true;
}
} // namespace

bool looksLikeGzip(const archcore::InputFile &file) {
    unsigned char magic[3];
    return file.readAt(0, magic, 3) == 3 && magic[0] == 0x1F && magic[1] == 0x8B && magic[2] == 8;
}

uint64_t statedGzipLength(const archcore::InputFile &file) {
    unsigned char t[4];
    if (file.size() < 18 || file.readAt(file.size() - 4, t, 4) != 4)
        return 0;
    uint64_t length = uint64_t(t[0]) | uint64_t(t[1]) << 8 | uint64_t(t[2]) << 16 | uint64_t(t[3]) << 24;
    // Stored deflate blocks add a little to incompressible data: allow for it.
    const uint64_t floor = file.size() - file.size() / 64;
    while (length < floor)
        length += uint64_t(1) << 32;
    return length;
}

GzipStream::GzipStream(const archcore::InputFile &file, bool checkOnly)
    : file_(file), block_(checkOnly ? kCheckBlock : kBlock), checkOnly_(checkOnly) {
    // All at once on the calling thread when libdeflate can; a worker only
    // for streaming, where it inflates while the reader writes.
    if (checkOnly || !runWhole())
        worker_ = std::thread([this] {
            try {
                runStreaming();
            } catch (...) {
                finishWith(ARC_ERROR_INTERNAL, "out of memory");
            }
        });
}

GzipStream::~GzipStream() {
    cancel();
    if (worker_.joinable())
        worker_.join();
    if (whole_)
        ::munmap(whole_, std::max<size_t>(wholeSize_, 1));
}

void GzipStream::cancel() {
    std::lock_guard<std::mutex> lock(mutex_);
    cancelled_ = true;
    changed_.notify_all();
}

std::optional<int64_t> GzipStream::mtime() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return mtime_;
}

bool GzipStream::next(const char **data, size_t *size) {
    std::unique_lock<std::mutex> lock(mutex_);
    if (current_ >= 0) {
        free_.push_back(static_cast<size_t>(current_));
        current_ = -1;
        changed_.notify_all();
    }
    changed_.wait(lock, [this] { return !ready_.empty() || done_; });
    if (wholeMode_) {
        if (wholePos_ >= wholeSize_)
            return false;
        *data = whole_ + wholePos_;
        *size = std::min(block_, wholeSize_ - wholePos_);
        wholePos_ += *size;
        return true;
    }
    if (ready_.empty())
        return false;
    auto [index, bytes] = ready_.front();
    ready_.pop_front();
    current_ = static_cast<int>(index);
    *data = buffers_[index].get();
    *size = bytes;
    return true;
}

void GzipStream::finishWith(int32_t status, std::string why) {
    std::lock_guard<std::mutex> lock(mutex_);
    status_ = status;
    why_ = std::move(why);
    done_ = true;
    changed_.notify_all();
}

bool GzipStream::runWhole() {
#ifdef PELIMOOR_HAVE_LIBDEFLATE
    const uint64_t size = file_.size();
    unsigned char trailer[4];
    if (size < 18 || size > kWholeLimit || file_.readAt(size - 4, trailer, 4) != 4)
        return false;
    const uint64_t declared =
        trailer[0] | (trailer[1] << 8) | (trailer[2] << 16) | (uint64_t(trailer[3]) << 24);
    if (declared > kWholeLimit)
        return false;
    // Read, not mapped: another process truncating the file must give a
    // short read (a damaged archive), never SIGBUS.
    std::unique_ptr<unsigned char[]> input(new (std::nothrow) unsigned char[size]);
    if (!input || file_.readAt(0, input.get(), size) != size)
        return false;
    const unsigned char *in = input.get();
    // The output lives in its own mapping: no zero-filling, and huge pages
    // where the kernel offers them.
    const size_t outSize = std::max<size_t>(static_cast<size_t>(declared), 1);
    void *outMap = ::mmap(nullptr, outSize, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    bool ok = false;
    if (outMap != MAP_FAILED) {
        ::madvise(outMap, outSize, MADV_HUGEPAGE);
        libdeflate_decompressor *d = libdeflate_alloc_decompressor();
        if (d) {
            size_t usedIn = 0, produced = 0;
            const libdeflate_result rc = libdeflate_gzip_decompress_ex(
                d, in, size, outMap, static_cast<size_t>(declared), &usedIn, &produced);
            libdeflate_free_decompressor(d);
            // Success verifies the CRC32 and the length. Anything but zero
            // padding after this member (another member, or damage) goes the
            // streaming way, as does any failure (zlib then says precisely
            // what is wrong).
            const bool restIsPadding = std::all_of(in + std::min<uint64_t>(usedIn, size), in + size,
                                                   [](unsigned char c) { return c == 0; });
            ok = rc == LIBDEFLATE_SUCCESS && produced == declared && restIsPadding;
            if (ok) {
                const uint32_t stamp = in[4] | (in[5] << 8) | (in[6] << 16) | (uint32_t(in[7]) << 24);
                std::lock_guard<std::mutex> lock(mutex_);
                if (stamp != 0)
                    mtime_ = static_cast<int64_t>(stamp);
            }
        }
        if (!ok)
            ::munmap(outMap, outSize);
    }
    input.reset();
    if (!ok)
        return false;
    std::lock_guard<std::mutex> lock(mutex_);
    whole_ = static_cast<char *>(outMap);
    wholeSize_ = static_cast<size_t>(declared);
    wholeMode_ = true;
    done_ = true;
    changed_.notify_all();
    return true;
#else
    return false;
#endif
}

void GzipStream::runStreaming() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        // Checking only: one block, inflated into again and again.
        const size_t blocks = checkOnly_ ? 1 : kBlocks;
        buffers_.resize(blocks);
        for (size_t i = 0; i < blocks; ++i) {
            buffers_[i].reset(new char[block_]);
            free_.push_back(i);
        }
    }
    z_stream zs;
    std::memset(&zs, 0, sizeof zs);
    // 16 + MAX_WBITS: a gzip wrapper; inflate checks each member's CRC32 and ISIZE.
    if (inflateInit2(&zs, 16 + MAX_WBITS) != Z_OK) {
        finishWith(ARC_ERROR_INTERNAL, "cannot start the decompressor");
        return;
    }
    gz_header header;
    std::memset(&header, 0, sizeof header);
    inflateGetHeader(&zs, &header);
    bool firstHeader = true;

    std::unique_ptr<unsigned char[]> input(new unsigned char[block_]);
    uint64_t inputOffset = 0;
    bool inputEnd = false;
    auto refill = [&]() {
        if (zs.avail_in > 0 || inputEnd)
            return;
        const size_t got = file_.readAt(inputOffset, input.get(), block_);
        inputOffset += got;
        zs.next_in = input.get();
        zs.avail_in = static_cast<uInt>(got);
        if (got == 0)
            inputEnd = true;
    };

    int32_t status = 0;
    std::string why;
    bool finished = false;
    while (!finished) {
        size_t index;
        {
            std::unique_lock<std::mutex> lock(mutex_);
            changed_.wait(lock, [this] { return !free_.empty() || cancelled_; });
            if (cancelled_)
                break;
            index = free_.front();
            free_.pop_front();
        }
        char *out = buffers_[index].get();
        zs.next_out = reinterpret_cast<Bytef *>(out);
        zs.avail_out = static_cast<uInt>(block_);
        while (zs.avail_out > 0) {
            refill();
            if (zs.avail_in == 0 && inputEnd) {
                status = ARC_ERROR_DAMAGED;
                why = "the gzip data is truncated";
                finished = true;
                std::lock_guard<std::mutex> lock(mutex_);
                cutShort_ = true;
                break;
            }
            const int rc = inflate(&zs, Z_NO_FLUSH);
            if (firstHeader && header.done == 1) {
                firstHeader = false;
                if (header.time != 0) {
                    std::lock_guard<std::mutex> lock(mutex_);
                    mtime_ = static_cast<int64_t>(header.time);
                }
            }
            if (rc == Z_STREAM_END) {
                // Another member may follow (concatenated gzip files), or
                // zero padding to the end of the file. Any other bytes are a
                // member whose header is damaged: its data would be lost.
                refill();
                const uint64_t rest = inputOffset - zs.avail_in; // file offset of the next byte
                unsigned char two[2];
                if (file_.readAt(rest, two, 2) == 2 && two[0] == 0x1F && two[1] == 0x8B) {
                    inflateReset(&zs);
                    continue;
                }
                if (!onlyZerosFrom(file_, rest)) {
                    status = ARC_ERROR_DAMAGED;
                    why = "damaged gzip data: the bytes after a member are neither a member nor padding";
                    std::lock_guard<std::mutex> lock(mutex_);
                    verifiedToEnd_ = true;
                }
                finished = true;
                break;
            }
            if (rc == Z_DATA_ERROR) {
                status = ARC_ERROR_DAMAGED;
                const std::string msg = zs.msg ? zs.msg : "damaged data";
                if (msg == "incorrect data check")
                    why = "CRC error: the gzip CRC32 does not match the data";
                else if (msg == "incorrect length check")
                    why = "the gzip length does not match the data";
                else
                    why = "damaged gzip data: " + msg;
                finished = true;
                break;
            }
            if (rc == Z_MEM_ERROR || rc == Z_STREAM_ERROR || rc == Z_NEED_DICT) {
                status = rc == Z_MEM_ERROR ? ARC_ERROR_INTERNAL : ARC_ERROR_DAMAGED;
                why = rc == Z_MEM_ERROR ? "out of memory" : "damaged gzip data";
                finished = true;
                break;
            }
            // Z_OK or Z_BUF_ERROR (needs more input): go on.
        }
        const size_t produced = block_ - zs.avail_out;
        std::lock_guard<std::mutex> lock(mutex_);
        if (produced > 0 && !checkOnly_)
            ready_.emplace_back(index, produced);
        else
            free_.push_back(index);
        changed_.notify_all();
    }
    inflateEnd(&zs);
    finishWith(status, why);
}

} // namespace tar32
