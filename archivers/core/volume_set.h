// The volumes of a multi-volume archive, each opened as an input file, and
// libarchive's reader over them as one stream (its multiple data objects:
// libarchive seeks across them and switches from one to the next).
#pragma once

#include "archivers/core/input_file.h"
#include "archivers/core/outcome.h"

#include <archive.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace archcore {

class VolumeSet {
  public:
    // The set starts with the call's input, which outlives the set.
    explicit VolumeSet(const InputFile &first);
    ~VolumeSet();
    VolumeSet(const VolumeSet &) = delete;
    VolumeSet &operator=(const VolumeSet &) = delete;

    // Opens nameOf(1), nameOf(2), ... after the first volume while each is a
    // regular file that opens, up to limit volumes in all; the first name
    // that is not is missing(). An empty name ends the set without one.
    void collect(const std::function<std::string(size_t index)> &nameOf, size_t limit);

    size_t count() const { return volumes_.size(); }
    const InputFile &volume(size_t index) const { return *volumes_[index]; }
    // The bytes of every volume found.
    uint64_t bytes() const;
    // The path of the first volume that was looked for and not found.
    const std::string &missing() const { return missing_; }

    // Opens a (formats already set) over the volumes in order. When
    // libarchive cannot read the archive's header the outcome fails with
    // "cannot read the <header>: " and libarchive's text, and it is false.
    bool open(archive *a, Outcome &outcome, const std::string &header);

    // Where libarchive reads in one volume (the callbacks' data).
    struct Cursor;

  private:
    std::vector<const InputFile *> volumes_;
    std::vector<std::unique_ptr<InputFile>> owned_;
    std::vector<std::unique_ptr<Cursor>> cursors_;
    std::string missing_;
};

// The path's name without its last len characters, plus tail; for naming
// the volumes after the first ("x.part1.rar" -> "x.part2.rar").
std::string replaceTail(const std::string &path, size_t len, const std::string &tail);

} // namespace archcore
