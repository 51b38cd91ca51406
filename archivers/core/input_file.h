// Read-only access to an archive file by offset, and the scan for an archive
// that starts further in (self-extracting files put a program stub first).
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace archcore {

// How far into a file the scans look for an archive header.
constexpr uint64_t kHeaderScanLimit = 8u << 20;

class InputFile {
  public:
    InputFile() = default;
    ~InputFile();
    InputFile(const InputFile &) = delete;
    InputFile &operator=(const InputFile &) = delete;

    // errno on failure (0 on success); regular files only (EISDIR, EINVAL otherwise).
    int open(const std::string &path);
    int fd() const { return fd_; }
    // The path it was opened by (a family finds the other volumes of a set from it).
    const std::string &path() const { return path_; }
    uint64_t size() const { return size_; }
    // Reads up to n bytes at offset; the count read (short at the end).
    size_t readAt(uint64_t offset, void *data, size_t n) const;

  private:
    int fd_ = -1;
    uint64_t size_ = 0;
    std::string path_;
};

// The first offset below limit where magic starts and validate accepts it.
std::optional<uint64_t> findValidatedHeader(const InputFile &file, std::string_view magic, uint64_t limit,
                                            const std::function<bool(uint64_t offset)> &validate);

// Maps the errno of opening an archive to a result code (ARC_ERROR_CANNOT_OPEN).
int32_t codeForOpenError(int error);

} // namespace archcore
