#include "archivers/tar32/gzip_stream.h"

#include "archivers/include/archiver_api.h"

#include <cstring>
#include <zlib.h>

namespace tar32 {
namespace {
constexpr size_t kBlock = 1 << 20;
constexpr size_t kBlocks = 4;
constexpr size_t kInput = 1 << 20;
} // namespace

bool looksLikeGzip(const archcore::InputFile &file)
{
    unsigned char magic[3];
    return file.readAt(0, magic, 3) == 3 && magic[0] == 0x1F && magic[1] == 0x8B && magic[2] == 8;
}

GzipStream::GzipStream(const archcore::InputFile &file) : file_(file)
{
    buffers_.resize(kBlocks);
    for (size_t i = 0; i < kBlocks; ++i) {
        buffers_[i].resize(kBlock);
        free_.push_back(i);
    }
    worker_ = std::thread([this] { run(); });
}

GzipStream::~GzipStream()
{
    cancel();
    if (worker_.joinable())
        worker_.join();
}

void GzipStream::cancel()
{
    std::lock_guard<std::mutex> lock(mutex_);
    cancelled_ = true;
    changed_.notify_all();
}

std::optional<int64_t> GzipStream::mtime() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    return mtime_;
}

bool GzipStream::next(const char **data, size_t *size)
{
    std::unique_lock<std::mutex> lock(mutex_);
    if (current_ >= 0) {
        free_.push_back(static_cast<size_t>(current_));
        current_ = -1;
        changed_.notify_all();
    }
    changed_.wait(lock, [this] { return !ready_.empty() || done_; });
    if (ready_.empty())
        return false;
    auto [index, bytes] = ready_.front();
    ready_.pop_front();
    current_ = static_cast<int>(index);
    *data = buffers_[index].data();
    *size = bytes;
    return true;
}

void GzipStream::finishWith(int32_t status, std::string why)
{
    std::lock_guard<std::mutex> lock(mutex_);
    status_ = status;
    why_ = std::move(why);
    done_ = true;
    changed_.notify_all();
}

void GzipStream::run()
{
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

    std::vector<unsigned char> input(kInput);
    uint64_t inputOffset = 0;
    bool inputEnd = false;
    auto refill = [&]() {
        if (zs.avail_in > 0 || inputEnd)
            return;
        const size_t got = file_.readAt(inputOffset, input.data(), input.size());
        inputOffset += got;
        zs.next_in = input.data();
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
        std::vector<char> &out = buffers_[index];
        zs.next_out = reinterpret_cast<Bytef *>(out.data());
        zs.avail_out = static_cast<uInt>(out.size());
        while (zs.avail_out > 0) {
            refill();
            if (zs.avail_in == 0 && inputEnd) {
                status = ARC_ERROR_DAMAGED;
                why = "the gzip data is truncated";
                finished = true;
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
                // Another member may follow (concatenated gzip files); other
                // trailing bytes, such as zero padding, are ignored.
                refill();
                if (zs.avail_in >= 2 && zs.next_in[0] == 0x1F && zs.next_in[1] == 0x8B) {
                    inflateReset(&zs);
                    continue;
                }
                if (zs.avail_in == 1 && !inputEnd) {
                    // The magic may straddle two reads.
                    unsigned char two[2];
                    if (file_.readAt(inputOffset - 1, two, 2) == 2 && two[0] == 0x1F && two[1] == 0x8B) {
                        inflateReset(&zs);
                        continue;
                    }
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
        const size_t produced = out.size() - zs.avail_out;
        std::lock_guard<std::mutex> lock(mutex_);
        if (produced > 0)
            ready_.emplace_back(index, produced);
        else
            free_.push_back(index);
        changed_.notify_all();
    }
    inflateEnd(&zs);
    finishWith(status, why);
}

} // namespace tar32
