// Shared helpers of the ish tests: reading fixtures and the manifest, and a
// sink that keeps decoded entries in memory.
#pragma once

#include "archivers/ish/ish_extractor.h"

#include <map>
#include <string>
#include <vector>

namespace ishtest {

std::string dataDir(); // tests/data/ish
std::vector<uint8_t> readFile(const std::string &path);
std::string readText(const std::string &path);
std::vector<uint8_t> bytes(const std::string &text);
// size bytes of a fixed pseudo-random sequence chosen by seed.
std::vector<uint8_t> sample(size_t size, unsigned seed);

struct ManifestRow {
    std::vector<std::string> inputs;
    std::string variant;
    std::vector<std::string> outputs; // empty when nothing may be produced
    bool ok = false;
};
std::vector<ManifestRow> readManifest();

struct Decoded {
    std::map<std::string, std::vector<uint8_t>> files; // entries that ended Ok
    std::vector<ish::FileStatus> failures;
    ish::ExtractResult result;
};

class MemorySink : public ish::EntrySink {
  public:
    bool begin(const ish::Entry &entry) override;
    bool write(const uint8_t *data, size_t size) override;
    void end(ish::FileStatus status) override;
    Decoded decoded;
    std::vector<ish::Entry> entries;

  private:
    std::string name_;
    std::vector<uint8_t> bytes_;
};

Decoded decodeText(const std::string &text);

} // namespace ishtest
