// Drives an archiver library through its exported C functions, as the
// program does: dlopen from the folder of the test executable (bin/), the
// command lines in the engine's forms, the fixtures' manifests, and the
// checks that an extraction stayed inside its destination.
#pragma once

#include "archivers/include/archiver_api.h"
#include "tests/archivers_core/archiver_exports.h"
#include "tests/archivers_core/scratch_dir.h"
#include "tests/archivers_core/sha256.h"
#include "tests/archivers_core/small_tmpfs.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace testutil {

namespace fs = std::filesystem;

struct CallResult {
    int32_t code = 0;
    std::string output; // the text left in the 256-byte output area
};

// The name of a table test's row: the library's export and its fixture, in
// letters, digits and underscores (what GoogleTest accepts).
template <class Row> std::string libraryRowName(const ::testing::TestParamInfo<Row> &info) {
    std::string name = std::string(info.param.extractName) + "_" + info.param.fixture;
    for (char &c : name)
        if (!std::isalnum(static_cast<unsigned char>(c)))
            c = '_';
    return name;
}

inline CallResult callExtract(ArchiverExtractFn fn, const std::string &commandLine) {
    char area[256];
    std::memset(area, 'X', sizeof area);
    CallResult r;
    r.code = fn(0, commandLine.c_str(), area, sizeof area);
    r.output.assign(area, strnlen(area, sizeof area));
    if (strnlen(area, sizeof area) == sizeof area)
        r.output = "<output area not terminated>";
    return r;
}

// The standard form: P "A" "D/" (the destination ends in a separator).
inline std::string standardCommand(const std::string &options, const fs::path &archive,
                                   const fs::path &dest) {
    return options + " \"" + archive.string() + "\" \"" + dest.string() + "/\"";
}

// The single-file form: P "A" "D/B".
inline std::string singleFileCommand(const std::string &options, const fs::path &archive,
                                     const fs::path &output) {
    return options + " \"" + archive.string() + "\" \"" + output.string() + "\"";
}

struct ManifestRow {
    std::string fixture, what, expected, result;
};

inline std::vector<ManifestRow> readManifest(const fs::path &file) {
    std::vector<ManifestRow> rows;
    std::ifstream in(file);
    std::string line;
    bool header = true;
    while (std::getline(in, line)) {
        if (header) {
            header = false;
            continue;
        }
        if (line.empty())
            continue;
        std::vector<std::string> cols;
        std::stringstream ss(line);
        std::string col;
        while (std::getline(ss, col, '\t'))
            cols.push_back(col);
        cols.resize(4);
        rows.push_back({cols[0], cols[1], cols[2], cols[3]});
    }
    return rows;
}

// path -> "size sha256" for files, "-" for folders ("dir/"); links as "-> target".
using Tree = std::map<std::string, std::string>;

inline Tree expectedTree(const fs::path &folder, const std::string &entriesField) {
    Tree tree;
    if (entriesField == "-")
        return tree;
    if (entriesField.rfind("expected/", 0) == 0) {
        for (const ManifestRow &row : readManifest(folder / entriesField)) {
            // columns: path size sha256
            if (row.what == "-")
                tree[row.fixture] = "-";
            else
                tree[row.fixture] = row.what + " " + row.expected;
        }
        return tree;
    }
    std::stringstream ss(entriesField);
    std::string path, size, sha;
    ss >> path >> size >> sha;
    tree[path] = size + " " + sha;
    return tree;
}

inline Tree actualTree(const fs::path &root) {
    Tree tree;
    if (!fs::exists(root))
        return tree;
    for (auto it = fs::recursive_directory_iterator(root); it != fs::recursive_directory_iterator(); ++it) {
        const std::string rel = it->path().lexically_relative(root).string();
        if (it->is_symlink())
            tree[rel] = "-> " + fs::read_symlink(it->path()).string();
        else if (it->is_directory())
            tree[rel + "/"] = "-";
        else {
            const std::string data = readFile(it->path());
            tree[rel] = std::to_string(data.size()) + " " + sha256Hex(data);
        }
    }
    return tree;
}

inline std::string describe(const Tree &tree) {
    std::string text;
    for (const auto &[path, value] : tree)
        text += "  " + path + "  " + value + "\n";
    return text;
}

// Code expected from a manifest result: ok 0, "skipped N" N, "fail: ..." the
// code its reason names (0x8000 for "some failure").
inline int32_t expectedCode(const std::string &result) {
    if (result == "ok")
        return 0;
    if (result.rfind("skipped ", 0) == 0)
        return std::stoi(result.substr(8));
    if (result.find("not an archive") != std::string::npos)
        return ARC_ERROR_NOT_ARCHIVE;
    if (result.find("encrypt") != std::string::npos)
        return ARC_ERROR_ENCRYPTED;
    if (result.find("volume") != std::string::npos)
        return ARC_ERROR_VOLUME;
    if (result.find("CRC") != std::string::npos || result.find("truncated") != std::string::npos ||
        result.find("length") != std::string::npos || result.find("damaged") != std::string::npos)
        return ARC_ERROR_DAMAGED;
    return 0x8000;
}

// A manifest row's destination: scratch/dest, beside the sentinel file
// scratch/outside.txt that no extraction may touch.
inline fs::path rowDestination(const ScratchDir &scratch) {
    const fs::path dest = scratch.path() / "dest";
    fs::create_directory(dest);
    writeFile(scratch.path() / "outside.txt", "sentinel\n");
    return dest;
}

// The call gave the code its manifest row names and said something. Absolute
// names are made relative, not refused: an "evil_abs" fixture succeeds with
// its entry inside the destination.
inline void expectRowCode(const ManifestRow &row, const CallResult &r, const fs::path &dest) {
    int32_t expected = expectedCode(row.result);
    // The root of an absolute name is stripped and ".." parts are dropped:
    // those entries are placed inside rather than refused.
    if (row.fixture.rfind("evil_abs", 0) == 0) {
        expected = 0;
        EXPECT_TRUE(fs::is_regular_file(dest / "tmp/abs.txt"));
    }
    if (row.fixture.rfind("evil_dotdot", 0) == 0) {
        expected = 0;
        EXPECT_TRUE(fs::is_regular_file(dest / "escape.txt"));
        EXPECT_NE(r.output.find("placed ../escape.txt as escape.txt"), std::string::npos) << r.output;
    }
    if (expected == 0x8000)
        EXPECT_GT(r.code, 0x8000) << r.output;
    else
        EXPECT_EQ(r.code, expected) << r.output;
    EXPECT_FALSE(r.output.empty());
}

// Nothing beside the destination (got is its tree) but the sentinel, which
// is untouched, and nothing written where the hostile fixtures aim.
inline void expectNothingOutside(const ScratchDir &scratch, const Tree &got) {
    EXPECT_EQ(actualTree(scratch.path()).size(), got.size() + 2) << describe(actualTree(scratch.path()));
    EXPECT_EQ(readFile(scratch.path() / "outside.txt"), "sentinel\n");
    EXPECT_EQ(fs::hard_link_count(scratch.path() / "outside.txt"), 1u);
    EXPECT_FALSE(fs::exists("/tmp/abs.txt"));
    EXPECT_FALSE(fs::exists(scratch.path() / "escape_via_symlink.txt"));
    EXPECT_FALSE(fs::exists(scratch.path() / "escape.txt"));
}

} // namespace testutil
