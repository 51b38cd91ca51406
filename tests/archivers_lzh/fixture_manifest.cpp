/*
 * Loads the table of expected results and compares it with what is on disk. readManifest turns
 * each usable row into a ManifestRow, with its expected entries already resolved, and readTree
 * turns a folder into a map of the same shape: relative path, kind, size and SHA-256. compareTree
 * then matches the two by path, so both sides must spell paths alike, with "/" at the end of a
 * folder.
 */
#include "tests/archivers_lzh/fixture_manifest.h"

#include <QCryptographicHash>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace archtest {
namespace fs = std::filesystem;
namespace {

// An empty field between two tabs is kept, but one after the last tab is not: "a\t\tb" gives three
// fields, "a\tb\t" only two.
std::vector<std::string> splitTabs(const std::string &line) {
    std::vector<std::string> fields;
    std::string field;
    std::istringstream in(line);
    while (std::getline(in, field, '\t'))
        fields.push_back(field);
    return fields;
}

// For a folder the size and hash columns are not read, so they may hold anything. For a file a
// size that is no number makes stoull throw.
ExpectedEntry parseEntry(const std::string &path, const std::string &size, const std::string &sha) {
    ExpectedEntry e;
    e.path = path;
    e.folder = !path.empty() && path.back() == '/';
    if (!e.folder) {
        e.size = std::stoull(size);
        e.sha256 = sha;
    }
    return e;
}

// The field has three forms: "-" for no entries, a path starting with "expected/" for a separate
// table, or the entries themselves as path, size and hash in turn.
std::vector<ExpectedEntry> readExpected(const fs::path &folder, const std::string &entriesField) {
    std::vector<ExpectedEntry> entries;
    if (entriesField == "-")
        return entries;
    if (entriesField.rfind("expected/", 0) == 0) {
        std::ifstream in(folder / entriesField);
        if (!in)
            throw std::runtime_error("missing " + entriesField);
        std::string line;
        std::getline(in, line); // column names
        while (std::getline(in, line)) {
            const std::vector<std::string> f = splitTabs(line);
            if (f.size() >= 3)
                entries.push_back(parseEntry(f[0], f[1], f[2]));
        }
        return entries;
    }
    std::istringstream in(entriesField);
    std::string path, size, sha;
    // Splits at whitespace, so an inline path cannot contain a space; such entries need the
    // separate table. An incomplete last group is dropped.
    while (in >> path >> size >> sha)
        entries.push_back(parseEntry(path, size, sha));
    return entries;
}

// The digest is lower-case hex and compared as text, so the tables must use lower case too.
std::string sha256Of(const fs::path &p) {
    QCryptographicHash hash(QCryptographicHash::Sha256);
    const std::string bytes = readFile(p);
    hash.addData(QByteArrayView(bytes.data(), static_cast<qsizetype>(bytes.size())));
    return hash.result().toHex().toStdString();
}

} // namespace

std::vector<ManifestRow> readManifest(const fs::path &folder) {
    std::ifstream in(folder / "MANIFEST.tsv");
    if (!in)
        throw std::runtime_error("no MANIFEST.tsv in " + folder.string());
    std::vector<ManifestRow> rows;
    std::string line;
    std::getline(in, line); // column names
    while (std::getline(in, line)) {
        const std::vector<std::string> f = splitTabs(line);
        if (f.size() < 4)
            continue;
        rows.push_back({f[0], f[1], readExpected(folder, f[2]), f[3]});
    }
    return rows;
}

std::vector<ExpectedEntry> manifestEntries(const fs::path &folder, const std::string &fixture) {
    for (const ManifestRow &row : readManifest(folder))
        if (row.fixture == fixture)
            return row.entries;
    return {};
}

std::map<std::string, DiskEntry> readTree(const fs::path &root) {
    std::map<std::string, DiskEntry> tree;
    // With the error code a root that does not exist yields an empty map instead of an exception.
    std::error_code ec;
    for (auto it = fs::recursive_directory_iterator(root, ec); it != fs::recursive_directory_iterator();
         it.increment(ec)) {
        const std::string rel = fs::relative(it->path(), root).generic_string();
        DiskEntry e;
        // is_directory follows links, so the second test keeps a link to a folder from being
        // recorded as a folder.
        if (it->is_directory(ec) && !it->is_symlink(ec)) {
            e.folder = true;
            tree[rel + "/"] = e;
        } else {
            e.size = it->is_regular_file(ec) ? it->file_size(ec) : 0;
            // A text that equals no digest, so a dangling link never passes for an expected file.
            e.sha256 = it->is_regular_file(ec) ? sha256Of(it->path()) : "not a file";
            tree[rel] = e;
        }
    }
    return tree;
}

std::vector<std::string> compareTree(const std::map<std::string, DiskEntry> &tree,
                                     const std::vector<ExpectedEntry> &expected, bool complete) {
    std::vector<std::string> diffs;
    std::map<std::string, bool> wanted;
    for (const ExpectedEntry &e : expected) {
        wanted[e.path] = true;
        // The trailing "/" is part of the key: a file "dir" where the folder "dir/" was expected
        // is reported as missing, and as unexpected too when complete is set.
        auto it = tree.find(e.path);
        if (it == tree.end()) {
            diffs.push_back("missing " + e.path);
            continue;
        }
        if (e.folder != it->second.folder)
            diffs.push_back("wrong kind " + e.path);
        else if (!e.folder && (e.size != it->second.size || e.sha256 != it->second.sha256))
            diffs.push_back("wrong content " + e.path + " (" + std::to_string(it->second.size) + " bytes)");
    }
    if (complete)
        for (const auto &[path, entry] : tree)
            if (!wanted.count(path))
                diffs.push_back("unexpected " + path);
    return diffs;
}

} // namespace archtest
