// The MANIFEST.tsv of a fixture folder: one row per archive with its expected
// entries and result, and the tree an extraction left on disk.
#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <ostream>
#include <string>
#include <vector>

#include "tests/archivers_core/scratch_dir.h"

namespace archtest {

struct ExpectedEntry {
    std::string path; // folders end in "/"
    bool folder = false;
    uint64_t size = 0;
    std::string sha256;
};

struct ManifestRow {
    std::string fixture;
    std::string what;
    std::vector<ExpectedEntry> entries;
    std::string result; // "ok", "skipped 1", "fail: ...", "ok, refuse NAME: REASON"
};

// Test names show the fixture, not the row's bytes.
inline void PrintTo(const ManifestRow &row, std::ostream *os) {
    *os << row.fixture;
}

// Rows of folder/MANIFEST.tsv; entries read inline or from expected/<fixture>.tsv.
std::vector<ManifestRow> readManifest(const std::filesystem::path &folder);
// The expected entries of one fixture of folder/MANIFEST.tsv; none without a row.
std::vector<ExpectedEntry> manifestEntries(const std::filesystem::path &folder, const std::string &fixture);

struct DiskEntry {
    bool folder = false;
    uint64_t size = 0;
    std::string sha256;
};

// Everything under root, by relative path (folders with a trailing "/").
std::map<std::string, DiskEntry> readTree(const std::filesystem::path &root);

// Differences between the tree and the expected entries, one line each;
// complete: extra entries on disk count as differences too.
std::vector<std::string> compareTree(const std::map<std::string, DiskEntry> &tree,
                                     const std::vector<ExpectedEntry> &expected, bool complete);

// A scratch folder for one test, removed afterwards, and whole files.
using testutil::readFile;
using testutil::ScratchDir;
using testutil::writeFile;

} // namespace archtest
