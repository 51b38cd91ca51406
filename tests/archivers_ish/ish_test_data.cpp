/*
 * Supplies the tests with fixtures and an in-memory decoder. The manifest is read as plain text,
 * split into lines and then into tab-separated cells. decodeText feeds a string through the
 * extractor into a MemorySink, which gathers an entry's bytes between begin and end and then files
 * them by outcome.
 */
#include "ish_test_data.h"

#include "archivers/ish/ish_text_source.h"

#include <fstream>
#include <iterator>
#include <random>
#include <sstream>

namespace ishtest {

std::string dataDir() {
    return PELIMOOR_TESTDATA "/ish";
}

// A file that cannot be opened reads as empty, with no error.
std::vector<uint8_t> readFile(const std::string &path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::string readText(const std::string &path) {
    const auto b = readFile(path);
    return std::string(b.begin(), b.end());
}

std::vector<uint8_t> bytes(const std::string &text) {
    return std::vector<uint8_t>(text.begin(), text.end());
}

std::vector<uint8_t> sample(size_t size, unsigned seed) {
    std::mt19937 rng(seed);
    std::vector<uint8_t> data(size);
    for (auto &b : data)
        b = static_cast<uint8_t>(rng());
    return data;
}

// Empty parts in the middle are kept, so cell positions hold, but a trailing separator adds none:
// "a\t\tb\t" gives "a", "" and "b".
static std::vector<std::string> splitOn(const std::string &text, char separator) {
    std::vector<std::string> parts;
    std::string part;
    std::istringstream in(text);
    while (std::getline(in, part, separator))
        parts.push_back(part);
    return parts;
}

std::vector<ManifestRow> readManifest() {
    std::vector<ManifestRow> rows;
    const auto lines = splitOn(readText(dataDir() + "/MANIFEST.tsv"), '\n');
    // Row 0 is skipped as the column headings.
    for (size_t i = 1; i < lines.size(); ++i) {
        const auto cells = splitOn(lines[i], '\t');
        if (cells.size() < 7)
            continue;
        ManifestRow row;
        row.inputs = splitOn(cells[0], ' ');
        row.variant = cells[1];
        if (cells[3] != "-")
            row.outputs = splitOn(cells[3], ' ');
        row.ok = cells[6] == "ok";
        rows.push_back(row);
    }
    return rows;
}

bool MemorySink::begin(const ish::Entry &entry) {
    entries.push_back(entry);
    name_ = entry.name;
    bytes_.clear();
    return true;
}

bool MemorySink::write(const uint8_t *data, size_t size) {
    bytes_.insert(bytes_.end(), data, data + size);
    return true;
}

// Bytes of a failed entry are dropped and only its status kept; a repeated name keeps the later
// content.
void MemorySink::end(ish::FileStatus status) {
    if (status == ish::FileStatus::Ok)
        decoded.files[name_] = bytes_;
    else
        decoded.failures.push_back(status);
}

Decoded decodeText(const std::string &text) {
    ish::MemorySource source(reinterpret_cast<const uint8_t *>(text.data()), text.size());
    MemorySink sink;
    sink.decoded.result = ish::extractText(source, sink);
    return sink.decoded;
}

} // namespace ishtest
