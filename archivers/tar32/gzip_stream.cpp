#include "archivers/tar32/gzip_stream.h"

#include "archivers/core/little_endian.h"
#include "archivers/include/archiver_api.h"

#include <algorithm>
#include <cstring>

namespace tar32 {
namespace {
// Output blocks of 256 KiB: the inflater stops at the end of each one and
// hands it on. Every page of the blocks is touched once a stream is longer
// than them, so they are what a large stream costs beyond a small one;
// larger blocks gained about 1 % on a stream of 144 MB (bench/inflate), and
// much smaller ones lost more.
constexpr size_t kBlock = 256 << 10;
constexpr size_t kBlocks = 4;
// A waiting reader is woken once this many blocks are ready (or none is
// left free, or the stream ends): every wake-up costs the inflater a system
// call, and the reader, faster than the inflater, would wait for each block.
constexpr size_t kWakeAt = kBlocks / 2;
constexpr size_t kInput = 64 << 10;
// A stream inflated only to check it, in less memory: it runs beside an
// extraction.
constexpr size_t kCheckBlock = 32 << 10;
constexpr size_t kCheckInput = 64 << 10;
// Largest stream whose names are read first (one more pass of inflate).
constexpr uint64_t kModerate = 256u << 20;

} // namespace

uint64_t statedGzipLength(const archcore::InputFile &file) {
    unsigned char t[4];
    if (file.size() < 18 || file.readAt(file.size() - 4, t, 4) != 4)
        return 0;
    uint64_t length = archcore::le32(t);
    // Stored deflate blocks add a little to incompressible data: allow for it.
    const uint64_t floor = file.size() - file.size() / 64;
    while (length < floor)
        length += uint64_t(1) << 32;
    return length;
}

std::optional<uint64_t> moderateGzipLength(const archcore::InputFile &file) {
    const uint64_t size = file.size();
    unsigned char t[4];
    if (size < 18 || size > kModerate || file.readAt(size - 4, t, 4) != 4)
        return std::nullopt;
    const uint64_t declared = archcore::le32(t);
    if (declared > kModerate)
        return std::nullopt;
    return declared;
}

GzipStream::GzipStream(const archcore::InputFile &file, bool checkOnly)
    : file_(file), block_(checkOnly ? kCheckBlock : kBlock), checkOnly_(checkOnly) {
    // A worker inflates while the reader writes.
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
        // Woken after the unlock, the worker need not wait for the mutex.
        lock.unlock();
        changed_.notify_all();
        lock.lock();
    }
    readerWaiting_ = true;
    changed_.wait(lock, [this] { return !ready_.empty() || done_; });
    readerWaiting_ = false;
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

// Blocks of output handed to the reader as they fill, while the next ones
// inflate.
class GzipStream::BlockOutput : public GzipOutput {
  public:
    explicit BlockOutput(GzipStream &stream) : s_(stream) {}
    uint8_t *space(size_t &capacity) override {
        if (index_ >= 0 && filled_ == s_.block_) {
            if (s_.checkOnly_)
                filled_ = 0; // checking only: the one block is inflated into again
            else
                hand();
        }
        if (index_ < 0) {
            std::unique_lock<std::mutex> lock(s_.mutex_);
            s_.changed_.wait(lock, [this] { return !s_.free_.empty() || s_.cancelled_; });
            if (s_.cancelled_)
                return nullptr;
            // The block freed last: its pages are touched already, and a
            // block no lead of the inflater needs is never touched.
            index_ = static_cast<int>(s_.free_.back());
            s_.free_.pop_back();
            filled_ = 0;
        }
        capacity = s_.block_ - filled_;
        return reinterpret_cast<uint8_t *>(s_.buffers_[static_cast<size_t>(index_)].get()) + filled_;
    }
    void commit(size_t bytes) override { filled_ += bytes; }
    // Hands the block being filled to the reader (or back, when empty).
    void hand() {
        if (index_ < 0)
            return;
        bool wake;
        {
            std::lock_guard<std::mutex> lock(s_.mutex_);
            if (filled_ > 0 && !s_.checkOnly_)
                s_.ready_.emplace_back(static_cast<size_t>(index_), filled_);
            else
                s_.free_.push_back(static_cast<size_t>(index_));
            index_ = -1;
            wake = s_.readerWaiting_ && (s_.ready_.size() >= kWakeAt || s_.free_.empty());
        }
        if (wake)
            s_.changed_.notify_all();
    }

  private:
    GzipStream &s_;
    int index_ = -1;
    size_t filled_ = 0;
};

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
    BlockOutput output(*this);
    const GzipResult r = decodeGzipMembers(
        file_, output, checkOnly_ ? kCheckInput : kInput,
        [](void *self, int64_t time) {
            auto *stream = static_cast<GzipStream *>(self);
            std::lock_guard<std::mutex> lock(stream->mutex_);
            stream->mtime_ = time;
        },
        this);
    output.hand();
    {
        std::lock_guard<std::mutex> lock(mutex_);
        cutShort_ = r.cutShort;
        produced_ = r.produced;
        verifiedToEnd_ = r.verifiedToEnd;
    }
    finishWith(r.status, r.why);
}

} // namespace tar32
