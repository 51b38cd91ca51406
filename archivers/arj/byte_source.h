// Random-access input for the ARJ reader: a file on disk or a block of memory.
// The reader only ever asks for bounded ranges, so an archive of any size
// is read with a fixed amount of memory.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace arj {

class ByteSource {
  public:
    virtual ~ByteSource() = default;
    // Total size in bytes.
    virtual uint64_t size() const = 0;
    // Reads up to n bytes at offset; returns the count read (short only at the
    // end or on a read error).
    virtual size_t readAt(uint64_t offset, uint8_t *buffer, size_t n) = 0;
};

class MemorySource final : public ByteSource {
  public:
    MemorySource(const uint8_t *data, size_t size) : data_(data), size_(size) {}
    uint64_t size() const override { return size_; }
    size_t readAt(uint64_t offset, uint8_t *buffer, size_t n) override;

  private:
    const uint8_t *data_;
    size_t size_;
};

class FileSource final : public ByteSource {
  public:
    FileSource() = default;
    ~FileSource() override;
    FileSource(const FileSource &) = delete;
    FileSource &operator=(const FileSource &) = delete;

    // Opens a regular file for reading; false when it cannot be opened.
    bool open(const std::string &path);
    uint64_t size() const override { return size_; }
    size_t readAt(uint64_t offset, uint8_t *buffer, size_t n) override;

  private:
    int fd_ = -1;
    uint64_t size_ = 0;
};

} // namespace arj
