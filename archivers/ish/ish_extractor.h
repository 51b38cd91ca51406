// Decodes every ish file of a text, and the multi-volume sets whose volumes
// stand in that text or in files beside it, into entries delivered to a sink.
#pragma once

#include "archivers/ish/ish_file_decoder.h"
#include "archivers/ish/ish_header.h"
#include "archivers/ish/ish_text_source.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace ish {

struct Entry {
    std::string name;  // the stored 8.3 name, raw bytes (CP932 for files from MS-DOS)
    uint32_t size = 0; // bytes of the whole file
    uint32_t dosTime = 0;
    int32_t zoneWest = 0;
    uint8_t flags = 0;
    uint8_t os = 0;
    Variant variant = Variant::Jis7;
    uint32_t volumes = 1;
};

Entry entryFromHeader(const Header &header);

class EntrySink {
  public:
    virtual ~EntrySink() = default;
    // False: the entry is not wanted; nothing more is delivered for it.
    virtual bool begin(const Entry &entry) = 0;
    // False stops the entry; it then ends with FileStatus::Stopped.
    virtual bool write(const uint8_t *data, size_t size) = 0;
    // Ok: every byte was delivered and verified. Any other status: discard what was written.
    virtual void end(FileStatus status) = 0;
};

struct IncompleteSet {
    std::string name;
    uint32_t volumes = 0;
    std::vector<uint32_t> missing; // volume numbers, ascending
};

// Body lines whose file's header could not be read: their content is lost.
struct OrphanLines {
    uint64_t offset = 0; // of the first line in the text
    uint64_t lines = 0;
};

struct ExtractResult {
    uint32_t files = 0;     // files and complete sets found
    uint32_t delivered = 0; // ended Ok
    uint32_t failed = 0;    // damaged, truncated, checksum mismatch, or stopped by the sink
    std::vector<IncompleteSet> incomplete;
    std::vector<OrphanLines> orphans; // of the text itself, not of the files beside it
    bool readError = false;
};

// Lists the files that may hold further volumes; called only when a set is incomplete.
using SiblingLister = std::function<std::vector<std::string>()>;

ExtractResult extractText(TextSource &text, EntrySink &sink, const SiblingLister &siblings = {});

// Files beside `archivePath` with the same base name and an extension .ish, .log
// or .iNN (any letter case), the archive itself excluded, in name order.
std::vector<std::string> findVolumeSiblings(const std::string &archivePath);

// True when the first `byteLimit` bytes of the text hold a valid ish header.
bool containsHeader(TextSource &text, uint64_t byteLimit);

} // namespace ish
