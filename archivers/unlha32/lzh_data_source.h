// Decoding of LZH entry data. Headers come from our own reading
// (lzh_directory.h); a source only turns an entry's compressed bytes into its
// data and says whether that data is complete and verified.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "archivers/core/input_file.h"
#include "archivers/unlha32/lzh_header.h"

namespace archcore::lzh {

// Receives decoded data; returns false to stop decoding (the writer gave up).
using DataSink = std::function<bool(const void *data, size_t size)>;

struct DecodeResult {
    int32_t status = 0; // 0 complete and verified, else an ARC_ERROR_* code
    std::string why;
};

class DataSource {
  public:
    virtual ~DataSource() = default;
    // Decodes entry index of the directory, whose header is h. Entries are
    // asked for in increasing order; an entry not asked for is skipped.
    virtual DecodeResult decode(size_t index, const Header &h, const DataSink &sink) = 0;
};

// libarchive, for archives whose every method it decodes (libarchiveDecodes);
// an entry whose header libarchive refuses goes through lhasa instead.
std::unique_ptr<DataSource> makeLibarchiveSource(const InputFile &file);
// lhasa's decoders, for archives with older methods (-lh1-, -lh4-, -lzs-, -lz5-, -pm*- ...).
std::unique_ptr<DataSource> makeLhasaSource(const InputFile &file);
// Whether lhasa has a decoder for the method.
bool lhasaDecodes(const std::string &method);

} // namespace archcore::lzh
