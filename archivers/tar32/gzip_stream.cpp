#include "archivers/tar32/gzip_stream.h"

#include "archivers/include/archiver_api.h"

#include <algorithm>
#include <cstring>
#include <sys/mman.h>

namespace tar32 {
namespace {
constexpr size_t kBlock = 1 << 20;
constexpr size_t kBlocks = 4;
// Largest output decompressed in one piece (memory held at once).
constexpr uint64_t kWholeLimit = 256u << 20;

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

GzipStream::GzipStream(const archcore::InputFile &file) : file_(file) {
    // All at once on the calling thread when the output is of moderate size
    // and verifies; a worker only for streaming, where it inflates while the
    // reader writes.
    if (!runWhole())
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
        ::munmap(whole_, wholeMapped_);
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
        *size = std::min(kBlock, wholeSize_ - wholePos_);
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

namespace {
// The whole output in one mapping, one byte longer than the trailer states:
// a stream that reaches the extra byte is longer than stated and is not
// taken whole.
class WholeOutput : public GzipOutput {
  public:
    WholeOutput(uint8_t *data, size_t size) : data_(data), size_(size) {}
    uint8_t *space(size_t &capacity) override {
        capacity = size_ - used_;
        return capacity > 0 ? data_ + used_ : nullptr;
    }
    void commit(size_t bytes) override { used_ += bytes; }

  private:
    uint8_t *data_;
    size_t size_;
    size_t used_ = 0;
};
} // namespace

// Blocks of output handed to the reader as they fill, while the next ones
// inflate.
class GzipStream::BlockOutput : public GzipOutput {
  public:
    explicit BlockOutput(GzipStream &stream) : s_(stream) {}
    uint8_t *space(size_t &capacity) override {
        if (index_ >= 0 && filled_ == kBlock)
            hand();
        if (index_ < 0) {
            std::unique_lock<std::mutex> lock(s_.mutex_);
            s_.changed_.wait(lock, [this] { return !s_.free_.empty() || s_.cancelled_; });
            if (s_.cancelled_)
                return nullptr;
            index_ = static_cast<int>(s_.free_.front());
            s_.free_.pop_front();
            filled_ = 0;
        }
        capacity = kBlock - filled_;
        return reinterpret_cast<uint8_t *>(s_.buffers_[static_cast<size_t>(index_)].get()) + filled_;
    }
    void commit(size_t bytes) override { filled_ += bytes; }
    // Hands the block being filled to the reader (or back, when empty).
    void hand() {
        if (index_ < 0)
            return;
        std::lock_guard<std::mutex> lock(s_.mutex_);
        if (filled_ > 0)
            s_.ready_.emplace_back(static_cast<size_t>(index_), filled_);
        else
            s_.free_.push_back(static_cast<size_t>(index_));
        index_ = -1;
        s_.changed_.notify_all();
    }

  private:
    GzipStream &s_;
    int index_ = -1;
    size_t filled_ = 0;
};

bool GzipStream::runWhole() {
    const uint64_t size = file_.size();
    unsigned char trailer[4];
    if (size < 18 || size > kWholeLimit || file_.readAt(size - 4, trailer, 4) != 4)
        return false;
    const uint64_t declared =
        trailer[0] | (trailer[1] << 8) | (trailer[2] << 16) | (uint64_t(trailer[3]) << 24);
    if (declared > kWholeLimit)
        return false;
    // The output lives in its own mapping: no zero-filling, and huge pages
    // where the kernel offers them.
    const size_t outSize = static_cast<size_t>(declared) + 1;
    void *outMap = ::mmap(nullptr, outSize, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (outMap == MAP_FAILED)
        return false;
    ::madvise(outMap, outSize, MADV_HUGEPAGE);
    WholeOutput output(static_cast<uint8_t *>(outMap), outSize);
    const GzipResult r = decodeGzipMembers(file_, output);
    // Any failure goes the streaming way, which hands out the data up to it
    // and says what is wrong.
    if (r.status != 0 || r.stopped || r.produced != declared) {
        ::munmap(outMap, outSize);
        return false;
    }
    std::lock_guard<std::mutex> lock(mutex_);
    mtime_ = r.mtime;
    whole_ = static_cast<char *>(outMap);
    wholeSize_ = static_cast<size_t>(declared);
    wholeMapped_ = outSize;
    wholeMode_ = true;
    done_ = true;
    changed_.notify_all();
    return true;
}

void GzipStream::runStreaming() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        buffers_.resize(kBlocks);
        for (size_t i = 0; i < kBlocks; ++i) {
            buffers_[i].reset(new char[kBlock]);
            free_.push_back(i);
        }
    }
    BlockOutput output(*this);
    const GzipResult r = decodeGzipMembers(
        file_, output,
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
        verifiedToEnd_ = r.verifiedToEnd;
    }
    finishWith(r.status, r.why);
}

} // namespace tar32
