// Where ish text comes from: a file read in pieces, or bytes in memory.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

namespace ish {

class TextSource {
  public:
    virtual ~TextSource() = default;
    // Reads up to `size` bytes; 0 at the end or on a read error (see failed()).
    virtual size_t read(uint8_t *buffer, size_t size) = 0;
    virtual bool seek(uint64_t offset) = 0;
    virtual bool failed() const { return false; }
};

class MemorySource : public TextSource {
  public:
    MemorySource(const uint8_t *data, size_t size) : data_(data), size_(size) {}
    size_t read(uint8_t *buffer, size_t size) override;
    bool seek(uint64_t offset) override;

  private:
    const uint8_t *data_;
    size_t size_;
    size_t pos_ = 0;
};

class FileSource : public TextSource {
  public:
    explicit FileSource(const std::string &path);
    ~FileSource() override;
    FileSource(const FileSource &) = delete;
    FileSource &operator=(const FileSource &) = delete;
    bool isOpen() const { return file_ != nullptr; }
    size_t read(uint8_t *buffer, size_t size) override;
    bool seek(uint64_t offset) override;
    bool failed() const override { return failed_; }

  private:
    std::FILE *file_ = nullptr;
    bool failed_ = false;
};

} // namespace ish
