// The archive file as a text source for the decoder.
#pragma once

#include "archivers/core/input_file.h"
#include "archivers/ish/ish_text_source.h"

namespace ish32 {

// Gives the decoder a sequential, seekable view of an archive file by keeping its own read
// position over positioned reads. The file is held by reference and must outlive the source.
class InputFileSource : public ish::TextSource {
  public:
    explicit InputFileSource(const archcore::InputFile &file) : file_(file) {}
    size_t read(uint8_t *buffer, size_t size) override {
        const size_t n = file_.readAt(position_, buffer, size);
        position_ += n;
        return n;
    }
    bool seek(uint64_t offset) override {
        // An offset equal to the size is accepted; a refused seek leaves the position unchanged.
        if (offset > file_.size())
            return false;
        position_ = offset;
        return true;
    }

  private:
    const archcore::InputFile &file_;
    uint64_t position_ = 0;
};

} // namespace ish32
