// Inputs that once upset the decoder under the fuzzer (tests/data/ish/regress):
// each must decode without harm and deliver no more bytes than its entries declare.
#include "ish_test_data.h"
#include "size_check_sink.h"

#include <gtest/gtest.h>

#include <filesystem>

using namespace ishtest;
namespace fs = std::filesystem;

namespace {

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
        SizeCheckSink sink([](const std::string &what) { ADD_FAILURE() << what; });
        ish::extractText(source, sink);
        ish::MemorySource again(data.data(), data.size());
        ish::containsHeader(again, 1 << 20);
    }
}

} // namespace
