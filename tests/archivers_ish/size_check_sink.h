// A sink that keeps no data and checks the one promise the decoder makes about
// sizes whatever the input: an entry delivers no more bytes than its header
// declares, and exactly that many when it ends Ok. Each breach goes to
// breached with what happened; the tests report it, the fuzzer aborts.
#pragma once

#include "archivers/ish/ish_extractor.h"

#include <cstdint>
#include <functional>
#include <string>
#include <utility>

namespace ishtest {

class SizeCheckSink : public ish::EntrySink {
  public:
    explicit SizeCheckSink(std::function<void(const std::string &what)> breached)
        : breached_(std::move(breached)) {}

    bool begin(const ish::Entry &entry) override {
        declared_ = entry.size;
        written_ = 0;
        return true;
    }
    bool write(const uint8_t *, size_t size) override {
        written_ += size;
        if (written_ > declared_)
            breached_(sizes("more bytes than declared"));
        return true;
    }
    void end(ish::FileStatus status) override {
        if (status == ish::FileStatus::Ok && written_ != declared_)
            breached_(sizes("ended Ok with another size than declared"));
    }

  private:
    std::string sizes(const char *what) const {
        return std::string(what) + ": " + std::to_string(written_) + " written, " +
               std::to_string(declared_) + " declared";
    }

    std::function<void(const std::string &)> breached_;
    uint64_t declared_ = 0, written_ = 0;
};

} // namespace ishtest
