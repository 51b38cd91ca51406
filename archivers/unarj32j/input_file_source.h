// The core's archive file as input of the ARJ reader.
#pragma once

#include "archivers/arj/byte_source.h"
#include "archivers/core/input_file.h"

namespace archcore::arjlib {

class InputFileSource final : public arj::ByteSource {
  public:
    explicit InputFileSource(const InputFile &file) : file_(file) {}
    uint64_t size() const override { return file_.size(); }
    size_t readAt(uint64_t offset, uint8_t *buffer, size_t n) override {
        return file_.readAt(offset, buffer, n);
    }

  private:
    const InputFile &file_;
};

} // namespace archcore::arjlib
