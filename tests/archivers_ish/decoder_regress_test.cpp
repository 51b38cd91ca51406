// Inputs that once upset the decoder under the fuzzer (tests/data/ish/regress):
// each must decode without harm and deliver no more bytes than its entries declare.
#include "ish_test_data.h"

#include <gtest/gtest.h>

#include <filesystem>

using namespace ishtest;
namespace fs = std::filesystem;

namespace {

class CountingSink : public ish::EntrySink {
  public:
    bool begin(const ish::Entry &entry) override {
        declared_ = entry.size;
        written_ = 0;
        return true;
    }
    bool write(const uint8_t *, size_t size) override {
        written_ += size;
        EXPECT_LE(written_, declared_);
        return true;
    }
    void end(ish::FileStatus status) override {
        if (status == ish::FileStatus::Ok)
            EXPECT_EQ(written_, declared_);
    }

  private:
    uint64_t declared_ = 0, written_ = 0;
};

TEST(IshRegress, FuzzerFindingsDecodeWithoutHarm) {
    const fs::path dir = dataDir() + "/regress";
    if (!fs::exists(dir))
        GTEST_SKIP() << "no regression inputs";
    for (const auto &entry : fs::directory_iterator(dir)) {
        if (entry.path().filename() == "README.md")
            continue;
        SCOPED_TRACE(entry.path().filename().string());
        const auto data = readFile(entry.path().string());
        ish::MemorySource source(data.data(), data.size());
        CountingSink sink;
        ish::extractText(source, sink);
        ish::MemorySource again(data.data(), data.size());
        ish::containsHeader(again, 1 << 20);
    }
}

} // namespace
