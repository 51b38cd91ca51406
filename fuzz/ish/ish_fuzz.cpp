// Feeds arbitrary bytes to the ish decoder as a text that may hold ish files,
// and checks what it delivers: never more bytes than an entry declares, and
// every entry begun is ended exactly once.
#include "archivers/ish/ish_extractor.h"

#include <cstdint>
#include <cstdlib>

namespace {

class CheckingSink : public ish::EntrySink {
  public:
    bool begin(const ish::Entry &entry) override {
        if (open_)
            std::abort();
        open_ = true;
        declared_ = entry.size;
        written_ = 0;
        return true;
    }
    bool write(const uint8_t *data, size_t size) override {
        if (!open_ || size == 0)
            std::abort();
        written_ += size;
        if (written_ > declared_)
            std::abort();
        volatile uint8_t touch = data[0] ^ data[size - 1];
        (void)touch;
        return true;
    }
    void end(ish::FileStatus status) override {
        if (!open_ || (status == ish::FileStatus::Ok && written_ != declared_))
            std::abort();
        open_ = false;
    }

  private:
    bool open_ = false;
    uint64_t declared_ = 0;
    uint64_t written_ = 0;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    ish::MemorySource source(data, size);
    CheckingSink sink;
    ish::extractText(source, sink);
    ish::MemorySource again(data, size);
    ish::containsHeader(again, 1 << 20);
    return 0;
}
